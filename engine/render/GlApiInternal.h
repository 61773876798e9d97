/*
 * One macro list pairs each OpenGL function with its pointer type, and expanding it in two places
 * yields both the struct of pointers and the code that fills them. GlApi holds the pointers, while
 * GlImageTarget keeps just object names and makes its calls through the GlApi passed to each
 * method. Load therefore has to succeed before Create or Release, and both need a current context.
 * Setting GL_GLES_PROTOTYPES to 0 ahead of the GLES header leaves its types and constants but no
 * function declarations to link against. A new function takes one more row, with a backslash on
 * each row but the last.
 */
#pragma once
// Private to the render module: the OpenGL ES 3.0 / GL 3.3 core functions the back end uses,
// loaded at run time through the context's loader (SDL_GL_GetProcAddress or
// eglGetProcAddress), so that nothing links against libGL or libGLESv2 and one binary runs
// on either kind of context. Only the subset common to both APIs is listed.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>

namespace engine {

// X(type, name) for every function: the pointer member is the name without its "gl".
#define WHEELHOUSE_GL_FUNCTIONS(X)                                                                                     \
    X(PFNGLGETSTRINGPROC, GetString)                                                                                   \
    X(PFNGLGETSTRINGIPROC, GetStringi)                                                                                 \
    X(PFNGLGETFLOATVPROC, GetFloatv)                                                                                   \
    X(PFNGLTEXPARAMETERFPROC, TexParameterf)                                                                           \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                                               \
    X(PFNGLGETERRORPROC, GetError)                                                                                     \
    X(PFNGLVIEWPORTPROC, Viewport)                                                                                     \
    X(PFNGLSCISSORPROC, Scissor)                                                                                       \
    X(PFNGLENABLEPROC, Enable)                                                                                         \
    X(PFNGLDISABLEPROC, Disable)                                                                                       \
    X(PFNGLCLEARPROC, Clear)                                                                                           \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                                                                 \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                                                   \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                                                                   \
    X(PFNGLCOLORMASKPROC, ColorMask)                                                                                   \
    X(PFNGLCULLFACEPROC, CullFace)                                                                                     \
    X(PFNGLFRONTFACEPROC, FrontFace)                                                                                   \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                                                                                   \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                                                                           \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                                               \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                                                                 \
    X(PFNGLFINISHPROC, Finish)                                                                                         \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                                                 \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                                           \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                                                 \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                                                 \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                                                           \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                                       \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                                                 \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                                       \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                                       \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                                               \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                                                               \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                                             \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                                             \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                                           \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                                               \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                                     \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                                                             \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                                           \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                                             \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                               \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                                             \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                                   \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                                           \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                                 \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                                 \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                                   \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                                                                   \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                                                                                   \
    X(PFNGLUNIFORM3FPROC, Uniform3f)                                                                                   \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                                                                                   \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                                                                 \
    X(PFNGLUNIFORM1UIPROC, Uniform1ui)                                                                                 \
    X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                                                                     \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                                                     \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                                               \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                                         \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                                               \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                                           \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                                 \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                                           \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                                                                         \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                                       \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                                                 \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                                       \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                                             \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                                       \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                                         \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                                                     \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                                                               \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                                                     \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                                               \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample)                                         \
    X(PFNGLUNIFORM2FVPROC, Uniform2fv)                                                                                 \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                                                                       \
    X(PFNGLDRAWBUFFERSPROC, DrawBuffers)                                                                               \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                                                                 \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                                                             \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                                                                 \
    X(PFNGLDRAWARRAYSINSTANCEDPROC, DrawArraysInstanced)

// A plain table of addresses: it owns no GL object, needs no cleanup, and a copy works as well as
// the first. Do not call through it until Load has returned true, because calling a null function
// pointer is undefined behaviour. After a failed Load on a fresh struct, the rows ahead of the
// absent function are set and that one and the rest are null, so the table is partly filled and
// must not be used. Load does not set IsEs, which starts as true, so a desktop context needs it
// set to false separately. Loader is a bare function pointer, so a lambda passed as one cannot
// capture anything.
struct GlApi {
    using Loader = void* (*)(const char* name);

// Turns one row into one member: X(PFNGLCLEARPROC, Clear) becomes "PFNGLCLEARPROC Clear =
// nullptr;", and callers write gl.Clear(...). The semicolon sits inside the macro because the list
// puts no separator between its rows. The null start value gives an entry that was not loaded a
// known state instead of a stray address. Load puts the prefix back by joining strings, "gl" #name
// giving "glClear", so the second column must match the GL name exactly, with its case and suffix,
// as in Uniform4fv. A misspelt name still compiles and shows up when Load looks for it.
#define WHEELHOUSE_GL_MEMBER(type, name) type name = nullptr;
    // Members appear in the order in which Load fills them, and both come from the same list, so
    // neither can miss a function the other has. The type column needs care: Load casts the
    // loader's void* to whatever type the row names, so a wrong but valid type there compiles and
    // is then called with the wrong signature. A row is also a requirement, since Load fails if
    // its function is absent, even when nothing calls it; an optional function cannot simply be
    // added here. The list macro stays defined after this use because GlApi.cpp expands it again,
    // while the member macro is dropped at once.
    WHEELHOUSE_GL_FUNCTIONS(WHEELHOUSE_GL_MEMBER)
#undef WHEELHOUSE_GL_MEMBER

    bool IsEs = true; // an OpenGL ES context (else desktop core)

    // Fills every pointer through `loader`; false (and `missing` names the first absent
    // function) when one cannot be found.
    bool Load(Loader loader, const char** missing);
};

// A framebuffer that draws into an RGBA8 colour and a 24-bit depth renderbuffer of one size
// (the offscreen window's image, the back end's scaled-down views).
struct GlImageTarget {
    // GL object names, where 0 stands for none; GL does not generate 0 for a new object, so
    // Release can test for it. There is no destructor, so the owner must call Release while the
    // context is current, or the objects outlive this struct. A copy shares the same three
    // objects, so just one copy may release them. Create overwrites the names without looking at
    // them, so a change of size takes Release first and then Create. Both images are
    // renderbuffers, not textures: they can be drawn into, read back or blitted, but a shader
    // cannot sample them.
    GLuint Framebuffer = 0, Color = 0, Depth = 0;

    // Makes the three objects (on an empty target) and leaves the framebuffer bound; false
    // when the framebuffer is incomplete (the objects stay for Release).
    bool Create(const GlApi& gl, int width, int height);
    // Deletes what exists; the target is empty again.
    void Release(const GlApi& gl);
};

} // namespace engine
