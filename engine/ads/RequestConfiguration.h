#pragma once
// Settings every ad request of the process carries (AdsService::SetRequestConfiguration).
namespace engine {

// Whether requests are to be treated as coming from a service directed at children.
enum class TagForChildDirectedTreatment { Unspecified, False, True };

struct RequestConfiguration {
    TagForChildDirectedTreatment ChildDirectedTreatment = TagForChildDirectedTreatment::Unspecified;
};

} // namespace engine
