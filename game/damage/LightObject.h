#pragma once
// A lamp of a vehicle (headlight, brake light, turn signal, reversing light): a glass part
// that breaks like a window and can also be switched on and off. Switching changes the
// lamp glass's look, an optional light source (its object is activated and deactivated)
// and an optional animator ("LightIsOn"; breaking sets "IsBroken").
//
// The look changes in one of two ways:
//   material swap (IsSoftSwitch false): the glass slot shows OnLightMaterial when on and the
//     glass material of initialisation when off;
//   fade (IsSoftSwitch true): TryInitSoftSwitch puts OnLightMaterial into the glass slot
//     for good, and switching fades the "_EmissionColor" override of the renderer's property
//     block (in over 1 / OnSwitchSpeed s, out over 1 / OffSwitchSpeed s). Nothing fades
//     before TryInitSoftSwitch has run.
//
// Switched (LightIsOn) and broken (IsDead) are independent: a broken lamp refuses to switch
// on, still switches (and fades) off, and gives no light: its light source is off and a
// fading lamp's emission override is taken off the broken glass. A restore brings the
// light source, the glass slot and the emission back in line with LightIsOn.
// Missing renderer, light source, animator, animator parameter or lit material are each
// skipped on their own, without a log line: a lamp that has nothing to fade or swap still
// switches its light source.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/render/Animator.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "game/damage/CarLightType.h"
#include "game/damage/GlassDO.h"

namespace game {

class LightObject : public GlassDO {
public:
    // ---- designer fields
    game::CarLightType CarLightType = game::CarLightType::Main; // group the car's lighting switches it with
    engine::Ref<engine::Light> LightGO;                         // switched with the lamp; optional
    engine::Ref<engine::Material> OnLightMaterial;              // lit glass
    bool IsSoftSwitch = false;  // fade the emission colour instead of swapping materials
    float OnSwitchSpeed = 10;   // fade progress per second switching on; <= 0 switches at once
    float OffSwitchSpeed = 2;   // fade progress per second switching off; <= 0 switches at once
    float Intensity = 2;        // emission of a lit fading lamp, HDR
    bool EnableOnStart = false; // the state taken at start, without a fade
    engine::Color EmissionTint{1, 1, 1, 1}; // multiplies the faded emission's colour: an amber lamp glows amber

    // ---- run-time state
    engine::MaterialPropertyBlock MaterialBlock;        // carries the emission colour of a fading lamp
    engine::Ref<engine::Material> MaterialForSoftSwitch; // the lit material in place for fading (TryInitSoftSwitch)
    engine::Ref<engine::Animator> LightsAnimator;       // on the lamp's own object, or null
    int EmissionColorPropertyID = 0;                    // id of "_EmissionColor"
    int AnimatorLightIsOnID = 0;                        // id of the animator parameter "LightIsOn"
    engine::RoutineHandle SoftSwitchCoroutine;          // the fade that runs, if any

    bool LightIsOn() const { return _LightIsOn; }
    // Stores the switch state only; Switch applies one.
    void SetLightIsOn(bool value) { _LightIsOn = value; }

    // The glass initialisation, then the animator, the property and parameter ids and an
    // empty property block. Does nothing once inited.
    void InitDamageObject() override;
    // Applies EnableOnStart without a fade.
    void OnStart() override;

    // Prepares a fading lamp (initialising it first when needed): with a renderer, the lit
    // material goes into the glass slot and becomes MaterialForSoftSwitch. Nothing for a
    // material-swap lamp. The car's lighting calls it at its start for every lamp.
    void TryInitSoftSwitch();
    // Switches the lamp to `value` (a broken lamp only switches off); the same state does
    // nothing. A fading lamp stops the fade that runs and fades from the fixed start colour
    // of the new direction, or jumps to its end colour with `forceSwitch` (or while its
    // object is inactive, where no routine can run).
    void Switch(bool value, bool forceSwitch);
    // Toggles, at once: Switch(!LightIsOn(), true).
    void Switch();
    // The fade of the emission colour to `value`'s end colour: on from (0, 0, 0, Intensity)
    // to (Intensity, Intensity, Intensity, Intensity), off from (1, 1, 1, 1) to (0, 0, 0, 1),
    // one step a frame, its red, green and blue times EmissionTint; the light source goes off at the start of a fade out and on at the
    // end of a fade in. With `forceSwitch` it ends without waiting.
    engine::Routine SoftSwitch(bool value, bool forceSwitch);
    // Material swap: the glass slot shows OnLightMaterial (when on and set) or the glass
    // material of initialisation, and the light source follows LightIsOn.
    void HardSwitch();

    // The glass death, then the animator's "IsBroken" set and the light source off;
    // LightIsOn keeps its value.
    void DoDeath() override;
    // The glass restore, then "IsBroken" cleared and the lamp's look and light source back in
    // line with LightIsOn.
    void RestoreObject() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        GlassDO::Reflect(type);
        type.Field("CarLightType", &LightObject::CarLightType);
        type.Field("LightGO", &LightObject::LightGO);
        type.Field("OnLightMaterial", &LightObject::OnLightMaterial);
        type.Field("IsSoftSwitch", &LightObject::IsSoftSwitch);
        type.Field("OnSwitchSpeed", &LightObject::OnSwitchSpeed);
        type.Field("OffSwitchSpeed", &LightObject::OffSwitchSpeed);
        type.Field("Intensity", &LightObject::Intensity);
        type.Field("EnableOnStart", &LightObject::EnableOnStart);
        type.Field("EmissionTint", &LightObject::EmissionTint);
    }

private:
    // The end of a fade: the light source on (switching on a live lamp) and the end colour.
    void FinishSoftSwitch(bool value);
    void SetEmission(const engine::Color& color);
    // The block onto the renderer, unless the lamp is broken (broken glass gives no light).
    void ApplyMaterialBlock();
    void SetLightSourceActive(bool active);
    void SetAnimatorBool(int id, bool value);

    bool _LightIsOn = false;
};

} // namespace game
