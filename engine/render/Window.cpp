/*
 * Opens an OpenGL context for a window or an offscreen image, builds the GL back end on it and
 * takes both down again. Open tries surfaceless EGL or SDL, and the helper that succeeds fills in
 * WindowState. Then the GL functions are loaded, the offscreen target is made if one is needed and
 * the back end is initialised, each step relying on the one before. The other methods mostly
 * branch on WindowState's Type, which stays Closed until a context has been made. Close undoes
 * whatever part was reached, so Open uses it both to start afresh and to clean up after a failure.
 */
#include "engine/render/Window.h"

#include <SDL.h>
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/render/GlApiInternal.h"
#include "engine/render/GlRenderBackEndInternal.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"

namespace engine {

struct WindowState {
    // SdlHidden and Egl both draw into Offscreen at a fixed size; SdlWindow draws into the
    // window's own framebuffer.
    enum class Kind { Closed, SdlWindow, SdlHidden, Egl };
    Kind Type = Kind::Closed;
    SDL_Window* Sdl = nullptr;
    SDL_GLContext SdlContext = nullptr;
    // Set while this window holds a count on SDL's video subsystem, so that Close gives back just
    // what OpenSdl took.
    bool SdlVideo = false;
    EGLDisplay Display = EGL_NO_DISPLAY;
    EGLContext EglContext = EGL_NO_CONTEXT;
    // Offscreen target.
    GlImageTarget Offscreen; // the image a surfaceless context draws into
    // Size of the offscreen image; a visible window is asked for its current size instead.
    int Width = 0, Height = 0;
    GlApi Gl;
    std::unique_ptr<GlRenderBackEnd> BackEnd;
    // The opening helper stores just a suffix here, such as ", surfaceless EGL"; Open then puts
    // the GL version and renderer in front of it.
    std::string Description;

    glm::ivec2 Size() const {
        if (Type == Kind::SdlWindow && Sdl != nullptr) {
            // The drawable size is in pixels and can exceed the window size on a high-DPI screen.
            // It is raised to at least 1 x 1, so a window with no drawable area never yields a
            // zero size.
            int w = 0, h = 0;
            SDL_GL_GetDrawableSize(Sdl, &w, &h);
            return {std::max(w, 1), std::max(h, 1)};
        }
        return {Width, Height};
    }
    void MakeCurrent() const {
        if (Type == Kind::Egl)
            eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EglContext);
        else if (Sdl != nullptr)
            SDL_GL_MakeCurrent(Sdl, SdlContext);
    }
};

namespace {

// Both loaders share one signature, so Open can hand either of them to GlApi::Load.
void* EglLoader(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }
void* SdlLoader(const char* name) { return SDL_GL_GetProcAddress(name); }

// The context kinds to try, in order: true for OpenGL ES 3.0, false for GL 3.3 core.
std::vector<bool> Flavours(GraphicsApi api) {
    switch (api) {
    case GraphicsApi::OpenGlEs: return {true};
    case GraphicsApi::OpenGlCore: return {false};
    case GraphicsApi::Any: break;
    }
    return {true, false};
}

// Fills in `state` only once a context is current. On failure `state` is untouched, and Open can
// go on to OpenSdl with it.
bool OpenEgl(WindowState& state, GraphicsApi api, std::string& failure) {
    // An extension function has to be looked up at run time, and the lookup gives null where EGL
    // does not know it.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        failure = "EGL has no eglGetPlatformDisplayEXT";
        return false;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE) {
        failure = "no surfaceless EGL display";
        return false;
    }
    for (const bool es : Flavours(api)) {
        // eglCreateContext makes a context for the API bound at that moment, so this has to come
        // before it in each round.
        if (eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API) != EGL_TRUE) continue;
        // The surface type is spelled out because EGL otherwise asks for configs that can draw to
        // windows, which a surfaceless display need not have.
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                           EGL_PBUFFER_BIT,
                                           EGL_RENDERABLE_TYPE,
                                           es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT,
                                           EGL_RED_SIZE,
                                           8,
                                           EGL_GREEN_SIZE,
                                           8,
                                           EGL_BLUE_SIZE,
                                           8,
                                           EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // eglChooseConfig also succeeds when nothing matches, hence the separate test of the
        // count.
        if (eglChooseConfig(display, configAttributes, &config, 1, &count) != EGL_TRUE || count == 0) continue;
        const EGLint esAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        const EGLint coreAttributes[] = {
            EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, es ? esAttributes : coreAttributes);
        if (context == EGL_NO_CONTEXT) continue;
        // The context is bound without any surface; a driver that refuses this loses the context
        // again and the next kind is tried.
        if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE) {
            eglDestroyContext(display, context);
            continue;
        }
        state.Display = display;
        state.EglContext = context;
        state.Gl.IsEs = es;
        state.Type = WindowState::Kind::Egl;
        state.Description = ", surfaceless EGL";
        return true;
    }
    // state.Display is still unset here, so Close would not terminate this display; it has to be
    // done on the spot.
    eglTerminate(display);
    failure = "surfaceless EGL made no suitable OpenGL context";
    return false;
}

bool OpenSdl(WindowState& state, const WindowConfig& config, bool hidden, std::string& failure) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        failure = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    state.SdlVideo = true;
    for (const bool es : Flavours(config.Api)) {
        // Attributes persist between rounds and are read when the window and context are created,
        // so they are reset and set again before each attempt.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        Uint32 flags = SDL_WINDOW_OPENGL | (hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
        // A hidden window stays at its fixed size; its picture goes into the offscreen image
        // anyway.
        if (config.Resizable && !hidden) flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        SDL_Window* window = SDL_CreateWindow(config.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                              std::max(config.Width, 1), std::max(config.Height, 1), flags);
        if (window == nullptr) {
            failure = std::string("SDL window: ") + SDL_GetError();
            continue;
        }
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (context == nullptr) {
            failure = std::string("SDL GL context: ") + SDL_GetError();
            // The window was made for this round's attributes, so the next kind of context starts
            // with a new one.
            SDL_DestroyWindow(window);
            continue;
        }
        SDL_GL_MakeCurrent(window, context);
        // The swap interval applies to the current context, so the context is made current first.
        SDL_GL_SetSwapInterval(config.VSync ? 1 : 0);
        state.Sdl = window;
        state.SdlContext = context;
        state.Gl.IsEs = es;
        state.Type = hidden ? WindowState::Kind::SdlHidden : WindowState::Kind::SdlWindow;
        state.Description = std::string(", SDL ") + SDL_GetCurrentVideoDriver() + (hidden ? " (hidden)" : "");
        return true;
    }
    // Balances the SDL_InitSubSystem above. Clearing the flag keeps Close from giving the count
    // back a second time.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    state.SdlVideo = false;
    return false;
}

// Needs the context current and the GL functions loaded. The size is raised to at least 1 x 1 and
// kept for Size() to report.
bool MakeOffscreenTarget(WindowState& state, const WindowConfig& config, std::string& failure) {
    const GlApi& gl = state.Gl;
    state.Width = std::max(config.Width, 1);
    state.Height = std::max(config.Height, 1);
    if (!state.Offscreen.Create(gl, state.Width, state.Height)) {
        failure = "the offscreen framebuffer is incomplete";
        return false;
    }
    return true;
}

} // namespace

Window::Window() : _State(std::make_unique<WindowState>()) {}

bool Window::DisplayAvailable() {
#if defined(__ANDROID__) || defined(__APPLE__) || defined(_WIN32)
    return true;
#else
    // A variable that is set but empty counts as no display.
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
#endif
}

Window::~Window() { Close(); }

bool Window::IsOpen() const { return _State->Type != WindowState::Kind::Closed; }
bool Window::IsOffscreen() const {
    return _State->Type == WindowState::Kind::Egl || _State->Type == WindowState::Kind::SdlHidden;
}
// The test for open matters because Close leaves the offscreen size in the state and Size() never
// returns less than 1.
int Window::Width() const { return IsOpen() ? _State->Size().x : 0; }
int Window::Height() const { return IsOpen() ? _State->Size().y : 0; }
const std::string& Window::Description() const { return _State->Description; }
RenderBackEnd& Window::BackEnd() { return *_State->BackEnd; }

bool Window::Open(const WindowConfig& config) {
    Close();
    WindowState& state = *_State;
    std::string failure;
    bool opened = false;
    if (config.Offscreen) {
        std::string eglFailure;
        // SDL is tried only if EGL fails. EGL's reason is kept apart so that the log line can give
        // both.
        opened = OpenEgl(state, config.Api, eglFailure) || OpenSdl(state, config, true, failure);
        if (!opened) failure = eglFailure + "; " + failure;
    } else {
        opened = OpenSdl(state, config, false, failure);
    }
    if (opened) {
        const char* missing = "";
        // The functions must come from the library that made the context, so the loader follows
        // Type.
        if (!state.Gl.Load(state.Type == WindowState::Kind::Egl ? EglLoader : SdlLoader, &missing)) {
            failure = std::string("the context lacks ") + missing;
            opened = false;
        }
    }
    if (opened && IsOffscreen()) opened = MakeOffscreenTarget(state, config, failure);
    if (opened) {
        // The back end asks for the size through a callback, so it can follow window resizes. The
        // callback holds this Window's address, which stays valid because a Window cannot be
        // copied or moved. A framebuffer of 0 means the window's own.
        state.BackEnd = std::make_unique<GlRenderBackEnd>(
            state.Gl, [this] { return _State->Size(); }, state.Offscreen.Framebuffer);
        opened = state.BackEnd->Initialize(failure);
    }
    if (!opened) {
        Log::Info("Renderer: no OpenGL context (" + failure + "); drawing nothing");
        // Some handles may be set and others not at this point; Close tests each one before
        // freeing it.
        Close();
        return false;
    }
    // GetString may return null, so both parts have a fallback text.
    const auto* version = reinterpret_cast<const char*>(state.Gl.GetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(state.Gl.GetString(GL_RENDERER));
    state.Description =
        std::string(version ? version : "OpenGL") + " (" + (renderer ? renderer : "?") + ")" + state.Description;
    return true;
}

// Goes in reverse order of opening: GL objects first, while their context still exists, then the
// context, and last the display or window it belonged to. Each handle is cleared once freed, so a
// second call finds nothing to do.
void Window::Close() {
    WindowState& state = *_State;
    if (state.BackEnd != nullptr) {
        // Withdrawn before it is destroyed, so the render system does not keep a dangling default.
        // Another window's back end is left in place.
        if (RenderSystem::DefaultBackEnd() == state.BackEnd.get()) RenderSystem::SetDefaultBackEnd(nullptr);
        state.MakeCurrent();
        state.BackEnd->Release();
        state.BackEnd.reset();
    }
    if (state.Offscreen.Framebuffer != 0) state.Offscreen.Release(state.Gl);
    if (state.EglContext != EGL_NO_CONTEXT) {
        // EGL puts off destroying a context that is still current, so it is unbound first.
        eglMakeCurrent(state.Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(state.Display, state.EglContext);
        state.EglContext = EGL_NO_CONTEXT;
    }
    if (state.Display != EGL_NO_DISPLAY) {
        eglTerminate(state.Display);
        state.Display = EGL_NO_DISPLAY;
    }
    if (state.SdlContext != nullptr) {
        SDL_GL_DeleteContext(state.SdlContext);
        state.SdlContext = nullptr;
    }
    if (state.Sdl != nullptr) {
        SDL_DestroyWindow(state.Sdl);
        state.Sdl = nullptr;
    }
    if (state.SdlVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        state.SdlVideo = false;
    }
    state.Type = WindowState::Kind::Closed;
    // The function table goes only now, since releasing the offscreen target above still needs it.
    state.Gl = GlApi{};
    state.Description.clear();
}

void Window::Present() {
    if (_State->Type == WindowState::Kind::SdlWindow) {
        SDL_GL_SwapWindow(_State->Sdl);
    } else if (IsOpen()) {
        // Nothing to show, but a headless loop must not run ahead of the drawing.
        _State->MakeCurrent();
        _State->Gl.Finish();
    }
}

bool Window::ReadPixels(std::vector<std::uint8_t>& pixels) const {
    if (!IsOpen()) return false;
    const WindowState& state = *_State;
    const glm::ivec2 size = state.Size();
    // Widening to size_t before multiplying keeps large sizes from overflowing int; 1280 x 720
    // gives 3,686,400 bytes.
    pixels.resize(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4);
    state.Gl.BindFramebuffer(GL_FRAMEBUFFER, state.Offscreen.Framebuffer);
    // A window's picture is read from the back buffer, whose content is undefined after a swap, so
    // reading belongs before Present().
    if (state.Offscreen.Framebuffer == 0) state.Gl.ReadBuffer(GL_BACK);
    // Rows must follow each other without padding to fit the buffer. With an alignment of 8, a row
    // of 1281 pixels (5124 bytes) would take 5128 and run past the end.
    state.Gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    state.Gl.ReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return state.Gl.GetError() == GL_NO_ERROR;
}

bool Window::SaveScreenshotPng(const std::string& path) const {
    std::vector<std::uint8_t> pixels;
    if (!ReadPixels(pixels)) {
        Log::Error("Screenshot '" + path + "': the image cannot be read back");
        return false;
    }
    return Screenshot::SavePng(path, Width(), Height(), pixels);
}

} // namespace engine
