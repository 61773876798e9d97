#pragma once
// The procedural sky a camera clears to: a gradient from the horizon to the zenith above and
// to the ground colour below, a sun disc in the direction the brightest directional light
// comes from, clouds drifting with the wind and a haze along the horizon. Surfaces fade into
// the horizon colour with distance (fog), so the ground meets the sky without an edge. The
// same colours light surfaces as ambient light (zenith from above, ground from below).
#include "engine/core/Math.h"

namespace engine {

struct SkyConfig {
    Color ZenithColor{0.22f, 0.42f, 0.80f, 1};
    Color HorizonColor{0.72f, 0.82f, 0.92f, 1};
    Color GroundColor{0.36f, 0.34f, 0.31f, 1};
    float SunSize = 2.5f;          // degrees, angular diameter of the disc
    float SunGlow = 0.35f;         // 0..1, brightness of the halo around the disc
    float AmbientIntensity = 0.6f; // 0..2, how strongly the sky colours light surfaces
    float FogDistance = 600;       // m at which a surface is two thirds haze; 0: no fog
    float CloudCover = 0.45f;      // 0..1, share of the sky under cloud
    float CloudSpeed = 6;          // m/s the clouds drift
    Color CloudColor{1, 1, 1, 1};  // lit side of the clouds (times the sun's colour when there is one)

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("ZenithColor", &SkyConfig::ZenithColor);
        type.Field("HorizonColor", &SkyConfig::HorizonColor);
        type.Field("GroundColor", &SkyConfig::GroundColor);
        type.Field("SunSize", &SkyConfig::SunSize);
        type.Field("SunGlow", &SkyConfig::SunGlow);
        type.Field("AmbientIntensity", &SkyConfig::AmbientIntensity);
        type.Field("FogDistance", &SkyConfig::FogDistance);
        type.Field("CloudCover", &SkyConfig::CloudCover);
        type.Field("CloudSpeed", &SkyConfig::CloudSpeed);
        type.Field("CloudColor", &SkyConfig::CloudColor);
    }
};

} // namespace engine
