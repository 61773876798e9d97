/*
 * Changes how a part looks when it dies and changes it back on restore, by swapping one entry of a
 * material list or by switching the whole renderer. Initialisation has to run first, since it
 * captures the list and the original glass that both paths rely on.
 */
#include "game/damage/GlassDO.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/core/CarController.h"
#include "game/fx/VehicleSFX.h"

namespace game {

void GlassDO::InitDamageObject() {
    // A repeated run after a break would record the broken glass as DefaultGlassMaterial, and a
    // restore would then put that back.
    if (IsInited) return;
    DamageableObject::InitDamageObject();
    if (ShardsParticles) ShardsParticles->GetObject().SetActive(false);
    Renderer = GetComponent<engine::Renderer>();
    if (CarController* car = GetComponentInParent<CarController>()) VehicleSFX = car->GetVehicleSFX();
    if (Renderer) {
        Materials = Renderer->GetMaterials();
        if (HasGlassSlot()) {
            DefaultGlassMaterial = Materials[static_cast<std::size_t>(GlassMaterialIndex)];
        } else {
            engine::Log::Error("[GlassDO] " + GetObject().Name + ": GlassMaterialIndex " +
                               std::to_string(GlassMaterialIndex) + " is not a slot of its renderer (" +
                               std::to_string(Materials.size()) + " materials)");
        }
    }
}

bool GlassDO::HasGlassSlot() const {
    // With 3 materials, 0 to 2 pass while -1 and 3 fail; an empty list fails every index.
    return GlassMaterialIndex >= 0 && static_cast<std::size_t>(GlassMaterialIndex) < Materials.size();
}

void GlassDO::SetGlassMaterial(engine::Material* material) {
    if (!Renderer || !HasGlassSlot()) return;
    Materials[static_cast<std::size_t>(GlassMaterialIndex)] = material;
    Renderer->SetMaterials(Materials);
}

void GlassDO::DoDeath() {
    DamageableObject::DoDeath();
    if (Renderer) {
        if (BrokenGlassMaterial) SetGlassMaterial(BrokenGlassMaterial.Get());
        else Renderer->SetEnabled(false);
    }
    if (ShardsParticles) {
        // The object has been inactive since initialisation, so it is activated before the
        // particles play.
        ShardsParticles->GetObject().SetActive(true);
        ShardsParticles->Play();
    }
    if (VehicleSFX) VehicleSFX->PlayGlassShards(SoundShardsType, GetTransform().Position());
}

void GlassDO::RestoreObject() {
    DamageableObject::RestoreObject();
    if (Renderer) {
        // Must test the same condition as DoDeath, or a disabled renderer would stay disabled.
        if (BrokenGlassMaterial) SetGlassMaterial(DefaultGlassMaterial.Get());
        else Renderer->SetEnabled(true);
    }
    if (ShardsParticles) ShardsParticles->GetObject().SetActive(false);
}

} // namespace game
