#pragma once
// An upright capsule moved by Move(): it slides along what it meets, climbs steps up to
// StepOffset and slopes up to SlopeLimit, and reports whether it ended on the ground. It
// applies no gravity of its own (the caller adds it to the displacement). Rigid bodies
// collide with it as with a kinematic body; it does not push them. Rays and casts see it
// like any collider (a ray starting inside it does not report it).
//
// The capsule is centred at Center (local space, unscaled), Height tip to tip along world
// up, ignoring the object's rotation and scale.
#include <cstdint>

#include "engine/physics/Collider.h"

namespace engine {

class CharacterController : public Collider {
public:
    enum CollisionFlags : std::uint32_t {
        None = 0,
        Sides = 1u << 0, // something blocked the sideways motion
        Above = 1u << 1, // something blocked the upward motion
        Below = 1u << 2, // the capsule ended on walkable ground
    };

    ShapeKind Kind() const override { return ShapeKind::Character; }

    float Radius() const { return _Radius; } // m
    void SetRadius(float radius);
    float Height() const { return _Height; } // m, tip to tip
    void SetHeight(float height);
    const Vector3& Center() const { return _Center; }
    void SetCenter(const Vector3& center);
    float SlopeLimit() const { return _SlopeLimit; } // degrees from horizontal that still count as ground
    void SetSlopeLimit(float degrees) { _SlopeLimit = degrees; }
    float StepOffset() const { return _StepOffset; } // m, highest step climbed without jumping
    void SetStepOffset(float height) { _StepOffset = height; }

    // Moves by `displacement` (world, m) at once, sliding along colliders (not triggers, not
    // layers that do not collide with this object's layer). Out of the world it does nothing.
    std::uint32_t Move(const Vector3& displacement);
    // True when the last Move ended on walkable ground.
    bool IsGrounded() const { return (_LastFlags & Below) != 0; }
    std::uint32_t LastCollisionFlags() const { return _LastFlags; }
    // Displacement actually travelled by the last Move (m).
    const Vector3& LastMotion() const { return _LastMotion; }

    template <class Builder>
    static void Reflect(Builder& type) {
        Collider::Reflect(type);
        type.Field("Radius", &CharacterController::_Radius, rules::Magnitude);
        type.Field("Height", &CharacterController::_Height, rules::Magnitude);
        type.Field("Center", &CharacterController::_Center);
        type.Field("SlopeLimit", &CharacterController::_SlopeLimit);
        type.Field("StepOffset", &CharacterController::_StepOffset);
    }

private:
    float _Radius = 0.5f;
    float _Height = 2.f;
    Vector3 _Center{0.f};
    float _SlopeLimit = 45.f;
    float _StepOffset = 0.3f;
    std::uint32_t _LastFlags = None;
    Vector3 _LastMotion{0.f};
};

} // namespace engine
