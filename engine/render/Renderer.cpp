/*
 * Gives a renderer its own copies of materials on demand. Both getters clone what a slot shows,
 * keep the clone in _OwnMaterials and point the slot at it; the ownership test stops a clone from
 * being cloned again.
 */
#include "engine/render/Renderer.h"

#include "engine/render/RenderSystem.h"

namespace engine {

Material* Renderer::SharedMaterial() const { return SharedMaterials.empty() ? nullptr : SharedMaterials[0].Get(); }

bool Renderer::OwnsMaterial(const Material* material) const {
    if (material == nullptr) return false;
    for (const auto& own : _OwnMaterials) {
        if (own.get() == material) return true;
    }
    return false;
}

std::vector<Ref<Material>> Renderer::GetMaterials() {
    // Two slots showing the same asset get two separate clones, since the second still holds the
    // asset when its turn comes.
    for (Ref<Material>& slot : SharedMaterials) {
        Material* current = slot.Get();
        if (current == nullptr || OwnsMaterial(current)) continue;
        _OwnMaterials.push_back(current->Clone());
        slot = Ref<Material>(_OwnMaterials.back().get());
    }
    return SharedMaterials;
}

Material* Renderer::GetMaterial() {
    if (SharedMaterial() == nullptr) return nullptr;
    Material* current = SharedMaterials[0].Get();
    if (!OwnsMaterial(current)) {
        _OwnMaterials.push_back(current->Clone());
        SharedMaterials[0] = Ref<Material>(_OwnMaterials.back().get());
    }
    return SharedMaterials[0].Get();
}

bool Renderer::IsVisible() const {
    // Frame 0 is excluded because _VisibleFrame also starts at 0 and would match before any camera
    // had seen the renderer.
    return _System != nullptr && IsActiveAndEnabled() && _System->FrameNumber() != 0 &&
           _VisibleFrame == _System->FrameNumber();
}

} // namespace engine
