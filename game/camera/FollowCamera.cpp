/*
 * Each late update moves the camera part of the way to a point behind and above the target, then
 * turns it from its new position toward a point above the target's origin. Snap goes the whole way
 * at once. DesiredPosition dereferences the target, so both callers test it first.
 */
#include "game/camera/FollowCamera.h"

#include <cmath>

#include "engine/core/Time.h"

namespace game {

engine::Vector3 FollowCamera::DesiredPosition() const {
    const engine::Transform& target = *Target;
    engine::Vector3 back = FollowRotation ? -target.Forward() : engine::Vector3(0, 0, -1);
    // Flattening and then normalizing keeps the full Distance: a target pitched 60 degrees has a
    // horizontal forward only 0.5 long.
    back.y = 0;
    // Looking straight down or up leaves no horizontal forward: stay behind along -Z.
    back = glm::length(back) > 1e-4f ? glm::normalize(back) : engine::Vector3(0, 0, -1);
    return target.Position() + back * Distance + engine::Vector3(0, Height, 0);
}

void FollowCamera::Snap() {
    if (!Target) return;
    GetTransform().SetPosition(DesiredPosition());
    const engine::Vector3 look = Target->Position() + engine::Vector3(0, LookHeight, 0) - GetTransform().Position();
    if (glm::length(look) > 1e-4f) GetTransform().SetRotation(engine::math::LookRotation(look));
}

void FollowCamera::OnLateUpdate() {
    if (!Target) return;
    // Exponential approach: the same path at any frame rate.
    const float blend = 1.f - std::exp(-Sharpness * engine::Time::DeltaTime());
    engine::Transform& self = GetTransform();
    // With Sharpness 4 and a 0.02 s frame, blend is 1 - e^-0.08, so about 7.7% of the gap closes.
    self.SetPosition(engine::math::LerpUnclamped(self.Position(), DesiredPosition(), blend));
    const engine::Vector3 look = Target->Position() + engine::Vector3(0, LookHeight, 0) - self.Position();
    // A camera sitting on the look point has no direction to face, so it keeps its rotation.
    if (glm::length(look) > 1e-4f) self.SetRotation(engine::math::LookRotation(look));
}

} // namespace game
