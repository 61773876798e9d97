#include "game/damage/LightObject.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/ShaderProperty.h"

namespace game {

namespace {
const int IsBrokenID = engine::Animator::StringToHash("IsBroken");
}

void LightObject::InitDamageObject() {
    // A second initialisation would empty the block that holds the emission colour.
    if (IsInited) return;
    GlassDO::InitDamageObject();
    LightsAnimator = GetComponent<engine::Animator>();
    EmissionColorPropertyID = engine::ShaderProperty::ToId("_EmissionColor");
    AnimatorLightIsOnID = engine::Animator::StringToHash("LightIsOn");
    MaterialBlock = engine::MaterialPropertyBlock();
}

void LightObject::OnStart() {
    // The opposite state first, so that the start state is always applied.
    _LightIsOn = !EnableOnStart;
    Switch(EnableOnStart, true);
}

void LightObject::TryInitSoftSwitch() {
    if (!IsSoftSwitch) return;
    if (!IsInited) InitDamageObject();
    if (!Renderer) return;
    MaterialForSoftSwitch = OnLightMaterial;
    if (MaterialForSoftSwitch) SetGlassMaterial(MaterialForSoftSwitch.Get());
}

void LightObject::Switch(bool value, bool forceSwitch) {
    value = value && !IsDead();
    if (value == _LightIsOn) return;
    _LightIsOn = value;

    if (IsSoftSwitch) {
        StopRoutine(SoftSwitchCoroutine);
        SoftSwitchCoroutine = {};
        if (Renderer && MaterialForSoftSwitch) {
            if (GetObject().ActiveInHierarchy()) {
                SoftSwitchCoroutine = StartRoutine(SoftSwitch(_LightIsOn, forceSwitch));
            } else {
                // No routine runs on an inactive object: the end state at once.
                if (!_LightIsOn) SetLightSourceActive(false);
                FinishSoftSwitch(_LightIsOn);
            }
        } else {
            // Nothing to fade; the light source still follows the switch.
            SetLightSourceActive(_LightIsOn && !IsDead());
        }
    } else if (!IsDead()) {
        HardSwitch();
    }
    if (!IsDead()) SetAnimatorBool(AnimatorLightIsOnID, _LightIsOn);
}

void LightObject::Switch() { Switch(!_LightIsOn, true); }

engine::Routine LightObject::SoftSwitch(bool value, bool forceSwitch) {
    const engine::Color start = value ? engine::Color{0, 0, 0, Intensity} : engine::Color{1, 1, 1, 1};
    const engine::Color target = value ? engine::Color{Intensity, Intensity, Intensity, Intensity}
                                       : engine::Color{0, 0, 0, 1};
    const float speed = value ? OnSwitchSpeed : OffSwitchSpeed;
    float progress = 0;
    if (!value) SetLightSourceActive(false);
    // Written so that a zero, negative or NaN speed switches at once instead of never.
    if (!forceSwitch && speed > 0) {
        while (progress < 1) {
            SetEmission(engine::Color::Lerp(start, target, progress));
            progress += speed * engine::Time::DeltaTime();
            co_await engine::WaitFrame{};
        }
    }
    FinishSoftSwitch(value);
    SoftSwitchCoroutine = {};
}

void LightObject::FinishSoftSwitch(bool value) {
    // A lamp that broke during its fade in stays dark until it is restored.
    if (value && !IsDead()) SetLightSourceActive(true);
    SetEmission(value ? engine::Color{Intensity, Intensity, Intensity, Intensity} : engine::Color{0, 0, 0, 1});
}

void LightObject::HardSwitch() {
    engine::Material* material = _LightIsOn ? OnLightMaterial.Get() : DefaultGlassMaterial.Get();
    if (material != nullptr) SetGlassMaterial(material);
    SetLightSourceActive(_LightIsOn);
}

void LightObject::DoDeath() {
    GlassDO::DoDeath();
    SetAnimatorBool(IsBrokenID, true);
    SetLightSourceActive(false);
    // The block overrides every slot, so the broken glass would glow with the lamp's emission.
    if (IsSoftSwitch && Renderer) Renderer->SetPropertyBlock(engine::MaterialPropertyBlock());
}

void LightObject::RestoreObject() {
    GlassDO::RestoreObject();
    SetAnimatorBool(IsBrokenID, false);
    // A switch made while broken did not reach the animator.
    SetAnimatorBool(AnimatorLightIsOnID, _LightIsOn);
    if (IsSoftSwitch) {
        // The glass restore put back the unlit glass, but a fading lamp is driven by its
        // emission over the lit material.
        if (MaterialForSoftSwitch) SetGlassMaterial(MaterialForSoftSwitch.Get());
        ApplyMaterialBlock();
        SetLightSourceActive(_LightIsOn && !SoftSwitchCoroutine.IsRunning());
    } else {
        // The glass restore put back the unlit glass; a lit lamp must show its lit glass again.
        HardSwitch();
    }
}

void LightObject::SetEmission(const engine::Color& color) {
    MaterialBlock.SetColor(EmissionColorPropertyID, engine::Color{color.r * EmissionTint.r, color.g * EmissionTint.g,
                                                                  color.b * EmissionTint.b, color.a});
    ApplyMaterialBlock();
}

void LightObject::ApplyMaterialBlock() {
    if (Renderer && !IsDead()) Renderer->SetPropertyBlock(MaterialBlock);
}

void LightObject::SetLightSourceActive(bool active) {
    if (LightGO) LightGO->GetObject().SetActive(active);
}

void LightObject::SetAnimatorBool(int id, bool value) {
    // An animator that only reacts to one of the lamp's states lacks the other parameter.
    if (LightsAnimator && LightsAnimator->HasParameter(id)) LightsAnimator->SetBool(id, value);
}

} // namespace game
