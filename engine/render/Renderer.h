#pragma once
// Base of everything the renderer draws with materials (meshes, trails). The material list,
// per-renderer property block, world bounds and the visibility answer live here.
//
// Material slots: SharedMaterials holds what the slots show, usually the assets. GetMaterials()
// first turns every slot that does not yet hold this renderer's own copy into one (a clone of
// what was there), then returns the list; SetMaterials() puts any materials into the slots
// (assets or copies), which is how a lamp swaps its glass for the lit one. Copies live as long
// as the renderer.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace engine {

class RenderSystem;

class Renderer : public Component {
public:
    // The slots (JSON "Materials": content paths of material assets).
    std::vector<Ref<Material>> SharedMaterials;

    // Slot 0 as it is, or null.
    Material* SharedMaterial() const;
    // The slots, each one this renderer's own copy (made now for slots that are not yet).
    std::vector<Ref<Material>> GetMaterials();
    // Slot 0's own copy (made now if needed), or null when there is no slot 0 material.
    Material* GetMaterial();
    // Replaces the slots.
    void SetMaterials(std::vector<Ref<Material>> materials) { SharedMaterials = std::move(materials); }
    // True for a copy made by this renderer's GetMaterials().
    bool OwnsMaterial(const Material* material) const;

    // Overrides applied to every slot when drawing; an empty block removes the overrides.
    void SetPropertyBlock(const MaterialPropertyBlock& block) { _Block = block; }
    // Copies the renderer's block into `out` (empty when none was set).
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = _Block; }
    bool HasPropertyBlock() const { return !_Block.IsEmpty(); }
    // For the renderer: the block, or null when empty.
    const MaterialPropertyBlock* PropertyBlock() const { return _Block.IsEmpty() ? nullptr : &_Block; }

    // World-space box around what is drawn; empty when there is nothing to draw.
    virtual engine::Bounds Bounds() const = 0;
    // Drawn by at least one camera in the last rendered frame (frustum test), and still
    // enabled on an active object.
    bool IsVisible() const;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Materials", &Renderer::SharedMaterials);
    }

protected:
    friend class RenderSystem;
    RenderSystem* _System = nullptr; // set while registered
    std::uint64_t _VisibleFrame = 0; // the system's frame number when last seen
    int _SystemSlot = -1;            // index in the system's list

private:
    std::vector<std::unique_ptr<Material>> _OwnMaterials;
    MaterialPropertyBlock _Block;
};

} // namespace engine
