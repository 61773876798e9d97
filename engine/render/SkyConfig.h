#pragma once
// The procedural sky a camera clears to: a gradient from the horizon to the zenith above and
// to the ground colour below, and a sun disc in the direction the brightest directional
// light comes from. The same colours light surfaces as ambient light (zenith from above,
// ground from below).
#include "engine/core/Math.h"

namespace engine {

struct SkyConfig {
    Color ZenithColor{0.22f, 0.42f, 0.80f, 1};
    Color HorizonColor{0.72f, 0.82f, 0.92f, 1};
    Color GroundColor{0.36f, 0.34f, 0.31f, 1};
    float SunSize = 2.5f;          // degrees, angular diameter of the disc
    float SunGlow = 0.35f;         // 0..1, brightness of the halo around the disc
    float AmbientIntensity = 0.6f; // 0..2, how strongly the sky colours light surfaces

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("ZenithColor", &SkyConfig::ZenithColor);
        type.Field("HorizonColor", &SkyConfig::HorizonColor);
        type.Field("GroundColor", &SkyConfig::GroundColor);
        type.Field("SunSize", &SkyConfig::SunSize);
        type.Field("SunGlow", &SkyConfig::SunGlow);
        type.Field("AmbientIntensity", &SkyConfig::AmbientIntensity);
    }
};

} // namespace engine
