#pragma once
// Builds the Bullet shape of a collider, with the storage Bullet reads in place (triangle
// arrays, heights), and refits triangle trees after a mesh deformation.
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class Mesh;

struct ShapeData {
    // Where the shape sits in the collider object's rigid frame (position and rotation, no
    // scale: scale is baked into the shape).
    btTransform Offset = btTransform::getIdentity();
    // Terrains and character controllers stay axis-aligned whatever their object's rotation.
    bool IgnoreRotation = false;
    float Volume = 0;               // m^3, for sharing a body's mass among its colliders
    bool TriangleMesh = false;      // a triangle tree that can be refitted
    const Mesh* Source = nullptr;   // the mesh the shape was built from
    std::uint64_t SourceVersion = 0;

    std::vector<btScalar> Vertices;
    std::vector<int> Indices;
    std::vector<float> Heights;
    std::unique_ptr<btTriangleIndexVertexArray> MeshInterface;
    // Declared last so that it goes first: it may read the storage above while it dies.
    std::unique_ptr<btCollisionShape> Shape; // null when there is nothing to collide with
};

// The shape for `collider` at world scale `scale`; `onBody` turns meshes into hulls.
ShapeData BuildShape(const Collider& collider, bool onBody, const Vector3& scale);

// Follows new vertex positions of `mesh` by refitting the triangle tree in place. False when
// that is not possible (not a triangle tree, or the counts or triangles changed): rebuild.
bool RefitShape(ShapeData& data, const Mesh& mesh, const Vector3& scale);

} // namespace engine
