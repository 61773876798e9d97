#pragma once
// What the window asked for during one event pump.
namespace engine {

struct WindowEvents {
    bool QuitRequested = false; // the window was closed, or the process was asked to stop
    bool Resized = false;
    int Width = 0;              // the new size in pixels, when Resized
    int Height = 0;
    bool FocusLost = false;     // every key, button and touch was released
};

} // namespace engine
