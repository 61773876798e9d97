#pragma once
// What a rewarded ad grants once it has been watched.
#include <string>

namespace engine {

struct AdReward {
    std::string Type;
    double Amount = 0;
};

} // namespace engine
