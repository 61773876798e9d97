#pragma once
// A light shining along its object's forward (+Z) axis. Forward shading takes, per camera,
// the brightest directional light (the sun: it also places the sky's sun disc and may cast
// the shadow) and up to RenderSystem::MaxLocalLights point and spot lights whose range
// reaches into the view, nearest first; each surface is lit by those whose range reaches it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/FieldCodec.h"

namespace engine {

class RenderSystem;

enum class LightType { Directional, Point, Spot };

template <>
inline const EnumTable<LightType> EnumNames<LightType>{
    {LightType::Directional, "Directional"}, {LightType::Point, "Point"}, {LightType::Spot, "Spot"}};

class Light : public Component {
public:
    LightType Type = LightType::Point;
    engine::Color Color;
    float Intensity = 1;  // multiplies Color; 0..8
    float Range = 10;     // m, point and spot: the light fades to nothing at this distance
    float SpotAngle = 30; // degrees, full angle of a spot light's cone
    bool Shadows = false; // directional only: casts the sun shadow

    void OnEnable() override;
    void OnDisable() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Type", &Light::Type);
        type.Field("Color", &Light::Color);
        type.Field("Intensity", &Light::Intensity);
        type.Field("Range", &Light::Range);
        type.Field("SpotAngle", &Light::SpotAngle);
        type.Field("Shadows", &Light::Shadows);
    }

private:
    friend class RenderSystem;
    RenderSystem* _System = nullptr;
    int _SystemSlot = -1;
};

} // namespace engine
