#pragma once
// What an ad load asks for: the keywords that describe the context the ad will show in.
#include <string>
#include <vector>

namespace engine {

struct AdRequest {
    std::vector<std::string> Keywords;
};

} // namespace engine
