#pragma once
// Why an ad did not load (or could not be shown, or the inspector could not open).
#include <string>

namespace engine {

struct LoadAdError {
    static constexpr int NoFill = 3; // the network had no ad for the request

    int Code = 0;
    std::string Message;
};

} // namespace engine
