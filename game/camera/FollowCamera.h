#pragma once
// A simple chase view: keeps its object behind and above a target, looking at it, with
// frame-rate independent smoothing. The multi-view camera rig replaces it once cars drive.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace game {

class FollowCamera : public engine::Component {
public:
    engine::Ref<engine::Transform> Target;
    float Distance = 8;      // m behind the target, along its flattened forward
    float Height = 3;        // m above the target
    float LookHeight = 1;    // m above the target's origin to look at
    float Sharpness = 4;     // 1/s: how fast the gap closes (half of it goes in ln 2 / Sharpness s)
    bool FollowRotation = true; // false: stay on the world -Z side (for targets that tumble, like a ball)

    // Jumps to the resting place behind the target (first frame, teleports).
    void Snap();
    void OnStart() override { Snap(); }
    void OnLateUpdate() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Target", &FollowCamera::Target);
        type.Field("Distance", &FollowCamera::Distance);
        type.Field("Height", &FollowCamera::Height);
        type.Field("LookHeight", &FollowCamera::LookHeight);
        type.Field("Sharpness", &FollowCamera::Sharpness);
        type.Field("FollowRotation", &FollowCamera::FollowRotation);
    }

private:
    engine::Vector3 DesiredPosition() const;
};

} // namespace game
