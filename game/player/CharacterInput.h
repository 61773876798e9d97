#pragma once
// What the player on foot asks for each frame: walking and looking input, and entering a car.
// Keys, mouse and gamepad through the named axes; on phones the on-screen sticks and enter
// button below PfrentForUI (shown on phones only): while the move stick is dragged it gives
// MoveInput; while the look stick is dragged or any finger is down, the look stick's value
// times MobileViewMultiplier gives ViewInput (a finger elsewhere thus does not look around).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/input/KeyCode.h"
#include "game/player/ButtonCustom.h"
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
    engine::Ref<engine::SceneObject> PfrentForUI; // parent of the on-screen sticks, shown on phones only
    engine::Ref<MobileStickUI> MoveStick, ViewStick;
    float MobileViewMultiplier = 10; // look input per unit of the look stick
    engine::Ref<ButtonCustom> EntrerInCarBtn;

    engine::Event<> OnEntrerInCar;
    engine::Vector2 MoveInput{0.f};
    engine::Vector2 ViewInput{0.f};

    void OnStart() override;
    void OnUpdate() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("HorizontalMoveAxis", &CharacterInput::HorizontalMoveAxis);
        type.Field("VerticalMoveAxis", &CharacterInput::VerticalMoveAxis);
        type.Field("HorizontalViewAxis", &CharacterInput::HorizontalViewAxis);
        type.Field("VerticalViewAxis", &CharacterInput::VerticalViewAxis);
        type.Field("EnterExitKeyboardKey", &CharacterInput::EnterExitKeyboardKey);
        type.Field("EnterExitGamepadKey", &CharacterInput::EnterExitGamepadKey);
        type.Field("PfrentForUI", &CharacterInput::PfrentForUI);
        type.Field("MoveStick", &CharacterInput::MoveStick);
        type.Field("ViewStick", &CharacterInput::ViewStick);
        type.Field("MobileViewMultiplier", &CharacterInput::MobileViewMultiplier);
        type.Field("EntrerInCarBtn", &CharacterInput::EntrerInCarBtn);
    }
};

} // namespace game
