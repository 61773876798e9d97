/*
 * Ties a component's enabled state to its place in the physics world: enabling adds it to the
 * scene's BulletWorld, disabling or destroying removes it. _Record is the link between the two,
 * and without it the queries give null or an empty box and a shape change needs no rebuild.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Scene.h"
#include "engine/physics/BulletWorldInternal.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Collider::~Collider() = default;

void Collider::SetIsTrigger(bool trigger) {
    if (_IsTrigger == trigger) return;
    _IsTrigger = trigger;
    if (_Record == nullptr) return;
    // Fetched before the removal, because _Record no longer leads to the world afterwards.
    BulletWorld& world = *_Record->World;
    world.RemoveCollider(*this);
    // The removal's exit hooks may have taken the collider out of the world for good.
    if (IsActiveAndEnabled()) world.AddCollider(*this);
}

Rigidbody* Collider::AttachedRigidbody() const {
    return _Record != nullptr && _Record->Body != nullptr ? _Record->Body->Owner : nullptr;
}

engine::Bounds Collider::Bounds() const { return _Record != nullptr ? _Record->World->BoundsOf(*_Record) : engine::Bounds{}; }

void Collider::OnEnable() { PhysicsWorld::Of(GetObject().GetScene()).Internal().AddCollider(*this); }

void Collider::OnDisable() {
    if (_Record != nullptr) _Record->World->RemoveCollider(*this);
}

void Collider::OnMarkedDestroyed() {
    if (_Record != nullptr) _Record->World->RemoveCollider(*this);
}

BulletWorld* Collider::World() const { return _Record != nullptr ? _Record->World : nullptr; }

void Collider::ShapeChanged() {
    if (_Record != nullptr) _Record->World->RebuildCollider(*this);
}

} // namespace engine
