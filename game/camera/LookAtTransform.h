#pragma once
// Turns its object toward a target after each frame's updates (a driver's head, a mirror, a
// turret). The look direction is taken in the object's parent space, so a parent that rolls
// with the car keeps the object upright relative to that parent.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace game {

class LookAtTransform : public engine::Component {
public:
    engine::Ref<engine::Transform> TargetTransform; // nothing happens without one
    engine::Vector3 LocalPositionOffset{0.f};       // added to the direction, in parent space (m)
    engine::Vector3 RotationOffset{0.f};            // degrees (Euler), applied after looking
    // Kept for content only: the object's actual parent is the space used.
    engine::Ref<engine::Transform> ParentTransform;

    // Local rotation = looking along (target - object in parent space + LocalPositionOffset)
    // with up (0, 1, 0), followed by Euler(RotationOffset).
    void OnLateUpdate() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("TargetTransform", &LookAtTransform::TargetTransform);
        type.Field("LocalPositionOffset", &LookAtTransform::LocalPositionOffset);
        type.Field("RotationOffset", &LookAtTransform::RotationOffset);
        type.Field("ParentTransform", &LookAtTransform::ParentTransform);
    }
};

} // namespace game
