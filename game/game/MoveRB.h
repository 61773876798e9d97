#pragma once
// A kinematic mover for platforms and obstacles: the rigid body on this object shuttles
// between two points at Speed, turning round exactly on each end point. The end points are
// in the parent's space (world space without a parent) and are taken to world space once,
// at start, so a parent that moves later does not carry the path with it.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"

namespace game {

class MoveRB : public engine::Component {
public:
    // A body this close to an end point (squared distance, m^2) is on it.
    static constexpr float ArrivalSqrDistance = 9.99999944e-11f;

    engine::Vector3 StartPosition{0.f}; // first end point, parent space (world without a parent)
    engine::Vector3 EndPosition{0.f};   // second end point, same space
    float Speed = 10;                   // m/s
    bool UseRBMovePosition = false;     // true: kinematic moves (they push); false: the body is placed
    engine::Vector3 GlobalStartPosition{0.f}; // world, from start
    engine::Vector3 GlobalEndPosition{0.f};   // world, from start
    engine::Vector3 TargetPosition{0.f};      // the end point travelled to
    engine::Ref<engine::Rigidbody> RB;        // the body on this object

    // Takes the end points to world space and sends the body to the first one.
    void OnStart() override;
    // Turns round on an end point, then steps at most Speed x fixed step toward the target.
    void OnFixedUpdate() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("StartPosition", &MoveRB::StartPosition);
        type.Field("EndPosition", &MoveRB::EndPosition);
        type.Field("Speed", &MoveRB::Speed);
        type.Field("UseRBMovePosition", &MoveRB::UseRBMovePosition);
    }
};

} // namespace game
