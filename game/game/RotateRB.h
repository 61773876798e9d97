#pragma once
// A kinematic spinner for obstacles: every physics step the rigid body on this object turns
// by RotateVelocity x fixed step (Euler degrees in the engine's order, about the body's own
// axes) through a kinematic rotation, so it sweeps what it meets aside.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"

namespace game {

class RotateRB : public engine::Component {
public:
    engine::Vector3 RotateVelocity{0.f}; // degrees per second about the body's own x, y and z
    engine::Ref<engine::Rigidbody> RB;   // the body on this object

    void OnStart() override;
    void OnFixedUpdate() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("RotateVelocity", &RotateRB::RotateVelocity);
    }
};

} // namespace game
