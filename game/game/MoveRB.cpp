/*
 * Each fixed step first settles the target, then moves toward it, so a body that arrived in one
 * step leaves in the next. Without a Rigidbody, start logs an error and the steps do nothing.
 */
#include "game/game/MoveRB.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace game {
namespace {

bool Reached(const engine::Vector3& a, const engine::Vector3& b) {
    const engine::Vector3 gap = a - b;
    return glm::dot(gap, gap) < MoveRB::ArrivalSqrDistance;
}

} // namespace

void MoveRB::OnStart() {
    if (const engine::Transform* parent = GetTransform().Parent()) {
        GlobalStartPosition = parent->TransformPoint(StartPosition);
        GlobalEndPosition = parent->TransformPoint(EndPosition);
    } else {
        GlobalStartPosition = StartPosition;
        GlobalEndPosition = EndPosition;
    }
    RB = GetComponent<engine::Rigidbody>();
    if (!RB) {
        engine::Log::Error("[MoveRB] " + GetObject().Name + " has no Rigidbody");
    } else {
        RB->MovePosition(GlobalStartPosition);
    }
    TargetPosition = GlobalEndPosition;
}

void MoveRB::OnFixedUpdate() {
    engine::Rigidbody* body = RB.Get();
    if (body == nullptr) return;
    const engine::Vector3 position = body->Position();
    if (Reached(position, TargetPosition)) {
        // The target is compared with the start point to tell which end it is.
        TargetPosition = Reached(TargetPosition, GlobalStartPosition) ? GlobalEndPosition : GlobalStartPosition;
    }
    // MoveTowards does not overshoot: at Speed 10 and a 0.02 s step it covers 0.2 m, but with 0.15
    // m left it lands on the target, so a tiny arrival distance is enough.
    const engine::Vector3 next =
        engine::math::MoveTowards(position, TargetPosition, Speed * engine::Time::FixedDeltaTime());
    if (UseRBMovePosition) {
        body->MovePosition(next);
    } else {
        body->SetPosition(next);
    }
}

} // namespace game
