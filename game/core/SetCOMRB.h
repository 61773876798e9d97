#pragma once
// Sets the centre of mass of the rigid body on its object at start, for bodies that are not
// vehicles (a vehicle takes its COM marker).
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game {

class SetCOMRB : public engine::Component {
public:
    engine::Vector3 ComPos{0.f}; // in the body's local frame (m)

    // Without a rigid body logs "[<object>.SetCOMRB] Without Rigidbody" and removes itself.
    void OnStart() override;

    template <class B>
    static void Reflect(B& type) {
        type.Field("ComPos", &SetCOMRB::ComPos);
    }
};

} // namespace game
