#pragma once
// Keys by what they mean on the keyboard layout, named as SDL names them ("W", "Space",
// "Left Shift", "F2", "Keypad 8"), plus player 1's gamepad buttons ("Gamepad Button 3")
// so a designer's key field can name a gamepad button too.
//
//   KeyName(key)        the name; "None" for KeyCode::None.
//   KeyFromName(name)   the key with that name, ignoring case; nullopt for an unknown name.
//   GamepadButtonOf(key)  the gamepad button a key stands for; None for keyboard keys.
//
// Designer fields of type KeyCode are written by name: "PichUpKey": "Keypad 8".
#include <optional>
#include <string_view>

#include "engine/data/FieldCodec.h"
#include "engine/input/GamepadButton.h"

namespace engine {

enum class KeyCode : int {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Up, Down, Left, Right,
    Space, Return, Escape, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown, CapsLock,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadPlus, KeypadMinus, KeypadMultiply, KeypadDivide, KeypadPeriod, KeypadEnter,
    Minus, Equals, LeftBracket, RightBracket, Semicolon, Quote, Comma, Period, Slash, Backslash, BackQuote,
    // Player 1's gamepad buttons by index, in GamepadButton order (3 is Y).
    GamepadButton0, GamepadButton1, GamepadButton2, GamepadButton3, GamepadButton4, GamepadButton5,
    GamepadButton6, GamepadButton7, GamepadButton8, GamepadButton9, GamepadButton10, GamepadButton11,
    GamepadButton12, GamepadButton13, GamepadButton14,
    Count,
};

inline constexpr int KeyCodeCount = static_cast<int>(KeyCode::Count);

std::string_view KeyName(KeyCode key);
std::optional<KeyCode> KeyFromName(std::string_view name);

// The gamepad button a key stands for; None for keyboard keys.
GamepadButton GamepadButtonOf(KeyCode key);

// Keys in designer data: by name, with an error naming the unknown key.
template <>
struct FieldCodec<KeyCode> {
    static void Load(const Json& value, KeyCode& out, LoadContext& context);
    static Json Save(KeyCode value, SaveContext&) { return std::string(KeyName(value)); }
};

} // namespace engine
