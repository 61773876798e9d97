/*
 * Answers the game's input queries by forwarding each call to the one InputState, so no data is
 * kept here and the answers are only as fresh as that state. Keys, named axes and named buttons
 * pass straight through. Mouse buttons are first turned into an index, and gamepad queries first
 * go through a player lookup that may find no pad. Index checks sit at this layer, so a wrong
 * touch or player number gives a neutral answer instead of reading out of bounds.
 */
#include "engine/input/Input.h"

#include "engine/input/InputState.h"

namespace engine {
namespace {

InputState& State() { return InputState::Get(); }

// The enumerator's value is the index itself, with no shift. Gamepad buttons differ: their None
// takes 0, so their positions are the value minus one.
std::size_t MouseIndex(MouseButton button) { return static_cast<std::size_t>(static_cast<int>(button)); }

// Null when no pad has that player number: with one pad, 0 finds it while 1 and -1 give null. The
// pointer refers into the state's pad list, so use it within the call and do not keep it.
const Gamepad* Player(int player) {
    const auto& pads = State().Gamepads();
    if (player < 0 || static_cast<std::size_t>(player) >= pads.size()) return nullptr;
    return &pads[static_cast<std::size_t>(player)];
}

} // namespace

bool Input::GetKey(KeyCode key) { return State().KeyHeld(key); }
bool Input::GetKeyDown(KeyCode key) { return State().KeyDown(key); }
bool Input::GetKeyUp(KeyCode key) { return State().KeyUp(key); }
bool Input::ClaimKeyDown(KeyCode key) { return State().ClaimKeyDown(key); }
bool Input::IsKeyDownClaimed(KeyCode key) { return State().KeyDownClaimed(key); }

float Input::GetAxis(std::string_view name) { return State().Axis(name); }
float Input::GetAxisRaw(std::string_view name) { return State().AxisRaw(name); }
bool Input::GetButton(std::string_view name) { return State().ButtonHeld(name); }
bool Input::GetButtonDown(std::string_view name) { return State().ButtonDown(name); }
bool Input::GetButtonUp(std::string_view name) { return State().ButtonUp(name); }

Vector2 Input::MousePosition() { return State().MousePosition(); }
Vector2 Input::MouseDelta() { return State().MouseDelta(); }
Vector2 Input::MouseScrollDelta() { return State().MouseScroll(); }
bool Input::GetMouseButton(MouseButton button) { return State().MouseButtons().Held(MouseIndex(button)); }
bool Input::GetMouseButtonDown(MouseButton button) { return State().MouseButtons().Down(MouseIndex(button)); }
bool Input::GetMouseButtonUp(MouseButton button) { return State().MouseButtons().Up(MouseIndex(button)); }

int Input::TouchCount() { return static_cast<int>(State().FrameTouches().size()); }

Touch Input::GetTouch(int index) {
    const auto& touches = State().FrameTouches();
    if (index < 0 || static_cast<std::size_t>(index) >= touches.size()) return Touch{};
    return touches[static_cast<std::size_t>(index)];
}

// Hands out a reference, not a copy: a caller that needs these touches after the next refresh must
// copy them.
const std::vector<Touch>& Input::Touches() { return State().FrameTouches(); }

Vector3 Input::Acceleration() { return State().HasAccelerometer() ? State().Acceleration() : Vector3{0, 0, 0}; }
bool Input::HasAccelerometer() { return State().HasAccelerometer(); }

int Input::GamepadCount() { return static_cast<int>(State().Gamepads().size()); }

bool Input::GetGamepadButton(GamepadButton button, int player) {
    const Gamepad* pad = Player(player);
    // The null test must come first, since the later operands dereference the pad.
    return pad != nullptr && button != GamepadButton::None && pad->Held(button);
}

bool Input::GetGamepadButtonDown(GamepadButton button, int player) {
    const Gamepad* pad = Player(player);
    return pad != nullptr && button != GamepadButton::None && pad->Down(button);
}

bool Input::GetGamepadButtonUp(GamepadButton button, int player) {
    const Gamepad* pad = Player(player);
    return pad != nullptr && button != GamepadButton::None && pad->Up(button);
}

float Input::GetGamepadAxis(GamepadAxis axis, int player) {
    const Gamepad* pad = Player(player);
    // GamepadAxis::None needs no test here, because Gamepad::Axis itself reads 0 for it.
    return pad == nullptr ? 0.f : pad->Axis(axis);
}

void Input::SetCursorLockMode(CursorLockMode mode) { State().SetLockMode(mode); }
CursorLockMode Input::GetCursorLockMode() { return State().LockMode(); }

} // namespace engine
