#pragma once
// What AdsService::Initialize reports when it completes.
#include <string>

namespace engine {

struct InitializationStatus {
    bool Ready = false;      // the service can load ads
    std::string Description; // for logs and the inspector
};

} // namespace engine
