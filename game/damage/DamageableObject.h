#pragma once
// Base of every vehicle part that has health (wheels, the engine, windows, lamps, body
// parts). Damage lowers Health and announces the change; at zero health the part dies once
// (OnDeathAction, then DoDeath). RestoreObject brings it back to full health.
//
// Derived parts override the virtual operations and call the base operation first.
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/MeshFilter.h"

namespace game {

class DamageableObject : public engine::Component {
public:
    float Health = 100;                                       // full health as set by the designer; dead at <= 0
    float MaxDamage = std::numeric_limits<float>::infinity(); // most damage one SetDamage can deal

    // Signed change of health: negative (or zero) on damage, positive on restore. After
    // SetDamage and RestoreObject subscribers see the new Health; Kill raises it first.
    engine::Event<float> OnChangeHealthAction;
    // Raised once per death.
    engine::Event<> OnDeathAction;

    bool IsInited = false;   // set by InitDamageObject
    float InitHealth = 0;    // full health, taken from Health at initialisation
    float HealthPercent = 0; // Health / InitHealth in [0, 1]; 1 after initialisation
    bool LocalCenterPointIsCalculated = false;
    engine::Vector3 LocalCenterPoint{0.0f}; // centre of the part in its own local space

    bool IsDead() const { return Health <= 0; }
    // The mesh filter on this part's own object (cached while it lives), or null.
    engine::MeshFilter* MeshFilter();

    // Creation step: InitDamageObject, then LocalCenterPoint = CalculateLocalCenterPoint().
    void OnCreate() override;

    // Takes the full health from Health; does nothing after the first call, whoever makes it.
    virtual void InitDamageObject();
    // The mean of the shared (asset) mesh's vertices, computed on the first call and then
    // returned as stored; zero without a mesh filter, a mesh or vertices.
    engine::Vector3 CalculateLocalCenterPoint();
    // `damage` limited to [0, MaxDamage]: what SetDamage will actually deal.
    float GetClampedDamage(float damage) const;
    // Deals GetClampedDamage(damage) to a live part (a dead one ignores it), raises
    // OnChangeHealthAction with minus that amount (even when it is 0), and kills the part
    // when Health reaches 0.
    virtual void SetDamage(float damage);
    // Kills a live part at once: the change event carries minus the remaining health.
    void Kill();
    // Raises OnDeathAction, then runs DoDeath; health is not touched.
    void Death();
    // Death visuals of a derived part; nothing in the base.
    virtual void DoDeath() {}
    // Back to InitHealth; raises the (positive) difference, or nothing when undamaged.
    virtual void RestoreObject();

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Health", &DamageableObject::Health);
        type.Field("MaxDamage", &DamageableObject::MaxDamage);
    }

private:
    engine::Ref<engine::MeshFilter> _MeshFilter;
};

} // namespace game
