/*
 * Translates between key codes, their names and gamepad buttons. One table indexed by the enum's
 * value serves both directions: KeyName reads an entry directly, KeyFromName scans for it, and the
 * field codec loads designer data through that scan. The table's order therefore has to match the
 * enum's, entry for entry.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <string>

namespace engine {
namespace {

// Indexed by KeyCode; the texts are SDL's key names so content and scripts can use them.
constexpr std::array<std::string_view, KeyCodeCount> Names{
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Up", "Down", "Left", "Right",
    "Space", "Return", "Escape", "Tab", "Backspace", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
    "CapsLock",
    "Left Shift", "Right Shift", "Left Ctrl", "Right Ctrl", "Left Alt", "Right Alt",
    "Keypad 0", "Keypad 1", "Keypad 2", "Keypad 3", "Keypad 4", "Keypad 5", "Keypad 6", "Keypad 7", "Keypad 8",
    "Keypad 9",
    "Keypad +", "Keypad -", "Keypad *", "Keypad /", "Keypad .", "Keypad Enter",
    "-", "=", "[", "]", ";", "'", ",", ".", "/", "\\", "`",
    "Gamepad Button 0", "Gamepad Button 1", "Gamepad Button 2", "Gamepad Button 3", "Gamepad Button 4",
    "Gamepad Button 5", "Gamepad Button 6", "Gamepad Button 7", "Gamepad Button 8", "Gamepad Button 9",
    "Gamepad Button 10", "Gamepad Button 11", "Gamepad Button 12", "Gamepad Button 13", "Gamepad Button 14",
};

// Folds ASCII letters only, so matching does not depend on the locale.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

} // namespace

std::string_view KeyName(KeyCode key) {
    const int index = static_cast<int>(key);
    // A value outside the table, such as KeyCode::Count, reads as "None" instead of indexing past
    // the end.
    if (index < 0 || index >= KeyCodeCount) return "None";
    return Names[static_cast<std::size_t>(index)];
}

// The scan starts at entry 0, so "none" yields KeyCode::None, while an unknown or empty text
// yields nullopt.
std::optional<KeyCode> KeyFromName(std::string_view name) {
    for (int i = 0; i < KeyCodeCount; ++i) {
        if (SameIgnoringCase(Names[static_cast<std::size_t>(i)], name)) return static_cast<KeyCode>(i);
    }
    return std::nullopt;
}

// Works by distance from GamepadButton0: GamepadButton3 gives 3. Keyboard keys come earlier in the
// enum and give a negative index, which GamepadButtonAt has to turn into None.
GamepadButton GamepadButtonOf(KeyCode key) {
    return GamepadButtonAt(static_cast<int>(key) - static_cast<int>(KeyCode::GamepadButton0));
}

void FieldCodec<KeyCode>::Load(const Json& value, KeyCode& out, LoadContext& context) {
    if (!value.is_string()) {
        context.Error("expected a key name, got " + detail::KindOf(value));
        return;
    }
    const std::string name = value.get<std::string>();
    // On an error `out` keeps the value it had before the load.
    if (const std::optional<KeyCode> key = KeyFromName(name)) out = *key;
    else context.Error("unknown key '" + name + "'");
}

} // namespace engine
