#pragma once
// A collider shaped by a Mesh (vertices in the object's local space, world scale applied).
//
// Static and not Convex: the triangles themselves (a triangle tree). When the mesh's vertices
// change (Mesh::Version moves on) with the same vertex and triangle counts, the tree is
// refitted before the next step instead of rebuilt; other changes rebuild it.
// Convex, or attached to a rigid body (dynamic or kinematic): the convex hull of the
// vertices, rebuilt whenever they change.
// Assigning a mesh always rebuilds the shape, even when it is the mesh already assigned.
//
// Limitations: triangles are two-sided for contacts and rays; a hull's mass share and
// inertia are those of its bounding box.
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshCollider : public Collider {
public:
    ShapeKind Kind() const override { return ShapeKind::Mesh; }

    // The mesh the shape follows; may be null (no shape). When it is null as the collider
    // enters the world, the mesh of the object's MeshFilter is taken.
    Mesh* SharedMesh() const { return _SharedMesh.Get(); }
    void SetSharedMesh(Mesh* mesh);

    bool Convex() const { return _Convex; }
    void SetConvex(bool convex);

    void OnEnable() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        Collider::Reflect(type);
        type.Field("SharedMesh", &MeshCollider::_SharedMesh);
        type.Field("Convex", &MeshCollider::_Convex);
    }

private:
    Ref<Mesh> _SharedMesh;
    bool _Convex = false;
};

} // namespace engine
