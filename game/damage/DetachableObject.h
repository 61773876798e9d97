#pragma once
// A body part (bumper, door, hood, trunk lid) that crash damage knocks loose and finally tears
// off: attached, then loose (its own rigid body on a hinge to the vehicle's body, swinging),
// then detached (free in the world). A restore puts it back.
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "game/damage/DamageableObject.h"
#include "game/damage/PartJoint.h"

namespace game {

class VehicleController;
class VehicleDamageController;

class DetachableObject : public engine::Component {
public:
    // ---- settings
    float Mass = 0.1f;        // of the loose part; taken off the vehicle body's mass
    float Drag = 0;
    float AngularDrag = 0.05f;
    float LooseForce = 1;     // 0: loose from the start; > 0: loose health; < 0: never loose from damage
    float BreakForce = 25;    // of the hinge
    std::vector<PartJoint> Joints; // one is chosen at random each time the part goes loose
    std::vector<engine::Vector3> DamageCheckPoints{engine::Vector3(0.f)}; // local points hits are measured at
    bool UseLoseHealth = true;
    bool DisableCollidersBeetwenLoseAndDetach = false;

    // ---- run-time state
    bool ChildsIsDestroyed = false;
    std::vector<engine::Ref<DamageableObject>> DestroyableChilds;
    std::unordered_map<engine::Collider*, bool> CollidersWithState;
    engine::Transform* TR = nullptr;
    engine::Ref<engine::Rigidbody> RB;
    engine::Ref<engine::Rigidbody> ParentBody;
    engine::Ref<game::VehicleDamageController> VehicleDamageController;
    engine::Ref<VehicleController> Vehicle;
    engine::Vector3 OnStartJointPos{0.f};
    float LooseHealth = 0;
    PartJoint chosenJoint;
    float DetachTimer = 0;
    engine::Quaternion InitialRot = engine::math::Identity();
    engine::Ref<engine::Transform> InitialParent;

    bool IsLoose() const { return _IsLoose; }
    void SetIsLoose(bool loose) { _IsLoose = loose; }
    bool IsDetached() const { return _IsDetached; }
    void SetIsDetached(bool detached) { _IsDetached = detached; }
    engine::HingeJoint* Hinge() const { return _Hinge.Get(); }
    void SetHinge(engine::HingeJoint* hinge) { _Hinge = hinge; }
    const engine::Vector3& InitialPos() const { return _InitialPos; }
    void SetInitialPos(const engine::Vector3& position) { _InitialPos = position; }

    void SetDamageForce(float force);
    void SetAsLoose();
    void Detach();
    void RestoreObject();

    void OnStart() override;
    void OnUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnJointBreak(float breakForce) override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Mass", &DetachableObject::Mass);
        type.Field("Drag", &DetachableObject::Drag);
        type.Field("AngularDrag", &DetachableObject::AngularDrag);
        type.Field("LooseForce", &DetachableObject::LooseForce);
        type.Field("BreakForce", &DetachableObject::BreakForce);
        type.Field("Joints", &DetachableObject::Joints);
        type.Field("DamageCheckPoints", &DetachableObject::DamageCheckPoints);
        type.Field("UseLoseHealth", &DetachableObject::UseLoseHealth);
        type.Field("DisableCollidersBeetwenLoseAndDetach", &DetachableObject::DisableCollidersBeetwenLoseAndDetach);
    }

private:
    bool _IsLoose = false;
    bool _IsDetached = false;
    engine::Ref<engine::HingeJoint> _Hinge;
    engine::Vector3 _InitialPos{0.f};
    // The colliders of CollidersWithState in find order: switched in a repeatable order, and
    // only while they live (the map's keys may outlive their colliders).
    std::vector<engine::Ref<engine::Collider>> _Colliders;
};

} // namespace game
