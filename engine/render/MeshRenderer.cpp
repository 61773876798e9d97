/*
 * Finds the mesh to draw through the sibling filter, keeps a world box for it and enters or leaves
 * the scene's render system as the component is enabled or disabled.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"

namespace engine {

Mesh* MeshRenderer::CurrentMesh() const {
    MeshFilter* filter = _Filter.Get();
    if (filter == nullptr) {
        filter = GetComponent<MeshFilter>();
        // Remembered so that later calls skip the component search; it is repeated once the
        // reference reads null.
        _Filter = filter;
    }
    return filter ? filter->CurrentMesh() : nullptr;
}

engine::Bounds MeshRenderer::Bounds() const {
    const Mesh* mesh = CurrentMesh();
    if (mesh == nullptr) return {};
    const engine::Bounds& local = mesh->Bounds();
    const std::uint64_t pose = GetTransform().PoseGeneration();
    // The local box is compared too, since RecalculateBounds() can change it under the same mesh
    // pointer and pose.
    if (mesh != _BoundsMesh || pose != _BoundsPose || local.Min != _BoundsLocal.Min || local.Max != _BoundsLocal.Max) {
        _BoundsMesh = mesh;
        _BoundsPose = pose;
        _BoundsLocal = local;
        _BoundsWorld = local.Transformed(GetTransform().LocalToWorldMatrix());
    }
    return _BoundsWorld;
}

void MeshRenderer::OnEnable() { GetObject().GetScene().Service<RenderSystem>().Add(*this); }

void MeshRenderer::OnDisable() {
    if (_System != nullptr) _System->Remove(*this);
}

} // namespace engine
