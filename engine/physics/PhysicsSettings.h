#pragma once
// Project-wide physics settings, content file "PhysicsSettings" (optional):
//   {"type": "PhysicsSettings", "Gravity": [0, -9.81, 0], "IgnoredLayerPairs": [[8, 9], [2, 2]]}
// Every scene's world starts from them. Layer pairs not listed collide.
#include <vector>

#include "engine/core/Math.h"
#include "engine/data/Asset.h"

namespace engine {

struct LayerPair {
    int A = 0;
    int B = 0;
    template <class T> static void Reflect(T& type) {
        type.Field("A", &LayerPair::A);
        type.Field("B", &LayerPair::B);
    }
};

class PhysicsSettings : public Asset {
public:
    Vector3 Gravity{0.f, -9.81f, 0.f}; // m/s^2
    std::vector<LayerPair> IgnoredLayerPairs;

    // The loaded settings, or null when the content has none (defaults apply).
    static const PhysicsSettings* Find();

    template <class Builder> static void Reflect(Builder& type) {
        type.Field("Gravity", &PhysicsSettings::Gravity);
        type.Field("IgnoredLayerPairs", &PhysicsSettings::IgnoredLayerPairs);
    }
};

} // namespace engine
