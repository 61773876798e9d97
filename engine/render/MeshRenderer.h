#pragma once
// Draws the mesh of its object's MeshFilter (the filter's own copy once the game has asked
// for one) with one material per sub-mesh. With no material at all it draws in the
// renderer's default grey so that a forgotten material shows rather than hides.
#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
public:
    bool CastShadows = true; // drawn into the sun's shadow map
    bool ReceiveShadows = true;

    // The mesh drawn: the sibling MeshFilter's current mesh, or null.
    Mesh* CurrentMesh() const;
    // The mesh's bounds moved into the world by the object's pose; cached until the pose or
    // the mesh's bounds change. A deformed mesh keeps its old box (and culling uses it) until
    // RecalculateBounds() is called on it.
    engine::Bounds Bounds() const override;

    void OnEnable() override;
    void OnDisable() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        Renderer::Reflect(type);
        type.Field("CastShadows", &MeshRenderer::CastShadows);
        type.Field("ReceiveShadows", &MeshRenderer::ReceiveShadows);
    }

private:
    mutable Ref<MeshFilter> _Filter;
    mutable const Mesh* _BoundsMesh = nullptr;
    mutable std::uint64_t _BoundsPose = 0;
    mutable engine::Bounds _BoundsLocal;
    mutable engine::Bounds _BoundsWorld;
};

} // namespace engine
