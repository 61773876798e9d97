#pragma once
// Turns a vehicle's collisions into damage: every contact becomes a queued record; each drain
// (at once for a new contact, else every physics step) dents the nearby vertices of the
// deformable meshes, collects damage for nearby parts (each takes one SetDamage per drain with
// the largest damage it collected), pushes moveable parts and weakens detachable ones. It also
// repairs the vehicle, at once or as a short animation.
#include <array>
#include <deque>
#include <memory>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Telemetry.h"
#include "engine/core/Routine.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/damage/DamageData.h"
#include "game/damage/DamageMeshData.h"
#include "game/damage/DamageableObjectData.h"
#include "game/damage/DetachableObject.h"
#include "game/damage/MoveableDO.h"

namespace game {

class VehicleDamageController : public engine::Component {
public:
    static constexpr int GizmoCount = 20;

    // ---- damage settings
    float DamageFactor = 1;
    float MaxCollisionMagnitude = 50;   // cap of a record's force; the force of the largest dent radius
    float MaxImpulseMagnitude = 35;     // cap of the scaled impulse (impulse x 0.001)
    float MaxDeformRadiusInMaxMag = 3;  // dent radius at MaxCollisionMagnitude (m)
    float DeformMultiplier = 0.3f;
    engine::AnimationCurve DamageDistanceCurve; // fall-off over squared distance / squared radius
    int MaxContactPoints = 3;           // per collision, and per drain
    int MaxDamageQueueCount = 200;
    bool UseNoise = true;
    int NoiseSize = 10;
    bool CalculateNormals = true;
    // ---- restore settings
    bool MoveCarWhileRestoring = true;
    bool SmoothMeshRestore = true;
    engine::AnimationCurve SmoothRestoreCurve = DefaultSmoothRestoreCurve();
    float SmoothRestoreSpeed = 2;
    // ---- what is left alone
    std::vector<engine::Ref<engine::MeshFilter>> IgnoreDeformMeshes;
    std::vector<engine::Ref<engine::MeshCollider>> IgnoreDeformColliders;
    std::vector<engine::Ref<engine::Transform>> IgnoreFindInChildsMeshesAndColliders;
    bool EnableLogAndGizmo = false;

    // ---- run-time state
    engine::Transform* TR = nullptr;
    engine::Ref<engine::Rigidbody> RB;
    std::vector<DamageMeshData> DamageableMeshes;
    std::vector<engine::Ref<DetachableObject>> DetachableObjects;
    std::vector<DamageableObjectData> DamageableObjects;
    std::vector<engine::Ref<MoveableDO>> MoveObjects;
    engine::Vector3 LocalCenterPoint{0.f};
    engine::Event<DamageData> OnDamageAction;
    std::deque<DamageData> DamageQueue;
    float InitialMass = 0;

    engine::Vector3 CenterPoint() const;
    static engine::AnimationCurve DefaultSmoothRestoreCurve();

    void OnCollision(const engine::Collision& col, bool fromStayCollistion);
    void AddDamageToQueue(const DamageData& data) { DamageQueue.push_back(data); }
    void ChecDamageQueue();
    void DoSetDamage(const DamageData& data);
    void FinalizeDamage();

    void RestoreCar();
    void ForceRestoreCar();
    engine::Routine SmoothRestoreCar();
    engine::Routine ChangeRigidbody();
    void CopySettings(const VehicleDamageController& otherController);
    bool IsRestoring() const { return _Restore.IsRunning(); }
    // The largest distance (m, world scale) any dentable vertex has moved from its undamaged
    // place; walks every vertex, so it is for checks and telemetry, not for each step.
    float LargestDent() const;

    void OnStart() override;
    void OnFixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("DamageFactor", &VehicleDamageController::DamageFactor);
        type.Field("MaxCollisionMagnitude", &VehicleDamageController::MaxCollisionMagnitude);
        type.Field("MaxImpulseMagnitude", &VehicleDamageController::MaxImpulseMagnitude);
        type.Field("MaxDeformRadiusInMaxMag", &VehicleDamageController::MaxDeformRadiusInMaxMag);
        type.Field("DeformMultiplier", &VehicleDamageController::DeformMultiplier);
        type.Field("DamageDistanceCurve", &VehicleDamageController::DamageDistanceCurve);
        type.Field("MaxContactPoints", &VehicleDamageController::MaxContactPoints);
        type.Field("MaxDamageQueueCount", &VehicleDamageController::MaxDamageQueueCount);
        type.Field("UseNoise", &VehicleDamageController::UseNoise);
        type.Field("NoiseSize", &VehicleDamageController::NoiseSize);
        type.Field("CalculateNormals", &VehicleDamageController::CalculateNormals);
        type.Field("MoveCarWhileRestoring", &VehicleDamageController::MoveCarWhileRestoring);
        type.Field("SmoothMeshRestore", &VehicleDamageController::SmoothMeshRestore);
        type.Field("SmoothRestoreCurve", &VehicleDamageController::SmoothRestoreCurve);
        type.Field("SmoothRestoreSpeed", &VehicleDamageController::SmoothRestoreSpeed);
        type.Field("IgnoreDeformMeshes", &VehicleDamageController::IgnoreDeformMeshes);
        type.Field("IgnoreDeformColliders", &VehicleDamageController::IgnoreDeformColliders);
        type.Field("IgnoreFindInChildsMeshesAndColliders", &VehicleDamageController::IgnoreFindInChildsMeshesAndColliders);
        type.Field("EnableLogAndGizmo", &VehicleDamageController::EnableLogAndGizmo);
        type.Method("RestoreCar", &VehicleDamageController::RestoreCar);
        type.Method("ForceRestoreCar", &VehicleDamageController::ForceRestoreCar);
    }

private:
    static constexpr int FalloffSamples = 256;
    // DamageDistanceCurve sampled over 0..1: the vertex loop reads it instead of evaluating the
    // curve per vertex (the difference is far below a millimetre of dent).
    void BuildFalloffTable();
    float Falloff(float ratio) const {
        const float position = (ratio < 0.f ? 0.f : ratio > 1.f ? 1.f : ratio) * FalloffSamples;
        const int index = position < FalloffSamples - 1 ? static_cast<int>(position) : FalloffSamples - 1;
        const float fraction = position - static_cast<float>(index);
        const float a = _Falloff[static_cast<std::size_t>(index)], b = _Falloff[static_cast<std::size_t>(index) + 1];
        return a + (b - a) * fraction;
    }
    bool Ignored(const engine::Transform& transform) const;
    // The player's car adds "damage": its largest dent and the names of its loose and detached parts.
    void AddTelemetry(engine::Telemetry::Record& record) const;
    // A dentable mesh: two copies of its vertices, the working one and the undamaged one.
    void AddMeshEntry(engine::Transform& transform, engine::MeshCollider* collider, engine::Mesh& mesh);
    void ResetMesh(DamageMeshData& entry);
    engine::Quaternion UprightRotation() const;

    std::array<float, FalloffSamples + 1> _Falloff{};
    std::vector<std::unique_ptr<engine::Mesh>> _OwnedMeshes; // copies made for colliders without a filter
    engine::RoutineHandle _Restore;
    bool _Discovered = false;
};

} // namespace game
