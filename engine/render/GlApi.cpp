/*
 * Fills the GL function table by name, and builds or deletes an offscreen colour-and-depth
 * framebuffer through it. Load must have succeeded before the target's methods run, since they
 * call the pointers unchecked.
 */
#include "engine/render/GlApiInternal.h"

#include <initializer_list>

namespace engine {

bool GlApi::Load(Loader loader, const char** missing) {
#define WHEELHOUSE_GL_LOAD(type, name)                                                                                 \
    name = reinterpret_cast<type>(loader("gl" #name));                                                                 \
    if (name == nullptr) {                                                                                             \
        if (missing != nullptr) *missing = "gl" #name;                                                                 \
        return false;                                                                                                  \
    }
    // Runs the macro body once per listed function, in list order, and returns at the first null,
    // leaving the later pointers as they were.
    WHEELHOUSE_GL_FUNCTIONS(WHEELHOUSE_GL_LOAD)
#undef WHEELHOUSE_GL_LOAD
    return true;
}

bool GlImageTarget::Create(const GlApi& gl, int width, int height) {
    gl.GenRenderbuffers(1, &Color);
    gl.BindRenderbuffer(GL_RENDERBUFFER, Color);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl.GenRenderbuffers(1, &Depth);
    gl.BindRenderbuffer(GL_RENDERBUFFER, Depth);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    gl.GenFramebuffers(1, &Framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, Color);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, Depth);
    // Both attachments must be in place before this check, as completeness is judged on what is
    // attached.
    return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GlImageTarget::Release(const GlApi& gl) {
    if (Framebuffer != 0) gl.DeleteFramebuffers(1, &Framebuffer);
    // The loop deletes through copies, so the members keep their old names until the reset below,
    // which makes a second Release do nothing.
    for (GLuint buffer : {Color, Depth}) {
        if (buffer != 0) gl.DeleteRenderbuffers(1, &buffer);
    }
    Framebuffer = Color = Depth = 0;
}

} // namespace engine
