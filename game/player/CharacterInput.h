#pragma once
// What the player on foot asks for each frame: walking and looking input, and entering a car.
// It reads the input map's named axes, its enter key (keyboard or gamepad) and the named
// button EnterExitButton. On phones the on-screen controls feed it instead: the sticks below
// PfrentForUI (MoveStick, ViewStick) while they are pressed, or any control through
// SetMoveStick / ReleaseMoveStick (likewise for the view); while a look stick is held or any
// finger is down, the stick's value times MobileViewMultiplier gives ViewInput (a finger
// elsewhere thus does not look around). The enter button raises OnEntrerInCar at once
// (EntrerInCarBtn, or PressEnterInCar for a control of another kind).
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/Button.h"
#include "game/player/MobileStickUI.h"

namespace game {

class CharacterInput : public engine::Component {
public:
    std::string HorizontalMoveAxis = "Horizontal";
    std::string VerticalMoveAxis = "Vertical";
    std::string HorizontalViewAxis = "Mouse X";
    std::string VerticalViewAxis = "Mouse Y";
    engine::KeyCode EnterExitKeyboardKey = engine::KeyCode::F;
    engine::KeyCode EnterExitGamepadKey = engine::KeyCode::GamepadButton3;
    std::string EnterExitButton = "EnterExit"; // named button of the input map; none when empty
    engine::Ref<engine::SceneObject> PfrentForUI; // parent of the on-screen sticks, shown on phones only
    engine::Ref<MobileStickUI> MoveStick, ViewStick; // on-screen sticks, read while pressed
    float MobileViewMultiplier = 10;              // view-stick value to look input (degrees a frame at full tilt)
    engine::Ref<engine::Button> EntrerInCarBtn;   // on-screen enter button

    engine::Event<> OnEntrerInCar; // the player asks to enter a car
    engine::Vector2 MoveInput{0.f}; // this frame's walking input, -1..1 each (x right, y forward)
    engine::Vector2 ViewInput{0.f}; // this frame's looking input, degrees (x yaw right, y pitch up)

    // ---- the feed of on-screen controls
    void SetMoveStick(engine::Vector2 value) { _MoveStick = value; }
    void ReleaseMoveStick() { _MoveStick.reset(); }
    void SetViewStick(engine::Vector2 value) { _ViewStick = value; }
    void ReleaseViewStick() { _ViewStick.reset(); }
    void PressEnterInCar() { SafeInvoke(OnEntrerInCar); }

    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("HorizontalMoveAxis", &CharacterInput::HorizontalMoveAxis);
        type.Field("VerticalMoveAxis", &CharacterInput::VerticalMoveAxis);
        type.Field("HorizontalViewAxis", &CharacterInput::HorizontalViewAxis);
        type.Field("VerticalViewAxis", &CharacterInput::VerticalViewAxis);
        type.Field("EnterExitKeyboardKey", &CharacterInput::EnterExitKeyboardKey);
        type.Field("EnterExitGamepadKey", &CharacterInput::EnterExitGamepadKey);
        type.Field("EnterExitButton", &CharacterInput::EnterExitButton);
        type.Field("PfrentForUI", &CharacterInput::PfrentForUI);
        type.Field("MoveStick", &CharacterInput::MoveStick);
        type.Field("ViewStick", &CharacterInput::ViewStick);
        type.Field("MobileViewMultiplier", &CharacterInput::MobileViewMultiplier);
        type.Field("EntrerInCarBtn", &CharacterInput::EntrerInCarBtn);
        type.Method("PressEnterInCar", &CharacterInput::PressEnterInCar);
    }

private:
    std::optional<engine::Vector2> _MoveStick; // held on-screen stick values
    std::optional<engine::Vector2> _ViewStick;
};

} // namespace game
