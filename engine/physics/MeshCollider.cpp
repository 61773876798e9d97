/*
 * Stores which mesh shapes the collider and reports changes through ShapeChanged.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/SceneObject.h"
#include "engine/render/MeshFilter.h"

namespace engine {

void MeshCollider::SetSharedMesh(Mesh* mesh) {
    _SharedMesh = mesh;
    ShapeChanged();
}

void MeshCollider::SetConvex(bool convex) {
    if (_Convex == convex) return;
    _Convex = convex;
    ShapeChanged();
}

void MeshCollider::OnEnable() {
    // The fallback mesh is stored before the base class enables the collider, so it is already in
    // place then.
    if (_SharedMesh.Get() == nullptr) {
        if (const MeshFilter* filter = GetComponent<MeshFilter>()) _SharedMesh = filter->CurrentMesh();
    }
    Collider::OnEnable();
}

} // namespace engine
