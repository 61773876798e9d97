#pragma once
// Base of every shape that takes part in the physics world. A collider is in the world while
// it is enabled on an object active in the hierarchy (OnEnable adds it, OnDisable removes it,
// ending its contacts at once). It moves with the nearest enabled Rigidbody on its own object
// or an ancestor; without one it is static. Several colliders of one body form a single
// compound shape placed relative to the body's object.
//
// A trigger reports overlaps (OnTriggerEnter/Exit, to both sides' collider and body objects)
// and never pushes anything or adds mass. Trigger pairs are reported when at least one side
// moves (belongs to a rigid body or is a character controller); a trigger never reports the
// colliders of its own body.
//
// A collider that moves to another body (a body enabled or removed above it, a re-parent)
// ends its contacts at once; they begin again at the next step if it still touches.
// Surfaces have a friction of 0.6 (pairs take the average) and no bounce.
//
// Limitations: the shape uses the object's world scale as a per-axis factor (a scale that
// skews under a rotated parent is approximated). Layers are read live; a pair that a layer
// change filters out stops touching at the next step.
#include "engine/core/Component.h"
#include "engine/core/ValueRule.h"
#include "engine/core/Math.h"
#include "engine/render/Bounds.h"

namespace engine {

class BulletWorld;
class Rigidbody;
struct ColliderRecord;

class Collider : public Component {
public:
    enum class ShapeKind { Box, Sphere, Capsule, Mesh, Terrain, Character };

    ~Collider() override;

    virtual ShapeKind Kind() const = 0;

    bool IsTrigger() const { return _IsTrigger; }
    // Changing the flag takes the collider out of the world and back in (its contacts end).
    void SetIsTrigger(bool trigger);

    // True while the collider takes part in the simulation.
    bool IsInWorld() const { return _Record != nullptr; }
    // The body this collider moves with, or null while it is static or out of the world.
    Rigidbody* AttachedRigidbody() const;
    // World-space box around the shape as the world holds it now; empty out of the world.
    engine::Bounds Bounds() const;

    void OnEnable() override;
    void OnDisable() override;
    // Leaves the world at once: nothing destroyed takes part in a later step.
    void OnMarkedDestroyed() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("IsTrigger", &Collider::_IsTrigger);
    }

protected:
    // Subclasses call this after a shape field changed; the shape is rebuilt at once.
    void ShapeChanged();
    // The world implementation holding this collider, or null out of the world.
    BulletWorld* World() const;

private:
    friend class BulletWorld;
    ColliderRecord* _Record = nullptr;
    bool _IsTrigger = false;
};

} // namespace engine
