#pragma once
// The one process-wide input state behind Input (queries) and InputSystem (devices, frame
// hook). It lives outside every scene, so it survives scene loads. Device changes are recorded
// as they arrive; BeginFrame turns them into the frame's state, which stays fixed until the
// next BeginFrame. Not for game code: use Input.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/ButtonStates.h"
#include "engine/input/CursorLockMode.h"
#include "engine/input/Gamepad.h"
#include "engine/input/InputMap.h"
#include "engine/input/KeyCode.h"
#include "engine/input/MouseButton.h"
#include "engine/input/TouchTracker.h"

namespace engine {

class InputState {
public:
    static InputState& Get();
    // Forgets every device, pending change, the map and the names already reported.
    void Reset();

    // The map; replacing it resets every named axis and button.
    void SetMap(InputMap map);
    const InputMap& Map() const { return _Map; }

    // Event time.
    void SetKey(KeyCode key, bool down);
    void SetMouseButton(MouseButton button, bool down);
    void MoveMouse(Vector2 position, Vector2 delta);
    void ScrollMouse(Vector2 steps);
    Vector2 LatestMousePosition() const { return _LiveMousePosition; }
    TouchTracker& Touches() { return _Touches; }
    // Adding a device id that is present, or removing one that is not, does nothing.
    void AddGamepad(int deviceId, std::string name);
    void RemoveGamepad(int deviceId);
    Gamepad* FindGamepad(int deviceId);
    void SetAcceleration(Vector3 acceleration) { _Acceleration = acceleration; }
    void SetHasAccelerometer(bool has) { _HasAccelerometer = has; }
    // Releases every key and button and cancels every touch (focus loss).
    void ReleaseAll();
    // Named holds (input scripts): a held button reads held, a held axis reads its value.
    // False for an unknown name (nothing is logged).
    bool HoldButton(std::string_view name, bool down);
    bool HoldAxis(std::string_view name, std::optional<float> value);

    // Frame start: applies the recorded changes and updates the named axes and buttons with
    // the frame's unscaled duration.
    void BeginFrame(float unscaledDeltaTime);

    // The frame's state.
    bool KeyHeld(KeyCode key) const;
    bool KeyDown(KeyCode key) const;
    bool KeyUp(KeyCode key) const;
    // A press claimed by one reader this frame (Input::ClaimKeyDown); cleared each frame.
    bool ClaimKeyDown(KeyCode key);
    bool KeyDownClaimed(KeyCode key) const;
    // Unknown names log one error line each, once per name, and read 0 / false.
    float Axis(std::string_view name);
    float AxisRaw(std::string_view name);
    bool ButtonHeld(std::string_view name);
    bool ButtonDown(std::string_view name);
    bool ButtonUp(std::string_view name);
    Vector2 MousePosition() const { return _MousePosition; }
    Vector2 MouseDelta() const { return _MouseDelta; }
    Vector2 MouseScroll() const { return _MouseScroll; }
    const ButtonStates& MouseButtons() const { return _MouseButtons; }
    const std::vector<Touch>& FrameTouches() const { return _Touches.Touches(); }
    Vector3 Acceleration() const { return _Acceleration; }
    bool HasAccelerometer() const { return _HasAccelerometer; }
    // Connected pads, earliest first: [0] is player 1.
    const std::vector<Gamepad>& Gamepads() const { return _Gamepads; }

    void SetLockMode(CursorLockMode mode) { _LockMode = mode; }
    CursorLockMode LockMode() const { return _LockMode; }

private:
    struct AxisValue {
        float Smoothed = 0; // keys and buttons, after gravity and sensitivity
        float Value = 0;
        float Raw = 0;
        std::optional<float> Held;
    };

    int AxisIndex(std::string_view name);
    int ButtonIndex(std::string_view name);
    bool PadHeld(GamepadButton button) const;
    void UpdateButtons();
    void UpdateAxes(float deltaTime);

    InputMap _Map;
    ButtonStates _Keys{static_cast<std::size_t>(KeyCodeCount)};
    ButtonStates _MouseButtons{static_cast<std::size_t>(MouseButtonCount)};
    std::vector<std::uint8_t> _ClaimedKeys = std::vector<std::uint8_t>(static_cast<std::size_t>(KeyCodeCount), 0);
    Vector2 _LiveMousePosition{0, 0}, _PendingMouseDelta{0, 0}, _PendingScroll{0, 0};
    Vector2 _MousePosition{0, 0}, _MouseDelta{0, 0}, _MouseScroll{0, 0};
    TouchTracker _Touches;
    std::vector<Gamepad> _Gamepads;
    // Player 1's buttons as keys, this frame and the previous one, so a pad that leaves or
    // takes over player 1 still gives exact presses and releases.
    std::array<bool, GamepadButtonCount> _PadKeys{}, _PadKeysBefore{};
    Vector3 _Acceleration{0, 0, 0};
    bool _HasAccelerometer = false;
    CursorLockMode _LockMode = CursorLockMode::None;

    std::vector<AxisValue> _Axes;
    std::vector<std::uint8_t> _Buttons, _ButtonsBefore;
    ButtonStates _HeldButtons;
    std::set<std::string, std::less<>> _ReportedAxes, _ReportedButtons;
};

} // namespace engine
