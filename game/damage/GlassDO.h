#pragma once
// A window of a vehicle: a part whose death is seen and heard. At death it shows its
// broken-glass material in the glass slot of its renderer (or, without one, hides the
// renderer), plays its shard particles and asks the car's sounds for breaking glass; a
// restore undoes all of it. The lamps (LightObject) derive from it.
//
// Assumes: the renderer is on the part's own object; ShardsParticles sits on a child (its
// object is kept inactive while the window is whole). A GlassMaterialIndex outside the
// renderer's material list gives one error line at initialisation, and the slot is then
// left alone (a window without a broken-glass material still hides and shows).
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/damage/DamageableObject.h"
#include "game/fx/GlassShardsType.h"

namespace game {

class VehicleSFX;

class GlassDO : public DamageableObject {
public:
    // ---- designer fields
    engine::Ref<engine::Material> BrokenGlassMaterial;   // the glass slot once broken; none: hide the renderer
    engine::Ref<engine::ParticleSystem> ShardsParticles; // shown and played at death; optional
    int GlassMaterialIndex = 0;                          // slot of the glass in the renderer's materials
    game::GlassShardsType SoundShardsType = game::GlassShardsType::None; // which breaking-glass sound

    // ---- taken at initialisation
    engine::Ref<engine::Renderer> Renderer;               // on the part's own object, or null
    std::vector<engine::Ref<engine::Material>> Materials; // the renderer's own copies, written back on break, restore
    engine::Ref<engine::Material> DefaultGlassMaterial;   // the glass slot's material at initialisation
    engine::Ref<game::VehicleSFX> VehicleSFX;             // sounds of the nearest car above (or on) the part, or null

    // The base initialisation, then: the shard particles' object deactivated, the renderer,
    // the car's sounds and the renderer's material list looked up. Does nothing once inited.
    void InitDamageObject() override;
    // The broken-glass material into the glass slot (or the renderer disabled), the shard
    // particles shown and played, the shard sound asked for at the part's world position.
    void DoDeath() override;
    // The base restore (health), then the glass material back into its slot (or the renderer
    // enabled) and the shard particles' object deactivated.
    void RestoreObject() override;

    // Whether GlassMaterialIndex names an entry of Materials.
    bool HasGlassSlot() const;

    template <class Builder>
    static void Reflect(Builder& type) {
        DamageableObject::Reflect(type);
        type.Field("BrokenGlassMaterial", &GlassDO::BrokenGlassMaterial);
        type.Field("ShardsParticles", &GlassDO::ShardsParticles);
        type.Field("GlassMaterialIndex", &GlassDO::GlassMaterialIndex);
        type.Field("SoundShardsType", &GlassDO::SoundShardsType);
    }

protected:
    // Puts `material` into the glass slot and hands the list back to the renderer; nothing
    // without a renderer or a glass slot.
    void SetGlassMaterial(engine::Material* material);
};

} // namespace game
