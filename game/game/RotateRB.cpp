/*
 * Finds the rigid body once at start, logging an error if there is none, then turns it a little
 * further on each physics step.
 */
#include "game/game/RotateRB.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace game {

void RotateRB::OnStart() {
    RB = GetComponent<engine::Rigidbody>();
    if (!RB) engine::Log::Error("[RotateRB] " + GetObject().Name + " has no Rigidbody");
}

void RotateRB::OnFixedUpdate() {
    engine::Rigidbody* body = RB.Get();
    if (body == nullptr) return;
    const engine::Quaternion delta = engine::math::Euler(RotateVelocity * engine::Time::FixedDeltaTime());
    // Multiplying on the right applies the turn in the body's own frame.
    body->MoveRotation(body->Rotation() * delta);
}

} // namespace game
