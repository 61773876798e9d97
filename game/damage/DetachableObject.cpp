#include "game/damage/DetachableObject.h"

#include <limits>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/core/TransformExtensions.h"
#include "game/core/VehicleController.h"
#include "game/damage/VehicleDamageController.h"

namespace game {

namespace {
// Squared distance between the two views of the hinge point beyond which the hinge counts
// as torn (0.5 m).
constexpr float MaxAnchorDriftSquared = 0.25f;

// Takes a body or joint out of the physics world at once rather than at the end of the frame,
// so a call made between steps cannot leave it acting for one more step.
void Discard(engine::Component& component) {
    component.SetEnabled(false);
    component.GetObject().GetScene().Destroy(component);
}
} // namespace

void DetachableObject::OnStart() {
    TR = &GetTransform();
    engine::SceneObject& object = GetObject();

    DestroyableChilds.clear();
    for (DamageableObject* part : object.GetComponentsInChildren<DamageableObject>()) DestroyableChilds.emplace_back(part);

    CollidersWithState.clear();
    _Colliders.clear();
    for (engine::Collider* collider : object.GetComponentsInChildren<engine::Collider>(true)) {
        CollidersWithState[collider] = collider->Enabled();
        _Colliders.emplace_back(collider);
    }

    ParentBody = TransformExtensions::GetTopmostParentComponent<engine::Rigidbody>(*TR);
    VehicleDamageController = GetComponentInParent<game::VehicleDamageController>();
    Vehicle = VehicleDamageController ? VehicleDamageController->GetComponent<VehicleController>() : nullptr;
    // Without a controller next to it, a loose part's hits still reach the vehicle base above.
    if (!Vehicle) Vehicle = GetComponentInParent<VehicleController>();

    SetInitialPos(TR->LocalPosition());
    InitialRot = TR->LocalRotation();
    InitialParent = TR->Parent();

    LooseHealth = LooseForce;
    if (LooseForce == 0) SetAsLoose();
}

void DetachableObject::SetDamageForce(float force) {
    // Hits before start would wear a health that start resets anyway.
    if (TR == nullptr || IsLoose() || LooseForce <= 0) return;
    if (UseLoseHealth) {
        LooseHealth -= force;
        if (LooseHealth <= 0) SetAsLoose();
    } else if (force >= LooseForce) {
        SetAsLoose();
    }
}

void DetachableObject::SetAsLoose() {
    if (TR == nullptr || IsLoose()) return;
    SetIsLoose(true);

    engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
    if (body == nullptr) body = &GetObject().AddComponent<engine::Rigidbody>();
    RB = body;
    body->SetMass(Mass);
    body->SetDrag(Drag);
    body->SetAngularDrag(AngularDrag);

    if (DisableCollidersBeetwenLoseAndDetach) {
        for (const auto& collider : _Colliders) {
            if (collider) collider->SetEnabled(false);
        }
    }

    engine::Rigidbody* parentBody = ParentBody.Get();
    if (parentBody == nullptr) {
        // Nothing to hang on: it falls freely and the next frame finds no hinge.
        TR->SetParent(nullptr, true);
        return;
    }

    parentBody->SetMass(parentBody->Mass() - Mass);
    body->SetVelocity(parentBody->GetPointVelocity(TR->Position()));
    body->SetAngularVelocity(parentBody->AngularVelocity());

    if (Joints.empty()) return;
    chosenJoint = Joints[static_cast<std::size_t>(engine::Random::Global().Range(0, static_cast<int>(Joints.size())))];

    // The connected anchor is explicit in this engine (there is no automatic placement), so it
    // is always written. Taking InitialPos as the body's frame assumes the part is a direct,
    // unrotated and unscaled child of the body, as every vehicle in content is.
    auto& hinge = GetObject().AddComponent<engine::HingeJoint>();
    hinge.SetConnectedBody(parentBody);
    hinge.SetAnchor(chosenJoint.hingeAnchor);
    hinge.SetAxis(chosenJoint.hingeAxis);
    hinge.SetConnectedAnchor(InitialPos() + chosenJoint.hingeAnchor);
    hinge.SetEnableCollision(false);
    hinge.SetUseLimits(chosenJoint.useLimits);
    hinge.SetLimits({chosenJoint.minLimit, chosenJoint.maxLimit, chosenJoint.bounciness});
    hinge.SetUseSpring(chosenJoint.useSpring);
    hinge.SetSpring({chosenJoint.springForce, chosenJoint.springDamper, chosenJoint.springTargetPosition});
    hinge.SetBreakForce(BreakForce);
    hinge.SetBreakTorque(std::numeric_limits<float>::infinity());
    SetHinge(&hinge);

    if (engine::Transform* parent = TR->Parent()) {
        OnStartJointPos = parent->InverseTransformPoint(TR->TransformPoint(chosenJoint.hingeAnchor));
    }
}

void DetachableObject::OnUpdate() {
    if (!IsLoose() || IsDetached()) return;

    if (!ChildsIsDestroyed) {
        for (const auto& part : DestroyableChilds) {
            if (part) part->Kill();
        }
        ChildsIsDestroyed = true;
    }

    engine::HingeJoint* hinge = Hinge();
    engine::Transform* parent = TR->Parent();
    bool broken = hinge == nullptr;
    if (hinge != nullptr && parent != nullptr) {
        const engine::Vector3 held = parent->TransformPoint(OnStartJointPos);
        const engine::Vector3 offset = held - TR->TransformPoint(hinge->Anchor());
        broken = glm::dot(offset, offset) > MaxAnchorDriftSquared;
    }

    if (hinge != nullptr && chosenJoint.UseDetachSpeed) {
        // Without a vehicle base the part behaves as on a vehicle standing still.
        const VehicleController* vehicle = Vehicle.Get();
        const float speed = vehicle ? vehicle->CurrentSpeed : 0.f;
        const int direction = vehicle ? vehicle->VehicleDirection() : 0;
        const float share = chosenJoint.maxDetachSpeed != 0
                                ? engine::math::Clamp01(speed / chosenJoint.maxDetachSpeed)
                                : 0.f;
        const int dir = chosenJoint.carDirection * direction;

        engine::JointSpringConfig spring = hinge->Spring();
        spring.Spring = chosenJoint.springForce + share * (chosenJoint.springForceMaxSpeed - chosenJoint.springForce);
        spring.TargetPosition = dir >= 0 ? chosenJoint.springTargetPositionMaxSpeed : chosenJoint.springTargetPosition;
        hinge->SetSpring(spring);
        hinge->SetUseSpring(true);

        if (speed > chosenJoint.maxDetachSpeed && dir >= 0) {
            DetachTimer += engine::Time::DeltaTime();
            if (DetachTimer >= chosenJoint.DetachTime || broken) Detach();
            return;
        }
        DetachTimer = 0;
    }

    if (broken) Detach();
}

void DetachableObject::Detach() {
    if (TR == nullptr) return;
    SetEnabled(false);
    SetIsDetached(true);

    if (engine::HingeJoint* hinge = Hinge()) {
        Discard(*hinge);
        if (RB) RB->SetVelocity(RB->Velocity() * 0.5f);
    }

    for (const auto& collider : _Colliders) {
        if (collider) collider->SetEnabled(true);
    }

    TR->SetParent(nullptr, true);
}

void DetachableObject::RestoreObject() {
    if (TR == nullptr) return;
    if (engine::HingeJoint* hinge = Hinge()) Discard(*hinge);
    // A part loose by configuration keeps its body for the loose phase that follows.
    if (RB && LooseForce > 0) Discard(*RB);

    SetEnabled(true);
    SetIsLoose(false);
    ChildsIsDestroyed = false;
    DetachTimer = 0;

    TR->SetParent(InitialParent.Get(), true);
    SetIsDetached(false);

    for (const auto& collider : _Colliders) {
        if (!collider) continue;
        const auto recorded = CollidersWithState.find(collider.Get());
        if (recorded != CollidersWithState.end()) collider->SetEnabled(recorded->second);
    }

    TR->SetLocalPositionAndRotation(InitialPos(), InitialRot);

    LooseHealth = LooseForce;
    if (LooseForce == 0) SetAsLoose();
}

void DetachableObject::OnCollisionEnter(const engine::Collision& collision) {
    // Attached, the vehicle hears the hit through its own body; detached, it is not ours.
    if (!IsLoose() || IsDetached()) return;
    if (auto* controller = VehicleDamageController.Get()) controller->OnCollision(collision, false);
    if (auto* vehicle = Vehicle.Get()) vehicle->OnCollisionEnter(collision);
}

void DetachableObject::OnJointBreak(float /*breakForce*/) {
    // Only a hanging part has a hinge of ours to lose; any other joint breaking leaves it be.
    if (IsLoose() && !IsDetached()) Detach();
}

} // namespace game
