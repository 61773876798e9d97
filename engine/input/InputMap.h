#pragma once
// The named axes and buttons the game reads, from the content file "input.json":
//
//   { "Axes": {
//       "Horizontal": { "PositiveKey": "D", "NegativeKey": "A", "AltPositiveKey": "Right",
//                       "AltNegativeKey": "Left", "GamepadAxis": "Left X", "DeadZone": 0.15,
//                       "Gravity": 3, "Sensitivity": 3, "Snap": true },
//       "Mouse X":    { "MouseAxis": "Mouse X", "Sensitivity": 0.1 } },
//     "Buttons": {
//       "HandBrake":  { "Keys": ["Space"], "GamepadButtons": ["A"] } } }
//
// Keys by name as in KeyCode.h, gamepad buttons and axes as in GamepadButton.h and
// GamepadAxis.h. Gamepad bindings read player 1's pad (the earliest connected one).
// Bad content never stops the load: each bad value gives one error line naming the file and
// the JSON path and is skipped (the field keeps its default, a bad list item is dropped);
// an entry that is not an object is skipped whole.
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/FieldCodec.h"
#include "engine/data/LoadContext.h"
#include "engine/input/GamepadAxis.h"
#include "engine/input/GamepadButton.h"
#include "engine/input/KeyCode.h"

namespace engine {

enum class MouseAxis : int {
    None = 0,
    X = 1,     // pixels moved right this frame
    Y = 2,     // pixels moved up this frame
    Wheel = 3, // wheel steps this frame, away from the user positive
};

// Names as content files write them.
template <>
inline const EnumTable<MouseAxis> EnumNames<MouseAxis>{
    {MouseAxis::None, "None"},
    {MouseAxis::X, "Mouse X"},
    {MouseAxis::Y, "Mouse Y"},
    {MouseAxis::Wheel, "Mouse Wheel"},
};

// One named axis. Each frame it reads the largest in magnitude of three sources:
//  - keys and gamepad buttons: +1 while a positive one is held, -1 for a negative one, 0 for
//    none or both; smoothed: the value moves toward that target at Sensitivity units per
//    second, and back toward 0 at Gravity units per second ("inf" jumps at once);
//  - the gamepad axis, with the dead zone cut off and the rest rescaled to reach 1;
//  - the mouse axis: this frame's movement times Sensitivity. Mouse axes are deltas and are
//    not limited to -1..1; the other sources are.
// The raw reading is the same without the smoothing.
struct AxisConfig {
    std::string Name; // the key of its entry in the file
    KeyCode PositiveKey = KeyCode::None;
    KeyCode NegativeKey = KeyCode::None;
    KeyCode AltPositiveKey = KeyCode::None;
    KeyCode AltNegativeKey = KeyCode::None;
    GamepadButton PositiveGamepadButton = GamepadButton::None;
    GamepadButton NegativeGamepadButton = GamepadButton::None;
    engine::GamepadAxis GamepadAxis = engine::GamepadAxis::None;
    bool Invert = false;              // flips the gamepad axis
    engine::MouseAxis MouseAxis = engine::MouseAxis::None;
    float Gravity = 3;                // units/s back toward 0 with no key held; 0 or more
    float Sensitivity = 3;            // units/s toward the held direction; per pixel for the mouse; 0 or more
    float DeadZone = 0.15f;           // gamepad readings below this magnitude count as 0; 0..1 (1 excluded)
    bool Snap = false;                // pressing the opposite direction starts from 0

    template <class Builder> static void Reflect(Builder& type) {
        type.Field("PositiveKey", &AxisConfig::PositiveKey);
        type.Field("NegativeKey", &AxisConfig::NegativeKey);
        type.Field("AltPositiveKey", &AxisConfig::AltPositiveKey);
        type.Field("AltNegativeKey", &AxisConfig::AltNegativeKey);
        type.Field("PositiveGamepadButton", &AxisConfig::PositiveGamepadButton);
        type.Field("NegativeGamepadButton", &AxisConfig::NegativeGamepadButton);
        type.Field("GamepadAxis", &AxisConfig::GamepadAxis);
        type.Field("Invert", &AxisConfig::Invert);
        type.Field("MouseAxis", &AxisConfig::MouseAxis);
        type.Field("Gravity", &AxisConfig::Gravity);
        type.Field("Sensitivity", &AxisConfig::Sensitivity);
        type.Field("DeadZone", &AxisConfig::DeadZone);
        type.Field("Snap", &AxisConfig::Snap);
    }
};

// One named button: held while any of its keys or gamepad buttons is held.
struct ButtonConfig {
    std::string Name; // the key of its entry in the file
    std::vector<KeyCode> Keys;
    std::vector<GamepadButton> GamepadButtons;

    template <class Builder> static void Reflect(Builder& type) {
        type.Field("Keys", &ButtonConfig::Keys);
        type.Field("GamepadButtons", &ButtonConfig::GamepadButtons);
    }
};

class InputMap {
public:
    std::vector<AxisConfig> Axes;     // in name order
    std::vector<ButtonConfig> Buttons; // in name order

    // Reads a content file (default "input", the game's input.json). A missing or unreadable
    // file gives an empty map and the one error line of Resources::ReadJson.
    static InputMap Load(std::string_view contentPath = "input");
    // Reads a parsed document; errors go through `context`, which names the file.
    static InputMap FromJson(const Json& document, LoadContext& context);

    // Index into Axes / Buttons, or -1.
    int FindAxis(std::string_view name) const;
    int FindButton(std::string_view name) const;
};

} // namespace engine
