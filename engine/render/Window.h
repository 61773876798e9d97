#pragma once
// The game's window and its OpenGL device, or an offscreen image of a fixed size for
// headless screenshots. Contexts tried, first that works:
//   window:    SDL2 window with OpenGL ES 3.0, else OpenGL 3.3 core; resizable; vsync off by
//              default (the caller caps the frame rate).
//   offscreen: Mesa's surfaceless EGL (no display server needed), ES 3.0 else GL 3.3 core;
//              else a hidden SDL2 window (SDL_VIDEODRIVER=offscreen works); drawing goes
//              into a framebuffer of the requested size.
// Hand BackEnd() to RenderSystem::SetDefaultBackEnd to draw the scenes here; Close() takes
// it back. Per frame: run the frame (RenderSystem draws), optionally ReadPixels or
// SaveScreenshotPng, then Present(). One window at a time per process; main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class RenderBackEnd;
struct WindowState; // defined in Window.cpp: SDL, EGL and GL handles

enum class GraphicsApi {
    Any,        // OpenGL ES 3.0, else OpenGL 3.3 core
    OpenGlEs,   // OpenGL ES 3.0 only
    OpenGlCore, // OpenGL 3.3 core only
};

struct WindowConfig {
    std::string Title = "Wheelhouse";
    int Width = 1280;       // pixels
    int Height = 720;       // pixels
    bool Offscreen = false; // no window: draw into an image of Width x Height
    bool Resizable = true;  // window only
    bool VSync = false;     // window only
    GraphicsApi Api = GraphicsApi::Any;
};

class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Whether the platform can show a window: a phone always can; a desktop when it has an
    // X11 or Wayland display to talk to (without one only an offscreen image can be made).
    static bool DisplayAvailable();

    // Opens as configured; false, with one information line saying why, when no GL context
    // can be made (the caller then runs with the null back end).
    bool Open(const WindowConfig& config);
    // Frees the GL objects, the context and the window; resets the render systems' default
    // back end if it was this window's. Safe to call when not open.
    void Close();
    bool IsOpen() const;
    bool IsOffscreen() const;

    // Size drawn into, in pixels (a window follows its resizes).
    int Width() const;
    int Height() const;
    // What opened, e.g. "OpenGL ES 3.0 Mesa 22.3.6 (llvmpipe ...), surfaceless EGL".
    const std::string& Description() const;

    // The GL back end drawing into this window; only while open.
    RenderBackEnd& BackEnd();

    // Shows the frame drawn (swaps buffers); offscreen, waits until it is drawn.
    void Present();
    // The image drawn so far this frame: Width * Height * 4 bytes RGBA, bottom row first.
    bool ReadPixels(std::vector<std::uint8_t>& pixels) const;
    // ReadPixels, written as a PNG file; false, with one error line, on failure.
    bool SaveScreenshotPng(const std::string& path) const;

private:
    std::unique_ptr<WindowState> _State;
};

} // namespace engine
