#pragma once
// What the player on foot asks for each frame: walking and looking input, and entering a car.
// The on-screen sticks and the enter button of phones come with the mobile controls; until
// then the walker reads the keyboard, mouse and gamepad only.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/input/KeyCode.h"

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
    float MobileViewMultiplier = 10;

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
        type.Field("MobileViewMultiplier", &CharacterInput::MobileViewMultiplier);
    }
};

} // namespace game
