/*
 * Feeds keyboard, mouse, touch, gamepad and sensor input from SDL into InputState and starts each
 * input frame. PumpEvents drains SDL's queue through Dispatch, which converts codes and
 * coordinates and calls the Inject functions; these record into InputState. BeginFrame then lets a
 * script apply its due events and has InputState take the frame's snapshot. In mobile emulation
 * the Inject functions turn the left mouse button into a finger and the arrow keys into a tilt.
 * SDL handles and emulation state live in one Backend, whose handles Close releases.
 */
#include "engine/input/InputSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputState.h"

namespace engine {
namespace {

// The emulated touch and SDL's fingers must never share an id.
constexpr std::int64_t MouseFinger = std::int64_t{1} << 61;
constexpr float TiltMaxDegrees = 45;
// From flat to the full 45 degrees takes half a second, and from one side to the other a full
// second.
constexpr float TiltDegreesPerSecond = 90;

struct Backend {
    bool Open = false;
    Uint32 Subsystems = 0;
    // Keeps Open from replacing a map that was set before it.
    bool MapSet = false;
    int Width = 0;
    int Height = 0;
    bool Mobile = false;
    // Whether the emulated finger is down, which can differ from the real mouse button.
    bool MouseTouchDown = false;
    bool TiltLeft = false, TiltRight = false, TiltUp = false, TiltDown = false;
    Vector2 Tilt{0, 0}; // degrees: x lowers the right edge, y lowers the top edge
    std::optional<InputScript> Script;
    CursorLockMode AppliedLock = CursorLockMode::None;
    // Owned handles: OpenController adds them, CloseController closes and removes them.
    std::vector<std::pair<SDL_JoystickID, SDL_GameController*>> Controllers;
    SDL_Sensor* Accelerometer = nullptr;
};

Backend& Back() {
    static Backend backend;
    return backend;
}

InputState& State() { return InputState::Get(); }

// Letters, digits, F keys and keypad 1 to 9 map by offset, so these KeyCode runs must stay
// contiguous and in SDL's order: SDLK_c is A + 2. Keypad 0 follows 9 in SDL and so sits in the
// table. Keycodes follow the keyboard layout, not the physical position.
KeyCode KeyFromSdl(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + (sym - SDLK_0));
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sym - SDLK_F1));
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (sym - SDLK_KP_1));
    static const std::pair<SDL_Keycode, KeyCode> others[] = {
        // A phone's back button acts as Escape (pause, or leave from the home menu).
        {SDLK_AC_BACK, KeyCode::Escape},
        {SDLK_UP, KeyCode::Up}, {SDLK_DOWN, KeyCode::Down}, {SDLK_LEFT, KeyCode::Left}, {SDLK_RIGHT, KeyCode::Right},
        {SDLK_SPACE, KeyCode::Space}, {SDLK_RETURN, KeyCode::Return}, {SDLK_ESCAPE, KeyCode::Escape},
        {SDLK_TAB, KeyCode::Tab}, {SDLK_BACKSPACE, KeyCode::Backspace}, {SDLK_DELETE, KeyCode::Delete},
        {SDLK_INSERT, KeyCode::Insert}, {SDLK_HOME, KeyCode::Home}, {SDLK_END, KeyCode::End},
        {SDLK_PAGEUP, KeyCode::PageUp}, {SDLK_PAGEDOWN, KeyCode::PageDown}, {SDLK_CAPSLOCK, KeyCode::CapsLock},
        {SDLK_LSHIFT, KeyCode::LeftShift}, {SDLK_RSHIFT, KeyCode::RightShift}, {SDLK_LCTRL, KeyCode::LeftControl},
        {SDLK_RCTRL, KeyCode::RightControl}, {SDLK_LALT, KeyCode::LeftAlt}, {SDLK_RALT, KeyCode::RightAlt},
        {SDLK_KP_0, KeyCode::Keypad0}, {SDLK_KP_PLUS, KeyCode::KeypadPlus}, {SDLK_KP_MINUS, KeyCode::KeypadMinus},
        {SDLK_KP_MULTIPLY, KeyCode::KeypadMultiply}, {SDLK_KP_DIVIDE, KeyCode::KeypadDivide},
        {SDLK_KP_PERIOD, KeyCode::KeypadPeriod}, {SDLK_KP_ENTER, KeyCode::KeypadEnter},
        {SDLK_MINUS, KeyCode::Minus}, {SDLK_EQUALS, KeyCode::Equals}, {SDLK_LEFTBRACKET, KeyCode::LeftBracket},
        {SDLK_RIGHTBRACKET, KeyCode::RightBracket}, {SDLK_SEMICOLON, KeyCode::Semicolon}, {SDLK_QUOTE, KeyCode::Quote},
        {SDLK_COMMA, KeyCode::Comma}, {SDLK_PERIOD, KeyCode::Period}, {SDLK_SLASH, KeyCode::Slash},
        {SDLK_BACKSLASH, KeyCode::Backslash}, {SDLK_BACKQUOTE, KeyCode::BackQuote},
    };
    for (const auto& [sdl, key] : others) {
        if (sdl == sym) return key;
    }
    return KeyCode::None;
}

std::optional<MouseButton> MouseButtonFromSdl(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    default: return std::nullopt;
    }
}

// A finger is unique per touch device, not globally.
std::int64_t FingerKey(SDL_TouchID device, SDL_FingerID finger) {
    // Finger 0 on two devices gets two different ids, while the same pair always gives the same
    // one, so the down, move and up of a finger match. Unsigned arithmetic lets the product wrap.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(finger) ^ (static_cast<std::uint64_t>(device) * 0x9E3779B97F4A7C15ull));
}

bool IsArrow(KeyCode key) {
    return key == KeyCode::Left || key == KeyCode::Right || key == KeyCode::Up || key == KeyCode::Down;
}

// Moves the tilt towards the direction of the held arrows, opposite ones cancelling, and publishes
// it as acceleration. With no arrow held it returns to flat.
void UpdateTilt(float deltaTime) {
    Backend& back = Back();
    const auto direction = [](bool negative, bool positive) { return (positive ? 1.f : 0.f) - (negative ? 1.f : 0.f); };
    const Vector2 target = Vector2{direction(back.TiltLeft, back.TiltRight), direction(back.TiltDown, back.TiltUp)} * TiltMaxDegrees;
    const float step = TiltDegreesPerSecond * deltaTime;
    back.Tilt = {math::MoveTowards(back.Tilt.x, target.x, step), math::MoveTowards(back.Tilt.y, target.y, step)};
    // Gravity's pull in the tilted device's axes, lying face up when flat.
    const float x = std::sin(back.Tilt.x * math::Deg2Rad);
    const float y = std::sin(back.Tilt.y * math::Deg2Rad);
    // x, y and z form a unit vector: flat gives (0, 0, -1), 45 degrees to the right about (0.71,
    // 0, -0.71). With both axes at 45 degrees x * x + y * y is about 1, and the max keeps rounding
    // from handing sqrt a negative number.
    State().SetAcceleration({x, y, -std::sqrt(std::max(0.f, 1 - x * x - y * y))});
}

void OpenController(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) return;
    // The device index can change as pads come and go; the instance id stays with this connection,
    // and later events carry it.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    for (const auto& [known, handle] : Back().Controllers) {
        if (known == id) {
            // SDL counts opens of one controller, so this only undoes the second open and the
            // stored handle stays valid.
            SDL_GameControllerClose(controller); // the same pad reported twice
            return;
        }
    }
    Back().Controllers.emplace_back(id, controller);
    const char* name = SDL_GameControllerName(controller);
    InputSystem::InjectGamepadAdded(static_cast<int>(id), name != nullptr ? name : "Gamepad");
}

// Used both for an unplugged pad and by Close. The pad also leaves InputState, where an unknown id
// does nothing.
void CloseController(SDL_JoystickID id) {
    auto& controllers = Back().Controllers;
    for (auto it = controllers.begin(); it != controllers.end(); ++it) {
        if (it->first == id) {
            SDL_GameControllerClose(it->second);
            controllers.erase(it);
            break;
        }
    }
    InputSystem::InjectGamepadRemoved(static_cast<int>(id));
}

// Failure here is quiet: input works on without a sensor. The first accelerometer that opens is
// used.
void OpenAccelerometer() {
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return;
    Back().Subsystems |= SDL_INIT_SENSOR;
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        Back().Accelerometer = SDL_SensorOpen(i);
        if (Back().Accelerometer != nullptr) {
            State().SetHasAccelerometer(true);
            return;
        }
    }
}

void ApplyCursorLock() {
    Backend& back = Back();
    const CursorLockMode wanted = State().LockMode();
    // Without a window there is no cursor; the mode is applied once the renderer opens one.
    if (wanted == back.AppliedLock || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_Window* window = SDL_GetKeyboardFocus();
    // Both settings are written on a change, so moving from Locked to Confined also ends relative
    // mode.
    SDL_SetRelativeMouseMode(wanted == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
    if (window != nullptr) SDL_SetWindowMouseGrab(window, wanted == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
    back.AppliedLock = wanted;
}

Vector2 FingerPosition(const SDL_TouchFingerEvent& finger) {
    int width = Back().Width;
    int height = Back().Height;
    // Until SetScreenSize has given a usable size, the event's own window supplies it.
    if ((width <= 0 || height <= 0) && SDL_GetWindowFromID(finger.windowID) != nullptr) {
        SDL_GetWindowSize(SDL_GetWindowFromID(finger.windowID), &width, &height);
    }
    // SDL gives 0..1 across the window, y down.
    const float h = static_cast<float>(height);
    // In an 800 by 600 window (0.25, 0.25) becomes (200, 600 - 150) = (200, 450).
    return {finger.x * static_cast<float>(width), h - finger.y * h};
}

void Dispatch(const SDL_Event& event, WindowEvents& window) {
    switch (event.type) {
    case SDL_QUIT: window.QuitRequested = true; break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) window.QuitRequested = true;
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            window.Resized = true;
            window.Width = event.window.data1;
            window.Height = event.window.data2;
            // Later mouse events in the same pump already flip y with the new height.
            InputSystem::SetScreenSize(window.Width, window.Height);
        }
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            window.FocusLost = true;
            InputSystem::InjectFocusLost();
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (event.key.repeat == 0) InputSystem::InjectKey(KeyFromSdl(event.key.keysym.sym), event.type == SDL_KEYDOWN);
        break;
    case SDL_MOUSEMOTION:
        // The position is flipped against the screen height, while the relative motion only
        // changes sign in y.
        InputSystem::InjectMouseMotion(InputSystem::ScreenFromWindow({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}),
                                       {static_cast<float>(event.motion.xrel), -static_cast<float>(event.motion.yrel)});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (const std::optional<MouseButton> button = MouseButtonFromSdl(event.button.button)) {
            // The position goes first, with no delta, because InjectMouseButton starts the
            // emulated touch at the latest mouse position.
            InputSystem::InjectMouseMotion(InputSystem::ScreenFromWindow({static_cast<float>(event.button.x), static_cast<float>(event.button.y)}), {0, 0});
            InputSystem::InjectMouseButton(*button, event.type == SDL_MOUSEBUTTONDOWN);
        }
        break;
    case SDL_MOUSEWHEEL: {
        // A flipped wheel reports inverted values; the sign turns them back.
        const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
        InputSystem::InjectMouseWheel({event.wheel.preciseX * flip, event.wheel.preciseY * flip});
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Touches SDL makes up from the mouse would double the emulation's own.
        if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        const TouchAction action = event.type == SDL_FINGERDOWN ? TouchAction::Down
                                   : event.type == SDL_FINGERUP ? TouchAction::Up
                                                                : TouchAction::Move;
        InputSystem::InjectTouch(FingerKey(event.tfinger.touchId, event.tfinger.fingerId), action, FingerPosition(event.tfinger));
        break;
    }
    // Here which is a device index, in the removal event below an instance id, so the two
    // functions take different numbers.
    case SDL_CONTROLLERDEVICEADDED: OpenController(event.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: CloseController(event.cdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (const GamepadButton button = GamepadButtonAt(event.cbutton.button); button != GamepadButton::None) {
            InputSystem::InjectGamepadButton(event.cbutton.which, button, event.type == SDL_CONTROLLERBUTTONDOWN);
        }
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (event.caxis.axis < SDL_CONTROLLER_AXIS_MAX) {
            // SDL's axis order (left x, left y, right x, right y, triggers) is GamepadAxis's.
            const GamepadAxis axis = GamepadAxisAt(event.caxis.axis);
            InputSystem::InjectGamepadAxis(event.caxis.which, axis, NormalizeRawAxis(axis, event.caxis.value));
        }
        break;
    case SDL_SENSORUPDATE:
        if (Back().Accelerometer != nullptr && event.sensor.which == SDL_SensorGetInstanceID(Back().Accelerometer)) {
            // SDL reports the reaction to gravity in m/s^2; the game wants gravity's pull in g.
            const float* data = event.sensor.data;
            // A device lying face up reports about +9.8 on z, which becomes (0, 0, -1), the same
            // as UpdateTilt's flat pose.
            InputSystem::InjectAcceleration(Vector3{data[0], data[1], data[2]} * (-1.f / SDL_STANDARD_GRAVITY));
        }
        break;
    default: break;
    }
}

} // namespace

// May be called again: SDL starts only while not open, and the map loads only if none was set. The
// map is loaded even when SDL fails, so injected input can still drive named axes and buttons.
void InputSystem::Open() {
    Backend& back = Back();
    if (!back.Open) {
        // Touches are touches: SDL must not also report them as mouse clicks (the UI would
        // see each tap twice), and a phone's back button must reach the game as a key.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        // The window (video) belongs to the renderer; input needs only events and pads.
        const Uint32 wanted = SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;
        if (SDL_InitSubSystem(wanted) == 0) {
            back.Subsystems = wanted;
        } else {
            // Copied before the second attempt, which could overwrite SDL's error text.
            const std::string reason = SDL_GetError();
            if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {
                back.Subsystems = SDL_INIT_EVENTS;
                Log::Info("Input: gamepads are not available (" + reason + ")");
            } else {
                Log::Info("Input: no input devices, SDL did not start (" + reason + ")");
            }
        }
        back.Open = back.Subsystems != 0;
        if (back.Open) OpenAccelerometer();
    }
    if (!back.MapSet) SetMap(InputMap::Load());
}

// Handles are closed before the subsystems they belong to are shut down. CloseController removes
// an entry each time, so the loop ends. The map and script are kept.
void InputSystem::Close() {
    Backend& back = Back();
    if (!back.Open) return;
    while (!back.Controllers.empty()) CloseController(back.Controllers.back().first);
    if (back.Accelerometer != nullptr) {
        SDL_SensorClose(back.Accelerometer);
        back.Accelerometer = nullptr;
        State().SetHasAccelerometer(back.Mobile);
    }
    // SDL counts each start of a subsystem, so one that was also started elsewhere keeps running.
    SDL_QuitSubSystem(back.Subsystems);
    back.Subsystems = 0;
    back.Open = false;
    // Lets the first pump after a new Open apply the lock mode again.
    back.AppliedLock = CursorLockMode::None;
}

bool InputSystem::IsOpen() { return Back().Open; }

void InputSystem::Reset() {
    // Close comes first: replacing the Backend alone would lose the open handles without closing
    // them.
    Close();
    Back() = Backend{};
    State().Reset();
}

void InputSystem::SetMap(InputMap map) {
    Back().MapSet = true;
    State().SetMap(std::move(map));
}

const InputMap& InputSystem::Map() { return State().Map(); }

// When several resizes arrive in one pump, the last size stands. The cursor lock is applied after
// the events, so a change made by game code takes effect at the next pump.
WindowEvents InputSystem::PumpEvents() {
    WindowEvents window;
    if (!Back().Open) return window;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) Dispatch(event, window);
    ApplyCursorLock();
    return window;
}

void InputSystem::BeginFrame(double gameTime, float unscaledDeltaTime) {
    // The order lets a scripted arrow press in mobile emulation tilt the device in the same frame,
    // and the snapshot includes the events applied here.
    if (Back().Script) Back().Script->ApplyDue(gameTime);
    if (Back().Mobile) UpdateTilt(std::max(unscaledDeltaTime, 0.f));
    State().BeginFrame(unscaledDeltaTime);
}

void InputSystem::BeginFrame(double gameTime) { BeginFrame(gameTime, Time::UnscaledDeltaTime()); }

void InputSystem::SetScreenSize(int width, int height) {
    Back().Width = std::max(width, 0);
    Back().Height = std::max(height, 0);
}

Vector2 InputSystem::ScreenFromWindow(Vector2 windowPoint) {
    return {windowPoint.x, static_cast<float>(Back().Height) - windowPoint.y};
}

void InputSystem::SetMobileEmulation(bool on) {
    Backend& back = Back();
    if (back.Mobile == on) return;
    back.Mobile = on;
    if (!on) {
        // A finger still down must end with an Up, since no later mouse release will send one:
        // MouseTouchDown is cleared next.
        if (back.MouseTouchDown) State().Touches().Queue(MouseFinger, TouchAction::Up, State().LatestMousePosition());
        back.MouseTouchDown = false;
        back.TiltLeft = back.TiltRight = back.TiltUp = back.TiltDown = false;
        back.Tilt = {0, 0};
        State().SetAcceleration({0, 0, 0});
    } else {
        // A zero step leaves the tilt flat but publishes gravity at once, without waiting for a
        // frame.
        UpdateTilt(0);
    }
    State().SetHasAccelerometer(on || back.Accelerometer != nullptr);
}

bool InputSystem::MobileEmulation() { return Back().Mobile; }

void InputSystem::SetScript(std::optional<InputScript> script) { Back().Script = std::move(script); }

// Don't keep the pointer across SetScript or Reset, which replace the script.
const InputScript* InputSystem::Script() { return Back().Script ? &*Back().Script : nullptr; }

bool InputSystem::ScriptWantsQuit() { return Back().Script && Back().Script->WantsQuit(); }

void InputSystem::InjectKey(KeyCode key, bool down) {
    Backend& back = Back();
    // While emulating, arrows only steer the tilt; presses made then do not reach KeyHeld or the
    // named axes.
    if (back.Mobile && IsArrow(key)) {
        if (key == KeyCode::Left) back.TiltLeft = down;
        if (key == KeyCode::Right) back.TiltRight = down;
        if (key == KeyCode::Up) back.TiltUp = down;
        if (key == KeyCode::Down) back.TiltDown = down;
        return;
    }
    State().SetKey(key, down);
}

void InputSystem::InjectMouseButton(MouseButton button, bool down) {
    Backend& back = Back();
    State().SetMouseButton(button, down);
    // The mouse button is recorded in either mode. A repeated press, or a release after focus loss
    // has ended the touch, matches MouseTouchDown and queues nothing.
    if (!back.Mobile || button != MouseButton::Left || down == back.MouseTouchDown) return;
    back.MouseTouchDown = down;
    State().Touches().Queue(MouseFinger, down ? TouchAction::Down : TouchAction::Up, State().LatestMousePosition());
}

void InputSystem::InjectMouseMotion(Vector2 position, Vector2 delta) {
    State().MoveMouse(position, delta);
    if (Back().Mobile && Back().MouseTouchDown) State().Touches().Queue(MouseFinger, TouchAction::Move, position);
}

void InputSystem::InjectMouseWheel(Vector2 steps) { State().ScrollMouse(steps); }

void InputSystem::InjectTouch(std::int64_t finger, TouchAction action, Vector2 position) {
    State().Touches().Queue(finger, action, position);
}

void InputSystem::InjectGamepadAdded(int deviceId, std::string name) { State().AddGamepad(deviceId, std::move(name)); }

void InputSystem::InjectGamepadRemoved(int deviceId) { State().RemoveGamepad(deviceId); }

void InputSystem::InjectGamepadButton(int deviceId, GamepadButton button, bool down) {
    // Events for a pad that is not registered are ignored.
    if (Gamepad* pad = State().FindGamepad(deviceId)) pad->SetButton(button, down);
}

void InputSystem::InjectGamepadAxis(int deviceId, GamepadAxis axis, float value) {
    if (Gamepad* pad = State().FindGamepad(deviceId)) pad->SetAxis(axis, value);
}

void InputSystem::InjectAcceleration(Vector3 acceleration) {
    // While emulating, the arrow keys own the tilt.
    if (Back().Mobile) return;
    // The first reading marks a sensor as present, even if Open found none.
    State().SetHasAccelerometer(true);
    State().SetAcceleration(acceleration);
}

void InputSystem::InjectFocusLost() {
    Backend& back = Back();
    State().ReleaseAll();
    // ReleaseAll has cancelled the emulated touch already, so only the flag is cleared and no Up
    // is queued. The tilt is not reset; UpdateTilt eases it back to flat.
    back.MouseTouchDown = false;
    back.TiltLeft = back.TiltRight = back.TiltUp = back.TiltDown = false;
}

bool InputSystem::HoldButton(std::string_view name, bool down) { return State().HoldButton(name, down); }

bool InputSystem::HoldAxis(std::string_view name, float value) { return State().HoldAxis(name, value); }

bool InputSystem::ReleaseAxis(std::string_view name) { return State().HoldAxis(name, std::nullopt); }

} // namespace engine
