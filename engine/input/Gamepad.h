#pragma once
// State of one connected gamepad: its buttons (sampled per frame like keys) and its axes
// (the latest reading, sampled at the frame start). Not for game code: Input is the query API.
#include <array>
#include <string>

#include "engine/input/ButtonStates.h"
#include "engine/input/GamepadAxis.h"
#include "engine/input/GamepadButton.h"

namespace engine {

class Gamepad {
public:
    Gamepad(int deviceId, std::string name) : DeviceId(deviceId), Name(std::move(name)) {}

    int DeviceId;     // the back end's id for the device while it is connected
    std::string Name; // as the device reports it

    // Event time: a button change or an axis reading in engine conventions (GamepadAxis.h).
    // The d-pad axes are derived from the d-pad buttons and cannot be set.
    void SetButton(GamepadButton button, bool down);
    void SetAxis(GamepadAxis axis, float value);
    // Frame start: applies button changes and samples the axes.
    void Flip();

    bool Held(GamepadButton button) const { return _Buttons.Held(Index(button)); }
    bool Down(GamepadButton button) const { return _Buttons.Down(Index(button)); }
    bool Up(GamepadButton button) const { return _Buttons.Up(Index(button)); }
    // This frame's reading; 0 for None.
    float Axis(GamepadAxis axis) const;

private:
    // None maps past the end, where every query reads false.
    static std::size_t Index(GamepadButton button) { return static_cast<std::size_t>(GamepadButtonIndex(button)); }

    ButtonStates _Buttons{GamepadButtonCount};
    std::array<float, GamepadAxisCount> _LiveAxes{};
    std::array<float, GamepadAxisCount> _Axes{};
};

} // namespace engine
