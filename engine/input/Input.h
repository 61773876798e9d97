#pragma once
// What the game asks of the input devices. One process-wide state, kept across scene loads
// and refreshed once per frame before the update hooks (InputSystem::BeginFrame); every
// answer stays the same for the whole frame, so "pressed this frame" holds in every update,
// after-update and routine of that frame. Main thread only.
//
// Screen positions are pixels with the origin at the bottom-left and y up.
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/CursorLockMode.h"
#include "engine/input/GamepadAxis.h"
#include "engine/input/GamepadButton.h"
#include "engine/input/KeyCode.h"
#include "engine/input/MouseButton.h"
#include "engine/input/Touch.h"

namespace engine {

class Input {
public:
    // Keys. Held, pressed this frame, released this frame. A press and release between two
    // frames reads as held and pressed in one frame and released in the next.
    // KeyCode::GamepadButton0.. read player 1's pad.
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // For a press that only one reader may act on (Escape: the pause menu takes it, else the
    // executable quits): true when the key was pressed this frame and nobody claimed it yet,
    // and claims it. IsKeyDownClaimed tells the later readers.
    static bool ClaimKeyDown(KeyCode key);
    static bool IsKeyDownClaimed(KeyCode key);

    // Named axes of the input map (InputMap.h): smoothed, and raw (no smoothing). Keyboard
    // and gamepad sources read -1..1; mouse axes are scaled deltas. An unknown name logs one
    // error line (the first time it is asked for) and reads 0.
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);
    // Named buttons: held, pressed this frame, released this frame (a change of the combined
    // state of all its keys and gamepad buttons). An unknown name logs one error line (the
    // first time) and reads false.
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);

    // Mouse: position (pixels), movement this frame (pixels, y up), wheel steps this frame
    // (y away from the user positive) and buttons.
    static Vector2 MousePosition();
    static Vector2 MouseDelta();
    static Vector2 MouseScrollDelta();
    static bool GetMouseButton(MouseButton button);
    static bool GetMouseButtonDown(MouseButton button);
    static bool GetMouseButtonUp(MouseButton button);

    // Touches of this frame in slot order (Touch.h). An index outside 0..TouchCount()-1 gives
    // a touch with FingerId -1, phase Canceled.
    static int TouchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& Touches();

    // Device acceleration in g along the screen's axes (x right, y up the screen, z out of the
    // screen): gravity's pull plus the device's own motion, so lying face up reads (0, 0, -1)
    // and lowering the right edge makes x positive. Zero without an accelerometer.
    static Vector3 Acceleration();
    static bool HasAccelerometer();

    // Gamepads, player 1 (index 0) being the earliest connected one still present. Asking
    // for a player without a pad reads false / 0.
    static int GamepadCount();
    static bool GetGamepadButton(GamepadButton button, int player = 0);
    static bool GetGamepadButtonDown(GamepadButton button, int player = 0);
    static bool GetGamepadButtonUp(GamepadButton button, int player = 0);
    static float GetGamepadAxis(GamepadAxis axis, int player = 0);

    // Desktop cursor; applied to the window by the back end at its next event pump.
    static void SetCursorLockMode(CursorLockMode mode);
    static CursorLockMode GetCursorLockMode();
};

} // namespace engine
