/*
 * Ties a trailer to a car with a joint and drives its leg, wheels and lights from the hitch state.
 * ConnectVehicle records the car, asks for the joint and sets the leg's target; the rest happens
 * over later physics steps, where OnFixedUpdate moves the leg, checks that joint and car still
 * agree, then sets the joint's limit and the wheels' torque and brake. ConnectedToCar and
 * ConfigurableJoint are the shared state: one without the other is a transition that WatchJoint
 * resolves.
 */
#include "game/core/TrailerController.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/CarController.h"
#include "game/core/Wheel.h"
#include "game/fx/CarLighting.h"

namespace game {

namespace {
// The wheels get a vanishing motor torque while the trailer may roll (a wheel with none at all
// counts as parked), nothing in neutral.
constexpr float RollingTorque = 0.0000001f;
// A linear limit below this (m) is closed at once.
constexpr float SnapLimit = 0.01f;
} // namespace

void TrailerController::OnCreate() {
    VehicleController::OnCreate();
    if (!TrailerSupportObject) engine::Log::Error("[" + GetObject().Name + "] trailer without TrailerSupportObject");
    if (!TrailerConnectorPosition) {
        engine::Log::Error("[TrailerController] " + GetObject().Name +
                           ": TrailerConnectorPosition is not set; the trailer cannot be hitched");
    }
    SupportTargetPos = DisconnectedSupportPosition;
    if (!CarLighting) CarLighting = GetComponent<game::CarLighting>();
    engine::Telemetry::AddProvider([this](engine::Telemetry::Record& record) { AddTelemetry(record); }, this);
}

// A missing hitch point on either side also gives 0, which WatchJoint would count as settled.
float TrailerController::HitchGap() const {
    const CarController* car = ConnectedToCar.Get();
    if (car == nullptr || !car->TrailerConnectorPosition || !TrailerConnectorPosition) return 0.f;
    return glm::distance(TrailerConnectorPosition->Position(), car->TrailerConnectorPosition->Position());
}

// ---------------------------------------------------------------- hitching

void TrailerController::ConnectVehicle(CarController* car) {
    // Read before ConnectedToCar is overwritten, because the old car's lighting still has to let
    // go. With a null car the joint is left alone here; the next WatchJoint finds it without a car
    // and destroys it.
    CarController* previous = ConnectedToCar.Get();
    ConnectedToCar = car;
    if (previous != nullptr) {
        if (auto* lighting = previous->GetComponent<game::CarLighting>()) lighting->SetAdditionalLighting(nullptr);
        if (game::CarLighting* own = CarLighting.Get()) own->SwithOffAllLights();
    }
    if (car != nullptr) {
        CreateJoint(*car);
        game::CarLighting* own = CarLighting.Get();
        game::CarLighting* lighting = car->GetComponent<game::CarLighting>();
        if (own != nullptr && lighting != nullptr) {
            lighting->SetAdditionalLighting(own);
            // Lit up as the car is now, not only from its next switch on.
            own->FollowLighting(*lighting);
        }
    }
    SupportTargetPos = car != nullptr ? ConnectedSupportPosition : DisconnectedSupportPosition;
}

void TrailerController::CreateJoint(CarController& car) {
    // ConnectedToCar is already set when this returns early, so the next WatchJoint sees a car
    // without a joint and treats it like a broken one.
    if (!TrailerConnectorPosition || !car.TrailerConnectorPosition || car.RB == nullptr) return;
    engine::Transform& transform = GetTransform();
    // The joint's rest orientation is taken now: the trailer lined up with the car.
    const engine::Quaternion rotation = transform.Rotation();
    transform.SetRotation(car.GetTransform().Rotation());
    auto& joint = GetObject().AddComponent<engine::ConfigurableJoint>();
    joint.SetConnectedBody(car.RB);
    // Local positions serve as anchors in body space, which holds only while each connector is a
    // direct child of its vehicle's root.
    joint.SetConnectedAnchor(car.TrailerConnectorPosition->LocalPosition());
    joint.SetAnchor(TrailerConnectorPosition->LocalPosition());
    joint.SetAxis(JointConfig.Axis);
    joint.SetXMotion(JointConfig.XMotion);
    joint.SetYMotion(JointConfig.YMotion);
    joint.SetZMotion(JointConfig.ZMotion);
    joint.SetAngularXMotion(JointConfig.AngularXMotion);
    joint.SetAngularYMotion(JointConfig.AngularYMotion);
    joint.SetAngularZMotion(JointConfig.AngularZMotion);
    joint.SetHighAngularXLimit(JointConfig.HighAngularXLimit);
    joint.SetLowAngularXLimit(JointConfig.LowAngularXLimit);
    joint.SetAngularYLimit(JointConfig.AngularYLimit);
    joint.SetAngularZLimit(JointConfig.AngularZLimit);
    // Must come before the limit is measured: turning the trailer moves its hitch point in the
    // world, and the limit has to equal the gap at the trailer's real orientation, so that the
    // joint starts without a pull.
    transform.SetRotation(rotation);

    joint.SetLinearLimit(glm::distance(TrailerConnectorPosition->Position(), car.TrailerConnectorPosition->Position()));
    joint.SetLinearLimitSpring(LimitSpring);
    joint.SetLinearLimitDamper(LimitDamper);
    joint.SetBreakForce(JointConfig.BrakeForce);
    joint.SetBreakTorque(JointConfig.BreakTorque);
    joint.SetEnableCollision(false);
    ConfigurableJoint = &joint;
    AfterJointCreate = true;
}

// ---------------------------------------------------------------- physics step

void TrailerController::OnFixedUpdate() {
    VehicleController::OnFixedUpdate();
    // WatchJoint runs before ReelInAndBrake so that a joint dropped in this step already counts as
    // gone when the brakes are chosen.
    MoveSupport();
    WatchJoint();
    ReelInAndBrake();
}

void TrailerController::MoveSupport() {
    engine::SceneObject* support = TrailerSupportObject.Get();
    if (support == nullptr) return;
    engine::Transform& leg = support->GetTransform();
    const engine::Vector3 offset = SupportTargetPos - leg.LocalPosition();
    // The squared distance is compared, so the leg rests once it is within 0.00001 m of its
    // target.
    if (glm::dot(offset, offset) < 1e-10f) return;
    leg.SetLocalPosition(engine::math::MoveTowards(leg.LocalPosition(), SupportTargetPos,
                                                   SupportSpeed * engine::Time::DeltaTime()));
}

void TrailerController::WatchJoint() {
    engine::ConfigurableJoint* joint = ConfigurableJoint.Get();
    CarController* car = ConnectedToCar.Get();
    if (joint == nullptr && car != nullptr) {
        // The physics world removed a joint that broke under load.
        car->TryConnectDisconnectTrailer();
        // The car's call can change the hitch state, so the pointers read above are not used again
        // in this step.
        return;
    }
    if (joint != nullptr && car == nullptr) {
        GetObject().GetScene().Destroy(*joint);
        ConfigurableJoint = nullptr;
        AfterJointCreate = false;
        return;
    }
    // Repeated every step until the gap is under SettledDistance, so the stiff limit spring moves
    // the trailer without building up speed that would carry it past the hitch.
    if (AfterJointCreate && joint != nullptr && RB != nullptr) {
        RB->SetVelocity(engine::Vector3(0.f));
        RB->SetAngularVelocity(engine::Vector3(0.f));
        if (HitchGap() < SettledDistance) AfterJointCreate = false;
    }
}

void TrailerController::ReelInAndBrake() {
    engine::ConfigurableJoint* joint = ConfigurableJoint.Get();
    const CarController* car = ConnectedToCar.Get();
    float torque = 0.f;
    float brake = 1.f; // unhitched: parked on full brakes
    // Wheels roll free while the limit closes, whatever the car's brake, or they would resist the
    // pull. Once the limit is 0 this branch is skipped and the car's gear and brake take over.
    if (joint != nullptr && joint->LinearLimit() > 0.f) {
        const float limit = joint->LinearLimit();
        // The limit loses a fixed share of itself per step: at 0.02 s and ConnectSpeed 2 the share
        // is 0.04, so 0.5 m becomes 0.48 m. Such shrinking alone would not reach 0, hence the snap
        // below SnapLimit. The clamp keeps a long step from overshooting into a negative limit.
        const float closing = engine::math::Clamp01(engine::Time::DeltaTime() * ConnectSpeed);
        joint->SetLinearLimit(limit < SnapLimit ? 0.f : engine::math::Lerp(limit, 0.f, closing));
        torque = RollingTorque;
        brake = 0.f;
    } else if (car != nullptr) {
        torque = car->CurrentGear() == 0 ? 0.f : RollingTorque;
        brake = car->CurrentBrake;
    }
    for (const auto& wheel : Wheels) {
        if (!wheel) continue;
        wheel->SetMotorTorque(torque, true);
        wheel->SetBrakeTorque(brake);
    }
}

void TrailerController::AddTelemetry(engine::Telemetry::Record& record) const {
    const CarController* car = ConnectedToCar.Get();
    const engine::Vector3 position = GetTransform().Position();
    // Each trailer appends its own entry, so several can share one record.
    record["trailers"].push_back({
        {"trailer", GetObject().Name},
        {"pos", {position.x, position.y, position.z}},
        {"hitched_to", car != nullptr ? engine::Telemetry::Record(car->GetObject().Name) : engine::Telemetry::Record()},
        {"gap", HitchGap()},
        {"settling", AfterJointCreate},
    });
}

} // namespace game
