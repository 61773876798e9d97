#pragma once
// The input back end: SDL devices in, the process-wide input state (Input.h) out.
//
// Per frame the executable calls PumpEvents() (devices and window) and, before the update
// hooks, BeginFrame() (InputService does it in the scene's begin-frame phase). Everything
// between those entry points and the state works without SDL: tests, scripts and the mobile
// emulation feed events through the Inject... calls, which are what PumpEvents calls too.
// Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/input/GamepadAxis.h"
#include "engine/input/GamepadButton.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputScript.h"
#include "engine/input/KeyCode.h"
#include "engine/input/MouseButton.h"
#include "engine/input/Touch.h"
#include "engine/input/WindowEvents.h"

namespace engine {

class InputSystem {
public:
    // Starts SDL's event and game controller subsystems (no window needed; the renderer owns
    // the window), opens the device's accelerometer when SDL reports one, and loads the input
    // map from the content file "input" unless a map is set. When SDL cannot start, logs one
    // information line and carries on without devices.
    static void Open();
    // Stops what Open started; the state and the map stay.
    static void Close();
    static bool IsOpen();
    // Forgets every device, pending event, the map, the script, the screen size and the
    // mobile emulation (tests).
    static void Reset();

    static void SetMap(InputMap map);
    static const InputMap& Map();

    // Polls SDL (nothing when not open): keyboard, mouse, touches, gamepads coming and
    // going, and the window events; applies a changed cursor lock mode.
    static WindowEvents PumpEvents();

    // The frame hook, once per frame before the update hooks: applies the script's events
    // due at `gameTime`, then turns the events since the previous frame into this frame's
    // state, then advances the axes' smoothing by the frame's unscaled duration (seconds).
    static void BeginFrame(double gameTime, float unscaledDeltaTime);
    // The same with the clocks' unscaled frame duration (Time::UnscaledDeltaTime()).
    static void BeginFrame(double gameTime);

    // Window size in pixels, for turning window coordinates (origin top-left, y down) into
    // screen pixels (origin bottom-left, y up). PumpEvents follows resizes.
    static void SetScreenSize(int width, int height);
    static Vector2 ScreenFromWindow(Vector2 windowPoint);

    // Makes the desktop behave as a phone: the left mouse button and the mouse act as touch 0
    // (the mouse itself still reads as a mouse), and the arrow keys tilt the device instead of
    // reaching the keyboard state: left/right lower the left/right edge, up/down the top/bottom
    // edge, up to 45 degrees at 90 degrees per second, back to flat when released. The device
    // then reports an accelerometer.
    static void SetMobileEmulation(bool on);
    static bool MobileEmulation();

    // The replay played by BeginFrame, if any.
    static void SetScript(std::optional<InputScript> script);
    static const InputScript* Script();
    // A playing script has reached its quit event.
    static bool ScriptWantsQuit();

    // Entry points, in engine conventions (screen pixels, stick y up, triggers 0..1).
    // Repeats of a key's or button's current state are ignored.
    static void InjectKey(KeyCode key, bool down);
    static void InjectMouseButton(MouseButton button, bool down);
    // `position` in screen pixels; `delta` the movement it reports (pixels, y up), which
    // also counts while the cursor is locked.
    static void InjectMouseMotion(Vector2 position, Vector2 delta);
    static void InjectMouseWheel(Vector2 steps);
    // `finger`: the device's id for the finger.
    static void InjectTouch(std::int64_t finger, TouchAction action, Vector2 position);
    // A pad connects (it becomes the last player) or disconnects (later players move up).
    static void InjectGamepadAdded(int deviceId, std::string name);
    static void InjectGamepadRemoved(int deviceId);
    static void InjectGamepadButton(int deviceId, GamepadButton button, bool down);
    static void InjectGamepadAxis(int deviceId, GamepadAxis axis, float value);
    // A real accelerometer's reading in g (see Input::Acceleration).
    static void InjectAcceleration(Vector3 acceleration);
    // The window lost focus: releases every key and button and cancels every touch.
    static void InjectFocusLost();

    // Named holds, for input scripts: false when the map has no such button or axis.
    static bool HoldButton(std::string_view name, bool down);
    static bool HoldAxis(std::string_view name, float value);
    static bool ReleaseAxis(std::string_view name);
};

} // namespace engine
