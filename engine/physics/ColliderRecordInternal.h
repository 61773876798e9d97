#pragma once
// The world's state for one collider in it.
#include <cstdint>
#include <memory>

#include <btBulletCollisionCommon.h>

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ShapeFactoryInternal.h"

namespace engine {

class BulletWorld;
struct BodyRecord;

// Stored in btCollisionObject::getUserIndex() to tell what the user pointer points at.
enum class ObjectRole : int { None = 0, Body = 1, Collider = 2 };

struct ColliderRecord {
    Collider* Owner = nullptr;
    BulletWorld* World = nullptr;
    std::uint32_t Id = 0;         // creation order; orders contact pairs deterministically
    Collider::ShapeKind Kind = Collider::ShapeKind::Box;
    bool Trigger = false;
    ShapeData Shape;
    Vector3 Scale{1.f};           // world scale the shape was built for
    BodyRecord* Body = nullptr;   // null: static (or a character controller)
    // Own collision object: static colliders, triggers (also those of bodies), controllers.
    std::unique_ptr<btCollisionObject> Object;
    int ChildIndex = -1;          // index in the body's compound shape, for solid colliders of a body
    // Shape frame relative to the body object's rigid frame (colliders of a body).
    btTransform LocalToBody = btTransform::getIdentity();
    std::uint64_t Generation = 0; // transform generation last pushed to the world

    bool IsMeshKind() const { return Kind == Collider::ShapeKind::Mesh; }
};

} // namespace engine
