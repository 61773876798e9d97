#pragma once
// One graphics quality level: what a frame may cost. The render system reads the current
// level (QualitySettings::Current()) every frame, particle systems at every emission.
#include <string>

#include "engine/data/LoadCheck.h"

namespace engine {

struct QualityLevel {
    std::string Name = "Default";
    int ShadowResolution = 1024; // texels a side of the sun's shadow map, 0: no sun shadow; 0 or 64..4096
    float ShadowDistance = 60;   // m of the view the sun's shadow covers, 1..1000
    float ParticleShare = 1;     // share of the particles systems ask for that are emitted, 0..1
    float RenderScale = 1;       // the 3D views are drawn at this share of the screen's size, 0.25..1
    int ShadowFilter = 8;        // depth comparisons a shadowed pixel averages (soft edges), 1..16
    int MsaaSamples = 4;         // samples a pixel of the 3D views, 0 or 1: no anti-aliasing; 0..8
    int ReflectionSize = 128;    // texels a side of the sky's reflection cube, 0: no reflections; 0 or 8..512
    float LodPixelError = 1;     // pixels a coarser level of a mesh may stray on screen, 0: always full; 0..16

    // Out-of-range values give one error line each and are clamped into their range.
    void CheckLoaded(LoadCheck& check);

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Name", &QualityLevel::Name);
        type.Field("ShadowResolution", &QualityLevel::ShadowResolution);
        type.Field("ShadowDistance", &QualityLevel::ShadowDistance);
        type.Field("ParticleShare", &QualityLevel::ParticleShare);
        type.Field("RenderScale", &QualityLevel::RenderScale);
        type.Field("ShadowFilter", &QualityLevel::ShadowFilter);
        type.Field("MsaaSamples", &QualityLevel::MsaaSamples);
        type.Field("ReflectionSize", &QualityLevel::ReflectionSize);
        type.Field("LodPixelError", &QualityLevel::LodPixelError);
    }
};

} // namespace engine
