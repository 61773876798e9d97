/*
 * Keeps a part's health and tells subscribers about each change. Initialisation records full
 * health, SetDamage and Kill lower it and end in Death, and RestoreObject returns to the recorded
 * value.
 */
#include "game/damage/DamageableObject.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "game/core/ActionExtentions.h"
#include "game/core/MathExtentions.h"

namespace game {

// An empty reference is looked up again on the next call, so a filter added later is still found.
engine::MeshFilter* DamageableObject::MeshFilter() {
    if (!_MeshFilter) _MeshFilter = GetComponent<engine::MeshFilter>();
    return _MeshFilter.Get();
}

void DamageableObject::OnCreate() {
    InitDamageObject();
    LocalCenterPoint = CalculateLocalCenterPoint();
}

void DamageableObject::InitDamageObject() {
    // A second run after damage would take the reduced health as full health.
    if (IsInited) return;
    IsInited = true;
    InitHealth = Health;
    HealthPercent = 1;
}

engine::Vector3 DamageableObject::CalculateLocalCenterPoint() {
    if (LocalCenterPointIsCalculated) return LocalCenterPoint;
    LocalCenterPointIsCalculated = true;
    engine::MeshFilter* filter = MeshFilter();
    if (filter == nullptr) return engine::Vector3(0.0f);
    // The asset mesh: a deformed per-object copy must not move the centre.
    const engine::Mesh* mesh = filter->SharedMesh.Get();
    if (mesh == nullptr || mesh->Vertices.empty()) return engine::Vector3(0.0f);
    engine::Vector3 sum(0.0f);
    for (const engine::Vector3& vertex : mesh->Vertices) sum += vertex;
    return sum / static_cast<float>(mesh->Vertices.size());
}

float DamageableObject::GetClampedDamage(float damage) const {
    // Written so that a NaN damage, or a negative MaxDamage, deals nothing.
    const float limited = std::min(damage, MaxDamage);
    return limited > 0 ? limited : 0.0f;
}

void DamageableObject::SetDamage(float damage) {
    damage = GetClampedDamage(damage);
    // This check lets a part die only once until it is restored.
    if (Health <= 0) return;
    // Health may go below zero: 30 minus a hit of 50 leaves -20, and subscribers still receive
    // -50.
    Health -= damage;
    // Before initialisation there is no full health to compare with.
    HealthPercent = InitHealth > 0 ? MathExtentions::Clamp(Health / InitHealth) : (Health > 0 ? 1.0f : 0.0f);
    ActionExtentions::SafeInvoke(OnChangeHealthAction, -damage);
    if (Health <= 0) Death();
}

void DamageableObject::Kill() {
    if (Health <= 0) return;
    ActionExtentions::SafeInvoke(OnChangeHealthAction, -Health);
    HealthPercent = 0;
    Health = 0;
    Death();
}

void DamageableObject::Death() {
    ActionExtentions::SafeInvoke(OnDeathAction);
    DoDeath();
}

void DamageableObject::RestoreObject() {
    // Includes any overshoot below zero: from -20 to 100 the event carries 120.
    const float diff = InitHealth - Health;
    if (diff == 0) return;
    Health = InitHealth;
    HealthPercent = 1;
    ActionExtentions::SafeInvoke(OnChangeHealthAction, diff);
}

} // namespace game
