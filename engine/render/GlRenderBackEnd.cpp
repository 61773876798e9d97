/*
 * Draws frames through desktop OpenGL or GLES. BeginFrame uploads the frame's effect vertices and
 * prepares an offscreen linear-light image; DrawView fills that image for one camera, pass by
 * pass, and tone-maps it into the target framebuffer; DrawOverlay then blends on top. GPU copies
 * of meshes and textures are made on first use and kept in caches shared by the passes. Several
 * members mirror GL state, such as culling, the last material and the shadow switch, so code that
 * changes that state directly must keep them in step. Initialize has to succeed before anything is
 * drawn, with the GL context current.
 */
#include "engine/render/GlRenderBackEndInternal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <type_traits>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/exponential.hpp>

#include "engine/core/Log.h"
#include "engine/render/GlShadersInternal.h"
#include "engine/render/LightReachInternal.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

// The attribute pointers set up in Initialize and DrawParticles use these sizes as strides, some
// with offsets written as multiples of 16 bytes. A field added to one of the structs would shift
// what the shaders read, so the build stops here instead.
static_assert(sizeof(ParticleVertex) == 32, "the particle shader reads two vec4 per particle");
static_assert(sizeof(TrailVertex) == 48, "the trail shader reads three vec4 per vertex");
static_assert(sizeof(OverlayVertex) == 32, "the overlay shader reads vec2, vec2, vec4");

// Upload writes 3 + 3 + 2 floats per vertex and its attribute offsets (0, 3 and 6 floats) follow
// the same order, so a new vertex field means changing all of these together.
constexpr int MeshStride = 8;             // floats per vertex: position, normal, uv
constexpr std::uint64_t SweepEvery = 240; // frames between frees of dead GPU copies
constexpr float ShadowBiasMetres = 0.02f; // depth bias of the sun shadow, in world units
constexpr float ShadowNormalTexels = 1.5f; // shadow-map texels the map is read off the surface
constexpr float ShadowFilterTexels = 1.6f; // radius of the filter's disc, in shadow-map texels
// Also the size of the array SetShadowFilter fills, which is why the tap count is clamped to it
// first.
constexpr int MaxShadowTaps = 16;         // must match uShadowDisc in the lit shader

constexpr float AmbientSaturation = 0.5f; // share of the sky's tint kept in the light it gives
constexpr float CloudCellMetres = 400.f; // size of one noise cell of the cloud layer
// Anisotropic filtering's texture parameter and limit query (EXT/ARB_texture_filter_anisotropic).
constexpr GLenum MaxAnisotropy = 0x84FE;
constexpr GLenum MaxAnisotropyLimit = 0x84FF;
// Desktop GL's switch for encoding writes into sRGB images (GL_FRAMEBUFFER_SRGB); GLES has none.
constexpr GLenum FramebufferSrgb = 0x8DB9;

// Content colours are sRGB; the shaders light in linear light.
glm::vec3 Linear(const Color& c) {
    // Negative channels are cut to zero because pow of a negative base with a fractional exponent
    // gives NaN. A channel of 0.5 comes out near 0.218. Alpha is dropped, so callers that need it
    // take it from the colour itself.
    return glm::vec3(std::pow(std::max(c.r, 0.f), 2.2f), std::pow(std::max(c.g, 0.f), 2.2f),
                     std::pow(std::max(c.b, 0.f), 2.2f));
}

// A light's colour times its intensity: the brightest channel is taken as the intensity, the
// others as the tint, which is sRGB like every authored colour.
glm::vec3 LinearLight(const glm::vec3& light) {
    // Raising the light as a whole to 2.2 would bend its intensity too: 2 would become about 4.6.
    // Split first, (2, 1, 1) has intensity 2 and tint (1, 0.5, 0.5), which gives about (2, 0.44,
    // 0.44).
    const float intensity = std::max({light.x, light.y, light.z});
    // Covers a black light, where the division below would be by zero, and one with no positive
    // channel.
    if (intensity <= 0.f) return glm::vec3(0.f);
    const glm::vec3 tint = light / intensity;
    return glm::pow(tint, glm::vec3(2.2f)) * intensity;
}

// Light from the whole sky and ground: their colour with part of its tint, so that shaded
// paint keeps its own colour rather than taking on the sky's blue.
glm::vec3 AmbientLight(const Color& c, float intensity) {
    const glm::vec3 linear = Linear(c);
    // Luminance is taken from the linear colour, as the weights are meant for linear light. Pure
    // blue has 0.0722, and mixing half of the tint back in gives about (0.036, 0.036, 0.536): the
    // same luminance with a much weaker tint.
    const float luminance = glm::dot(linear, glm::vec3(0.2126f, 0.7152f, 0.0722f));
    return glm::mix(glm::vec3(luminance), linear, AmbientSaturation) * intensity;
}

// With a buffer bound, GL reads the pointer argument of attribute and index calls as a byte offset
// into that buffer, hence the cast from a number.
const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

} // namespace

// Stores its arguments and makes no GL call; the GL objects come from Initialize. The framebuffer
// is where finished views and the overlay end up, and the size callback is asked anew for each
// overlay.
GlRenderBackEnd::GlRenderBackEnd(const GlApi& api, std::function<glm::ivec2()> size, unsigned framebuffer)
    : _Gl(api), _Size(std::move(size)), _Framebuffer(framebuffer) {}

// Release deletes GL objects, so the context must still be current here unless Release was called
// earlier, in which case this does nothing.
GlRenderBackEnd::~GlRenderBackEnd() { Release(); }

// Builds one program from a vertex and a fragment source and returns its name, or 0 with the
// reason in failure. Text the driver gives on success, such as warnings, is gathered in _ShaderLog
// instead. On each failing path the objects made so far are deleted, so a caller has nothing to
// clean up.
GLuint GlRenderBackEnd::Compile(const char* vertex, const char* fragment, const char* name, std::string& failure,
                                 const char* fragmentPrelude) {
    // The version line must come before any other GLSL, so this header is the first of the joined
    // strings. GLES fragment shaders have no default precision for floats or shadow samplers, so
    // the sources would not compile there without these statements.
    const char* header = _Gl.IsEs ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                    "precision highp sampler2DShadow;\n"
                                  : "#version 330 core\n";
    auto stage = [&](GLenum type, const char* source) -> GLuint {
        const GLuint shader = _Gl.CreateShader(type);
        const bool fragment = type == GL_FRAGMENT_SHADER;
        const char* prelude = fragment && fragmentPrelude != nullptr ? fragmentPrelude : "";
        // Vertex shaders get empty strings in the three middle places, which keeps the count at
        // five for both stages. The colour and fog helpers come ahead of the prelude and the
        // source, since GLSL needs a function declared before it is used.
        const char* parts[5] = {header, fragment ? GlShaders::ColorSpace : "", fragment ? GlShaders::Fog : "", prelude,
                                source};
        // Null lengths tell GL that each part ends at its terminating zero.
        _Gl.ShaderSource(shader, 5, parts, nullptr);
        _Gl.CompileShader(shader);
        GLint ok = 0;
        _Gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok) {
            char text[2048] = {};
            _Gl.GetShaderInfoLog(shader, sizeof(text), nullptr, text);
            if (text[0] != 0) {
                _ShaderLog += std::string(name) + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                              " shader: " + text + "\n";
            }
        }
        if (!ok) {
            char text[2048] = {};
            _Gl.GetShaderInfoLog(shader, sizeof(text), nullptr, text);
            failure = std::string(name) + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader: " + text;
            _Gl.DeleteShader(shader);
            return 0;
        }
        return shader;
    };
    const GLuint vs = stage(GL_VERTEX_SHADER, vertex);
    if (vs == 0) return 0;
    const GLuint fs = stage(GL_FRAGMENT_SHADER, fragment);
    if (fs == 0) {
        // The vertex shader compiled but has no program to belong to, so it has to be deleted by
        // hand.
        _Gl.DeleteShader(vs);
        return 0;
    }
    const GLuint program = _Gl.CreateProgram();
    _Gl.AttachShader(program, vs);
    _Gl.AttachShader(program, fs);
    _Gl.LinkProgram(program);
    // A shader that is still attached is only marked for deletion and goes away with its program,
    // so deleting both here is right whether or not the link worked.
    _Gl.DeleteShader(vs);
    _Gl.DeleteShader(fs);
    GLint ok = 0;
    _Gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) {
        char text[2048] = {};
        _Gl.GetProgramInfoLog(program, sizeof(text), nullptr, text);
        if (text[0] != 0) _ShaderLog += std::string(name) + " program: " + text + "\n";
    }
    if (!ok) {
        char text[2048] = {};
        _Gl.GetProgramInfoLog(program, sizeof(text), nullptr, text);
        failure = std::string(name) + " program: " + text;
        _Gl.DeleteProgram(program);
        return 0;
    }
    return program;
}

// Creates the programs and the GL objects whose size does not depend on a frame; the view image
// and the reflection cube are made later, when first needed. False means a program failed to
// build, with the reason in failure. Programs built before the failure keep their ids, and Release
// deletes them.
bool GlRenderBackEnd::Initialize(std::string& failure) {
    // A uniform the GLSL compiler has dropped as unused gives -1, and GL silently ignores values
    // set at location -1, so the lookups below need no checks.
    auto u = [this](GLuint program, const char* uniform) { return _Gl.GetUniformLocation(program, uniform); };

    // Each program is compiled only if the one before it succeeded, otherwise its id is 0. The
    // first error therefore stays in failure, and testing the last id is enough to know that all
    // of them were built.
    _Lit.Id = Compile(GlShaders::Lit.Vertex, GlShaders::Lit.Fragment, "lit", failure, GlShaders::Surface);
    _Depth.Id = _Lit.Id ? Compile(GlShaders::Depth.Vertex, GlShaders::Depth.Fragment, "depth", failure) : 0;
    // Shares its vertex source with the lit program, so both work out positions the same way. The
    // light passes rely on that: they draw the same surfaces again and have to match the depth
    // already stored.
    _LightPass.Id = _Depth.Id ? Compile(GlShaders::Lit.Vertex, GlShaders::LightPass.Fragment, "light pass", failure,
                                        GlShaders::Surface)
                              : 0;
    _Sky.Id = _LightPass.Id
                  ? Compile(GlShaders::Sky.Vertex, GlShaders::Sky.Fragment, "sky", failure, GlShaders::SkyPrelude)
                  : 0;
    _Particle.Id = _Sky.Id ? Compile(GlShaders::Particle.Vertex, GlShaders::Particle.Fragment, "particle", failure) : 0;
    _Trail.Id = _Particle.Id ? Compile(GlShaders::Trail.Vertex, GlShaders::Trail.Fragment, "trail", failure) : 0;
    _ToneMap.Id = _Trail.Id ? Compile(GlShaders::ToneMap.Vertex, GlShaders::ToneMap.Fragment, "tone map", failure) : 0;
    _Overlay.Id =
        _ToneMap.Id ? Compile(GlShaders::Overlay.Vertex, GlShaders::Overlay.Fragment, "overlay", failure) : 0;
    if (_Overlay.Id == 0) return false;

    const GLuint lit = _Lit.Id;
    _Lit.Model = u(lit, "uModel");
    _Lit.NormalMatrix = u(lit, "uNormalMatrix");
    _Lit.ViewProjection = u(lit, "uViewProjection");
    _Lit.ShadowMatrix = u(lit, "uShadowMatrix");
    _Lit.Texture = u(lit, "uTexture");
    _Lit.Color = u(lit, "uColor");
    _Lit.Emission = u(lit, "uEmission");
    _Lit.Specular = u(lit, "uSpecular");
    _Lit.Shininess = u(lit, "uShininess");
    _Lit.Unlit = u(lit, "uUnlit");
    _Lit.CameraPosition = u(lit, "uCameraPosition");
    _Lit.SkyColor = u(lit, "uSkyColor");
    _Lit.GroundColor = u(lit, "uGroundColor");
    _Lit.HasSun = u(lit, "uHasSun");
    _Lit.SunDirection = u(lit, "uSunDirection");
    _Lit.SunColor = u(lit, "uSunColor");
    _Lit.LightCount = u(lit, "uLightCount");
    _Lit.ItemLights = u(lit, "uItemLights");
    const GLuint pass = _LightPass.Id;
    _LightPass.Model = u(pass, "uModel");
    _LightPass.NormalMatrix = u(pass, "uNormalMatrix");
    _LightPass.ViewProjection = u(pass, "uViewProjection");
    _LightPass.Texture = u(pass, "uTexture");
    _LightPass.Color = u(pass, "uColor");
    _LightPass.Specular = u(pass, "uSpecular");
    _LightPass.Shininess = u(pass, "uShininess");
    _LightPass.CameraPosition = u(pass, "uCameraPosition");
    _LightPass.LightPosition = u(pass, "uLightPosition");
    _LightPass.LightColor = u(pass, "uLightColor");
    _LightPass.LightDirection = u(pass, "uLightDirection");
    _LightPass.LightCone = u(pass, "uLightCone");
    _LightPass.Slice = u(pass, "uSlice");
    _Lit.LightPosition = u(lit, "uLightPosition");
    _Lit.LightColor = u(lit, "uLightColor");
    _Lit.LightDirection = u(lit, "uLightDirection");
    _Lit.LightCone = u(lit, "uLightCone");
    _Lit.ShadowOn = u(lit, "uShadowOn");
    _Lit.ShadowMap = u(lit, "uShadowMap");
    _Lit.ShadowTexel = u(lit, "uShadowTexel");
    _Lit.ShadowBias = u(lit, "uShadowBias");
    _Lit.ShadowTaps = u(lit, "uShadowTaps");
    _Lit.ShadowDisc = u(lit, "uShadowDisc");
    _Lit.ShadowNormalOffset = u(lit, "uShadowNormalOffset");
    _Lit.Reflectivity = u(lit, "uReflectivity");
    _Lit.HasEnvironment = u(lit, "uHasEnvironment");
    _Lit.Environment = u(lit, "uEnvironment");
    _Lit.EnvironmentMips = u(lit, "uEnvironmentMips");
    _Lit.NormalMap = u(lit, "uNormalMap");
    _Lit.HasNormalMap = u(lit, "uHasNormalMap");
    _Lit.TextureScale = u(lit, "uTextureScale");
    _Lit.FogColor = u(lit, "uFogColor");
    _Lit.FogDistance = u(lit, "uFogDistance");
    _LightPass.NormalMap = u(pass, "uNormalMap");
    _LightPass.HasNormalMap = u(pass, "uHasNormalMap");
    _LightPass.TextureScale = u(pass, "uTextureScale");
    _LightPass.FogDistance = u(pass, "uFogDistance");
    _LightPass.Reflectivity = u(pass, "uReflectivity");
    _Depth.Model = u(_Depth.Id, "uModel");
    _Depth.ViewProjection = u(_Depth.Id, "uViewProjection");
    _Sky.InverseViewProjection = u(_Sky.Id, "uInverseViewProjection");
    _Sky.CameraPosition = u(_Sky.Id, "uCameraPosition");
    _Sky.Zenith = u(_Sky.Id, "uZenith");
    _Sky.Horizon = u(_Sky.Id, "uHorizon");
    _Sky.Ground = u(_Sky.Id, "uGround");
    _Sky.HasSun = u(_Sky.Id, "uHasSun");
    _Sky.SunDirection = u(_Sky.Id, "uSunDirection");
    _Sky.SunColor = u(_Sky.Id, "uSunColor");
    _Sky.SunCos = u(_Sky.Id, "uSunCos");
    _Sky.SunGlow = u(_Sky.Id, "uSunGlow");
    _Sky.CloudCover = u(_Sky.Id, "uCloudCover");
    _Sky.CloudColor = u(_Sky.Id, "uCloudColor");
    _Sky.CloudOffset = u(_Sky.Id, "uCloudOffset");
    _Particle.ViewProjection = u(_Particle.Id, "uViewProjection");
    _Particle.CameraRight = u(_Particle.Id, "uCameraRight");
    _Particle.CameraUp = u(_Particle.Id, "uCameraUp");
    _Particle.CameraPosition = u(_Particle.Id, "uCameraPosition");
    _Particle.Additive = u(_Particle.Id, "uAdditive");
    _Particle.FogColor = u(_Particle.Id, "uFogColor");
    _Particle.FogDistance = u(_Particle.Id, "uFogDistance");
    _Particle.Texture = u(_Particle.Id, "uTexture");
    _Particle.Color = u(_Particle.Id, "uColor");
    _Particle.Soft = u(_Particle.Id, "uSoft");
    _Particle.DepthFade = u(_Particle.Id, "uDepthFade");
    _Particle.SceneDepth = u(_Particle.Id, "uSceneDepth");
    _Particle.DepthToDistance = u(_Particle.Id, "uDepthToDistance");
    _ToneMap.Source = u(_ToneMap.Id, "uSource");
    _ToneMap.Image = u(_ToneMap.Id, "uImage");
    _ToneMap.Exposure = u(_ToneMap.Id, "uExposure");
    _Trail.ViewProjection = u(_Trail.Id, "uViewProjection");
    _Trail.CameraPosition = u(_Trail.Id, "uCameraPosition");
    _Trail.Texture = u(_Trail.Id, "uTexture");
    _Trail.Color = u(_Trail.Id, "uColor");
    _Trail.Additive = u(_Trail.Id, "uAdditive");
    _Trail.FogColor = u(_Trail.Id, "uFogColor");
    _Trail.FogDistance = u(_Trail.Id, "uFogDistance");
    _Overlay.Screen = u(_Overlay.Id, "uScreen");
    _Overlay.Texture = u(_Overlay.Id, "uTexture");
    _Overlay.DistanceField = u(_Overlay.Id, "uDistanceField");
    _Overlay.Spread = u(_Overlay.Id, "uSpread");
    _Overlay.Dilate = u(_Overlay.Id, "uDilate");
    _Overlay.Soften = u(_Overlay.Id, "uSoften");

    // Samplers: unit 0 the surface texture, unit 1 the shadow map, unit 2 the sky's cube (the
    // lit shader) or the scene's depth (particles), unit 3 the surface's detail normal map.
    _Gl.UseProgram(lit);
    // Sampler uniforms belong to the program in use at the time, hence the UseProgram before each
    // group. They keep their values for the program's life and are not set again when drawing.
    _Gl.Uniform1i(_Lit.Texture, 0);
    _Gl.Uniform1i(_Lit.ShadowMap, 1);
    _Gl.Uniform1i(_Lit.Environment, 2);
    _Gl.Uniform1i(_Lit.NormalMap, 3);
    _Gl.UseProgram(pass);
    _Gl.Uniform1i(_LightPass.NormalMap, 3);
    _Gl.UseProgram(_Particle.Id);
    _Gl.Uniform1i(_Particle.SceneDepth, 2);
    _Gl.UseProgram(_ToneMap.Id);
    _Gl.Uniform1i(_ToneMap.Image, 0);
    for (GLuint program : {_LightPass.Id, _Particle.Id, _Trail.Id, _Overlay.Id}) {
        _Gl.UseProgram(program);
        _Gl.Uniform1i(u(program, "uTexture"), 0);
    }
    _Gl.UseProgram(0);

    // The core profile refuses to draw without a vertex array bound. The full-screen triangles of
    // the sky and the tone map use this one, which has no attributes, so their corners have to
    // come from the vertex id.
    _Gl.GenVertexArrays(1, &_EmptyVao);

    // Anisotropic filtering keeps the road sharp at grazing angles where the GL offers it;
    // not on a software rasteriser, where it makes a frame of open ground cost minutes.
    const auto* renderer = reinterpret_cast<const char*>(_Gl.GetString(GL_RENDERER));
    const bool software = renderer != nullptr && (std::string_view(renderer).find("llvmpipe") != std::string_view::npos ||
                                                  std::string_view(renderer).find("softpipe") != std::string_view::npos);
    GLint extensions = 0;
    // For a software rasteriser the count stays 0, the loop does not run, and _MaxAnisotropy keeps
    // its initial value.
    if (!software) _Gl.GetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    // Extensions are asked for one by one, as the core profile no longer offers them as a single
    // string. GLES still does, and the half-float test further down uses that.
    for (GLint i = 0; i < extensions; ++i) {
        const auto* name = reinterpret_cast<const char*>(_Gl.GetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name != nullptr && (std::string_view(name) == "GL_EXT_texture_filter_anisotropic" ||
                                std::string_view(name) == "GL_ARB_texture_filter_anisotropic")) {
            _Gl.GetFloatv(MaxAnisotropyLimit, &_MaxAnisotropy);
        }
    }

    // Particles: per-instance centre and size, then tint; the quad's corners come from the vertex id.
    _Gl.GenVertexArrays(1, &_ParticleVao);
    _Gl.GenBuffers(1, &_ParticleBuffer);
    _Gl.BindVertexArray(_ParticleVao);
    _Gl.BindBuffer(GL_ARRAY_BUFFER, _ParticleBuffer);
    // Only the enabling and the divisor are set here. The pointers depend on where a batch starts
    // in the buffer, so DrawParticles sets them per batch. A divisor of 1 steps the data once per
    // particle instead of once per corner.
    for (GLuint attribute = 0; attribute < 2; ++attribute) {
        _Gl.EnableVertexAttribArray(attribute);
        _Gl.VertexAttribDivisor(attribute, 1);
    }
    _Gl.GenVertexArrays(1, &_TrailVao);
    _Gl.GenBuffers(1, &_TrailBuffer);
    _Gl.BindVertexArray(_TrailVao);
    _Gl.BindBuffer(GL_ARRAY_BUFFER, _TrailBuffer);
    for (GLuint attribute = 0; attribute < 3; ++attribute) {
        _Gl.EnableVertexAttribArray(attribute);
        // Three vec4 at offsets 0, 16 and 32 of a 48-byte vertex. The pointer call also records
        // the buffer bound at that moment, so _TrailBuffer must be bound before this loop.
        _Gl.VertexAttribPointer(attribute, 4, GL_FLOAT, GL_FALSE, sizeof(TrailVertex), Offset(attribute * 16));
    }
    _Gl.GenVertexArrays(1, &_OverlayVao);
    _Gl.GenBuffers(1, &_OverlayVertices);
    _Gl.GenBuffers(1, &_OverlayIndices);
    _Gl.BindVertexArray(_OverlayVao);
    _Gl.BindBuffer(GL_ARRAY_BUFFER, _OverlayVertices);
    // The index buffer binding is part of the vertex array's state. Bound here, it comes back
    // whenever _OverlayVao is bound, and DrawOverlay relies on that when it uploads indices.
    _Gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _OverlayIndices);
    _Gl.EnableVertexAttribArray(0);
    _Gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), Offset(offsetof(OverlayVertex, Position)));
    _Gl.EnableVertexAttribArray(1);
    _Gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), Offset(offsetof(OverlayVertex, UV)));
    _Gl.EnableVertexAttribArray(2);
    _Gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), Offset(offsetof(OverlayVertex, Tint)));
    _Gl.BindVertexArray(0);

    // A white texel stands in for "no texture", so shaders need no branch for it.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    _Gl.GenTextures(1, &_White);
    _Gl.BindTexture(GL_TEXTURE_2D, _White);
    _Gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    _Gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps, and a texture without them counts as
    // incomplete and samples as black, not white.
    _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // The sun's shadow map: a depth texture compared in hardware (2x2 filtered).
    _Gl.GenTextures(1, &_ShadowMap);
    _Gl.BindTexture(GL_TEXTURE_2D, _ShadowMap);
    _Gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, _ShadowResolution, _ShadowResolution, 0,
                   GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a lookup returns how much of the sampled area passes the test against a
    // given depth, not the depth itself. Linear filtering then blends the test results, which
    // gives the soft 2x2 edge.
    _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    _Gl.GenFramebuffers(1, &_ShadowFramebuffer);
    _Gl.BindFramebuffer(GL_FRAMEBUFFER, _ShadowFramebuffer);
    _Gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _ShadowMap, 0);
    // There is no colour attachment, so both the draw and the read buffer are set to none; desktop
    // GL can otherwise report a depth-only framebuffer as incomplete.
    const GLenum none = GL_NONE;
    _Gl.DrawBuffers(1, &none);
    _Gl.ReadBuffer(GL_NONE);
    if (_Gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Draw without the sun shadow rather than not at all.
        _Gl.DeleteFramebuffers(1, &_ShadowFramebuffer);
        _ShadowFramebuffer = 0;
    }
    // Linear light needs more than 8 bits: half floats where the context renders into them
    // (desktop GL always; GLES 3.0 with EXT_color_buffer_float).
    _HalfFloatImages = !_Gl.IsEs;
    if (_Gl.IsEs) {
        const auto* extensions = reinterpret_cast<const char*>(_Gl.GetString(GL_EXTENSIONS));
        _HalfFloatImages = extensions != nullptr && std::strstr(extensions, "GL_EXT_color_buffer_float") != nullptr;
    }
    // Must follow the half-float test above, whose result decides the format that the view image
    // and the reflection cube are stored in.
    ChooseImageFormat();
    _Gl.GetIntegerv(GL_MAX_SAMPLES, &_MaxSamples);

    // A black cube stands in for the sky's until one is drawn (samplers need a complete texture).
    const std::uint8_t black[4] = {0, 0, 0, 255};
    _Gl.GenTextures(1, &_BlackCube);
    _Gl.BindTexture(GL_TEXTURE_CUBE_MAP, _BlackCube);
    for (int face = 0; face < 6; ++face) {
        _Gl.TexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
    }
    _Gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    _Gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    _Gl.BindTexture(GL_TEXTURE_CUBE_MAP, 0);

    _Gl.BindFramebuffer(GL_FRAMEBUFFER, _Framebuffer);
    _Gl.BindTexture(GL_TEXTURE_2D, 0);
    return true;
}

// Deletes all GL objects this class holds and runs at most once, so an explicit call followed by
// the destructor is fine. Objects go by name alone; the cached meshes and textures they were
// copied from are not touched and may already be gone.
void GlRenderBackEnd::Release() {
    if (_Released) return;
    _Released = true;
    // Without this entry in the function table there is nothing to delete with, and calls through
    // the table would go through a null pointer.
    if (_Gl.DeleteProgram == nullptr) return;
    for (auto& [mesh, gpu] : _Meshes) {
        _Gl.DeleteVertexArrays(1, &gpu.Vao);
        _Gl.DeleteBuffers(1, &gpu.Vertices);
        _Gl.DeleteBuffers(1, &gpu.Indices);
    }
    _Meshes.clear();
    for (auto& [texture, gpu] : _Textures) _Gl.DeleteTextures(1, &gpu.Id);
    _Textures.clear();
    for (GLuint program :
         {_Lit.Id, _LightPass.Id, _Depth.Id, _Sky.Id, _Particle.Id, _Trail.Id, _ToneMap.Id, _Overlay.Id}) {
        if (program != 0) _Gl.DeleteProgram(program);
    }
    for (GLuint vao : {_EmptyVao, _ParticleVao, _TrailVao, _OverlayVao}) {
        if (vao != 0) _Gl.DeleteVertexArrays(1, &vao);
    }
    for (GLuint buffer : {_ParticleBuffer, _TrailBuffer, _OverlayVertices, _OverlayIndices}) {
        if (buffer != 0) _Gl.DeleteBuffers(1, &buffer);
    }
    for (GLuint texture : {_White, _BlackCube, _ShadowMap, _Environment}) {
        if (texture != 0) _Gl.DeleteTextures(1, &texture);
    }
    for (GLuint framebuffer : {_ShadowFramebuffer, _EnvironmentFramebuffer}) {
        if (framebuffer != 0) _Gl.DeleteFramebuffers(1, &framebuffer);
    }
    ReleaseViewImage();
}

// Makes the offscreen image that views are drawn into: a colour and a depth texture, plus
// multisampled renderbuffers when more than one sample is asked for. An image that already fits is
// kept, so a frame with unchanged settings costs one comparison. False means no image could be
// made and views go straight to the target framebuffer.
bool GlRenderBackEnd::PrepareViewImage(glm::ivec2 size, int samples) {
    // Compared with Asked, not Samples: when the multisampled part cannot be made, Samples falls
    // to 0 while Asked keeps the request. Comparing Samples would tear down and rebuild the image
    // every frame on such a driver.
    if (_Image.Framebuffer != 0 && _Image.Size == size && _Image.Asked == samples) return true;
    ReleaseViewImage();
    _Image.Size = size;
    _Image.Samples = _Image.Asked = samples;
    _Gl.GenTextures(1, &_Image.Color);
    _Gl.BindTexture(GL_TEXTURE_2D, _Image.Color);
    _Gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(_ImageFormat), size.x, size.y, 0, GL_RGBA, _ImageType,
                   nullptr);
    _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    _Gl.GenTextures(1, &_Image.Depth);
    _Gl.BindTexture(GL_TEXTURE_2D, _Image.Depth);
    _Gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size.x, size.y, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                   nullptr);
    _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    _Gl.BindTexture(GL_TEXTURE_2D, 0);
    _Gl.GenFramebuffers(1, &_Image.Framebuffer);
    _Gl.BindFramebuffer(GL_FRAMEBUFFER, _Image.Framebuffer);
    _Gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _Image.Color, 0);
    _Gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _Image.Depth, 0);
    bool complete = _Gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // A second framebuffer on the same colour texture, without the depth. Particles draw through
    // it while sampling the depth texture; with that texture attached as well, reading it would be
    // a feedback loop, which GL leaves undefined.
    _Gl.GenFramebuffers(1, &_Image.ColorOnly);
    _Gl.BindFramebuffer(GL_FRAMEBUFFER, _Image.ColorOnly);
    _Gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _Image.Color, 0);
    complete = complete && _Gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete && samples > 1) {
        _Gl.GenRenderbuffers(1, &_Image.SampledColor);
        _Gl.BindRenderbuffer(GL_RENDERBUFFER, _Image.SampledColor);
        // Same formats as the textures above, since ResolveView copies between the two and GL
        // requires matching depth formats for that, as GLES does for colour when resolving
        // samples.
        _Gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, _ImageFormat, size.x, size.y);
        _Gl.GenRenderbuffers(1, &_Image.SampledDepth);
        _Gl.BindRenderbuffer(GL_RENDERBUFFER, _Image.SampledDepth);
        _Gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x, size.y);
        _Gl.GenFramebuffers(1, &_Image.Multisampled);
        _Gl.BindFramebuffer(GL_FRAMEBUFFER, _Image.Multisampled);
        _Gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _Image.SampledColor);
        _Gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _Image.SampledDepth);
        if (_Gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Draw without anti-aliasing rather than not at all.
            _Gl.DeleteFramebuffers(1, &_Image.Multisampled);
            for (GLuint buffer : {_Image.SampledColor, _Image.SampledDepth}) _Gl.DeleteRenderbuffers(1, &buffer);
            _Image.Multisampled = _Image.SampledColor = _Image.SampledDepth = 0;
            _Image.Samples = 0;
        }
    }
    _Gl.BindFramebuffer(GL_FRAMEBUFFER, _Framebuffer);
    if (complete) return true;
    // Draw straight into the framebuffer rather than not at all.
    ReleaseViewImage();
    return false;
}

// Names that are 0 were not made and are skipped. The struct is then reset as a whole, including
// Active, Scale and Size, so the next PrepareViewImage sees no image and builds a new one.
void GlRenderBackEnd::ReleaseViewImage() {
    for (GLuint framebuffer : {_Image.Framebuffer, _Image.ColorOnly, _Image.Multisampled}) {
        if (framebuffer != 0) _Gl.DeleteFramebuffers(1, &framebuffer);
    }
    for (GLuint texture : {_Image.Color, _Image.Depth}) {
        if (texture != 0) _Gl.DeleteTextures(1, &texture);
    }
    for (GLuint buffer : {_Image.SampledColor, _Image.SampledDepth}) {
        if (buffer != 0) _Gl.DeleteRenderbuffers(1, &buffer);
    }
    _Image = ViewImage{};
}

// Averages the view's samples into the plain textures, so that particles can read the depth and
// the tone map the colour. Without multisampling the view was drawn into those textures directly
// and nothing has to be done. Afterwards the single-sampled framebuffer is bound, so later draws
// land in the resolved image.
void GlRenderBackEnd::ResolveView(const glm::ivec4& rect) {
    if (!_Image.Active || _Image.Samples <= 1) return;
    // A blit is clipped by the scissor test, which may still hold another rectangle, so it is off
    // for the copy.
    _Gl.Disable(GL_SCISSOR_TEST);
    _Gl.BindFramebuffer(GL_READ_FRAMEBUFFER, _Image.Multisampled);
    _Gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, _Image.Framebuffer);
    const int x1 = rect.x + rect.z, y1 = rect.y + rect.w;
    // Source and destination rectangles are the same because a multisampled blit cannot scale, and
    // the filter is nearest because GL accepts no other when depth is copied.
    _Gl.BlitFramebuffer(rect.x, rect.y, x1, y1, rect.x, rect.y, x1, y1, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
                        GL_NEAREST);
    _Gl.BindFramebuffer(GL_FRAMEBUFFER, _Image.Framebuffer);
    _Gl.Enable(GL_SCISSOR_TEST);
}

// Copies a finished view from the linear image to its place in the target framebuffer. rect is the
// view's area in image pixels, while view.Viewport is its area on the target; at a render scale
// below 1 the two differ, and the draw stretches one over the other.
void GlRenderBackEnd::ToneMapView(const RenderView& view, const glm::ivec4& rect) {
    if (!_Image.Active) return;
    const glm::ivec4 screen = view.Viewport;
    // The target framebuffer should get the shader's output as written, without GL encoding it a
    // second time, so the switch used for the image goes off before the target is bound.
    SetSrgbWrites(false);
    _Gl.BindFramebuffer(GL_FRAMEBUFFER, _Framebuffer);
    _Gl.Viewport(screen.x, screen.y, screen.z, screen.w);
    _Gl.Enable(GL_SCISSOR_TEST);
    _Gl.Scissor(screen.x, screen.y, screen.z, screen.w);
    _Gl.Disable(GL_DEPTH_TEST);
    _Gl.Disable(GL_BLEND);
    _Gl.Disable(GL_CULL_FACE);
    // Culling was switched off directly, so the record must follow, or a later SetCull(false) or
    // SetCull(true) could wrongly skip its GL call.
    _CullState = 0;
    _Gl.UseProgram(_ToneMap.Id);
    const glm::vec2 size(std::max(_Image.Size.x, 1), std::max(_Image.Size.y, 1));
    // The source area as a fraction of the image: origin, then size. In a 640 by 360 image, a view
    // at (320, 0) of 320 by 360 becomes (0.5, 0, 0.5, 1).
    _Gl.Uniform4f(_ToneMap.Source, static_cast<float>(rect.x) / size.x, static_cast<float>(rect.y) / size.y,
                  static_cast<float>(rect.z) / size.x, static_cast<float>(rect.w) / size.y);
    _Gl.Uniform1f(_ToneMap.Exposure, std::clamp(view.Exposure, 0.05f, 20.f));
    _Gl.ActiveTexture(GL_TEXTURE0);
    _Gl.BindTexture(GL_TEXTURE_2D, _Image.Color);
    _Gl.BindVertexArray(_EmptyVao);
    // One triangle with corners from the vertex id; the viewport and scissor set above keep it to
    // the view's rectangle.
    _Gl.DrawArrays(GL_TRIANGLES, 0, 3);
    _Gl.Enable(GL_DEPTH_TEST);
}

// Picks the storage format for the view image and the reflection cube. Called from Initialize,
// once half-float support is known, and whenever the eight-bit setting changes.
void GlRenderBackEnd::ChooseImageFormat() {
    // Without half floats, 8 bits of linear light leave the dark a handful of levels (a night
    // scene bands); stored sRGB-encoded, as the display is, they keep a level per display
    // level, and the GL still blends and filters them as linear light.
    const bool half = _HalfFloatImages && !_EightBitImage;
    const GLenum format = half ? GL_RGBA16F : GL_SRGB8_ALPHA8;
    // An unchanged format keeps the images that exist, so setting the same option again costs
    // nothing.
    if (format == _ImageFormat) return;
    _ImageFormat = format;
    _ImageType = half ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE;
    // Made again in the new format when next used.
    ReleaseViewImage();
    // Size 0 cannot equal a real cube size, so UpdateEnvironment sets up the faces again in the
    // new format. Clearing the drawn flag keeps the lit shader on the black cube until that has
    // happened.
    _EnvironmentSize = 0;
    _EnvironmentDrawn = false;
}

void GlRenderBackEnd::SetEightBitImage(bool eightBit) {
    _EightBitImage = eightBit;
    ChooseImageFormat();
}

// Desktop GL encodes writes into an sRGB image only while this switch is on; GLES does it without
// being asked, and half-float images need no encoding. Without it, linear values would be stored
// raw and then decoded on reading, leaving the picture too dark.
void GlRenderBackEnd::SetSrgbWrites(bool on) {
    if (_Gl.IsEs || _ImageFormat != GL_SRGB8_ALPHA8) return;
    if (on) {
        _Gl.Enable(FramebufferSrgb);
    } else {
        _Gl.Disable(FramebufferSrgb);
    }
}

// New storage under the same texture name: the shadow framebuffer stays attached and the filter
// and comparison settings stay in place. The old contents are lost, which does not matter because
// DrawShadowMap clears the map straight afterwards.
void GlRenderBackEnd::ResizeShadowMap(int resolution) {
    if (resolution == _ShadowResolution) return;
    _ShadowResolution = resolution;
    _Gl.BindTexture(GL_TEXTURE_2D, _ShadowMap);
    _Gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, resolution, resolution, 0, GL_DEPTH_COMPONENT,
                   GL_UNSIGNED_INT, nullptr);
    _Gl.BindTexture(GL_TEXTURE_2D, 0);
}

// Asking for the error also clears it, so what a check finds arose since the previous one, and it
// must come right after the pass it names. An error reported here is no longer seen by EndFrame.
// Asking can stall the driver, hence the switch.
void GlRenderBackEnd::CheckPass(const char* pass) {
    if (!_PassChecks) return;
    const GLenum error = _Gl.GetError();
    if (error != GL_NO_ERROR) {
        Log::Error("Renderer: OpenGL error " + std::to_string(error) + " in the " + pass + " pass");
    }
}

// Returns the GPU copy of a mesh, creating or refreshing it when the mesh's life or version has
// changed. The cache is keyed by address, and an address can be reused, so the life is compared
// before the version. Binds the mesh's vertex array when it uploads; callers still bind it
// themselves, as a cached copy returns early.
GlRenderBackEnd::GpuMesh* GlRenderBackEnd::Upload(const Mesh& mesh) {
    GpuMesh& gpu = _Meshes[&mesh];
    if (gpu.Life != mesh.Life()) {
        // A new mesh at the address of a freed one: start over.
        if (gpu.Vao != 0) {
            _Gl.DeleteVertexArrays(1, &gpu.Vao);
            _Gl.DeleteBuffers(1, &gpu.Vertices);
            _Gl.DeleteBuffers(1, &gpu.Indices);
        }
        gpu = GpuMesh{};
        gpu.Life = mesh.Life();
    }
    if (gpu.Vao != 0 && gpu.Version == mesh.Version()) return &gpu;

    const std::size_t count = mesh.Vertices.size();
    // A normal or UV list counts only if it has one entry per vertex. With any other length it is
    // ignored as a whole: normals are computed and UVs become zero, which keeps the fill loop
    // inside the arrays.
    const bool hasNormals = mesh.Normals.size() == count;
    if (!hasNormals) {
        // Meshes without normals are lit with smooth ones worked out here.
        _ScratchNormals.assign(count, glm::vec3(0.f));
        // The bound i + 2 leaves out an incomplete last triangle and, unlike size() - 2, cannot
        // wrap around for an empty list.
        for (std::size_t i = 0; i + 2 < mesh.Triangles.size(); i += 3) {
            const std::uint32_t a = mesh.Triangles[i], b = mesh.Triangles[i + 1], c = mesh.Triangles[i + 2];
            if (a >= count || b >= count || c >= count) continue;
            // The cross product is left unnormalised on purpose of weighting: its length is twice
            // the triangle's area, so large faces pull the shared vertices' normals more than
            // small ones. The sums are uploaded at whatever length they reach.
            const glm::vec3 face = glm::cross(mesh.Vertices[b] - mesh.Vertices[a], mesh.Vertices[c] - mesh.Vertices[a]);
            _ScratchNormals[a] += face;
            _ScratchNormals[b] += face;
            _ScratchNormals[c] += face;
        }
    }
    const bool hasUV = mesh.UV.size() == count;
    _Scratch.resize(count * MeshStride);
    for (std::size_t i = 0; i < count; ++i) {
        float* v = &_Scratch[i * MeshStride];
        const glm::vec3 n = hasNormals ? mesh.Normals[i] : _ScratchNormals[i];
        const glm::vec2 uv = hasUV ? mesh.UV[i] : glm::vec2(0.f);
        v[0] = mesh.Vertices[i].x, v[1] = mesh.Vertices[i].y, v[2] = mesh.Vertices[i].z;
        v[3] = n.x, v[4] = n.y, v[5] = n.z;
        v[6] = uv.x, v[7] = uv.y;
    }
    if (gpu.Vao == 0) {
        _Gl.GenVertexArrays(1, &gpu.Vao);
        _Gl.GenBuffers(1, &gpu.Vertices);
        _Gl.GenBuffers(1, &gpu.Indices);
        _Gl.BindVertexArray(gpu.Vao);
        _Gl.BindBuffer(GL_ARRAY_BUFFER, gpu.Vertices);
        _Gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.Indices);
        // 8 floats of 4 bytes make 32 bytes per vertex, with the normal at byte 12 and the UV at
        // byte 24. These pointers are stored in the vertex array and stay valid when the buffer
        // gets new data, so they are set just once per copy.
        const GLsizei stride = MeshStride * sizeof(float);
        _Gl.EnableVertexAttribArray(0);
        _Gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, Offset(0));
        _Gl.EnableVertexAttribArray(1);
        _Gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, Offset(3 * sizeof(float)));
        _Gl.EnableVertexAttribArray(2);
        _Gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, Offset(6 * sizeof(float)));
    } else {
        // Binding the vertex array brings back its index buffer, but the array buffer binding is
        // not part of that state. It has to be bound again, or the upload below would overwrite
        // whichever buffer was bound last.
        _Gl.BindVertexArray(gpu.Vao);
        _Gl.BindBuffer(GL_ARRAY_BUFFER, gpu.Vertices);
    }
    _Gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_Scratch.size() * sizeof(float)), _Scratch.data(),
                   GL_STATIC_DRAW);
    if (mesh.Lods.empty()) {
        _Gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Triangles.size() * sizeof(std::uint32_t)),
                       mesh.Triangles.data(), GL_STATIC_DRAW);
    } else {
        // The drawn index list (Mesh::GetSubMesh with a level): the full triangles, then each level's.
        _ScratchIndices.assign(mesh.Triangles.begin(), mesh.Triangles.end());
        for (const MeshLod& lod : mesh.Lods) {
            _ScratchIndices.insert(_ScratchIndices.end(), lod.Triangles.begin(), lod.Triangles.end());
        }
        _Gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_ScratchIndices.size() * sizeof(std::uint32_t)),
                       _ScratchIndices.data(), GL_STATIC_DRAW);
    }
    // Recorded after the upload, so the next call with the same version takes the early return.
    gpu.Version = mesh.Version();
    return &gpu;
}

// Returns the GL texture for an image, uploading it when it is new or its version has changed. An
// upload binds the texture on the active unit, so callers select their unit before calling. Null,
// empty or incomplete images give the white texel, which leaves the colour it is multiplied with
// unchanged.
GLuint GlRenderBackEnd::TextureFor(const Texture* texture) {
    if (texture == nullptr || texture->Width <= 0 || texture->Height <= 0 ||
        texture->Pixels.size() <
            static_cast<std::size_t>(texture->Width) * static_cast<std::size_t>(texture->Height) * 4) {
        return _White;
    }
    GpuTexture& gpu = _Textures[texture];
    // The address may belong to a new texture built where a freed one stood. Its version could
    // happen to match, so the life decides, and the old GL texture is deleted before the entry is
    // reused.
    if (gpu.Life != texture->Life()) {
        if (gpu.Id != 0) _Gl.DeleteTextures(1, &gpu.Id);
        gpu = GpuTexture{};
        gpu.Life = texture->Life();
    }
    if (gpu.Id != 0 && gpu.Version == texture->Version()) return gpu.Id;
    if (gpu.Id == 0) _Gl.GenTextures(1, &gpu.Id);
    _Gl.BindTexture(GL_TEXTURE_2D, gpu.Id);
    _Gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    _Gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width, texture->Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   texture->Pixels.data());
    const GLint wrap = texture->Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (texture->Smooth && texture->Mipmaps) {
        // Mipmaps are built from the level just uploaded, so this must come after TexImage2D and
        // runs again for each new version.
        _Gl.GenerateMipmap(GL_TEXTURE_2D);
        _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Limited to repeating, mipmapped textures and to 8 samples, even where the driver offers
        // more. With the extension absent, _MaxAnisotropy has not been raised and the parameter,
        // unknown to such a driver, is not set.
        if (_MaxAnisotropy > 1.f && texture->Repeat)
            _Gl.TexParameterf(GL_TEXTURE_2D, MaxAnisotropy, std::min(_MaxAnisotropy, 8.f));
    } else if (texture->Smooth) {
        _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    gpu.Version = texture->Version();
    return gpu.Id;
}

// Frees GPU copies whose mesh or texture no longer exists. The map's keys may point to freed
// memory by now, so they are not followed; the Life record held in the entry tells whether the
// owner is still alive.
void GlRenderBackEnd::SweepCaches() {
    for (auto it = _Meshes.begin(); it != _Meshes.end();) {
        if (it->second.Life && it->second.Life->Alive) {
            ++it;
            continue;
        }
        _Gl.DeleteVertexArrays(1, &it->second.Vao);
        _Gl.DeleteBuffers(1, &it->second.Vertices);
        _Gl.DeleteBuffers(1, &it->second.Indices);
        // erase returns the entry after the removed one, so the loop steps forward by hand only
        // when it keeps an entry.
        it = _Meshes.erase(it);
    }
    for (auto it = _Textures.begin(); it != _Textures.end();) {
        if (it->second.Life && it->second.Life->Alive) {
            ++it;
            continue;
        }
        _Gl.DeleteTextures(1, &it->second.Id);
        it = _Textures.erase(it);
    }
}

// Has to run before the frame's views: they draw ranges of the buffers filled here and into the
// image prepared here. Effect vertices are uploaded once per frame, however many views use them.
void GlRenderBackEnd::BeginFrame(const RenderFrame& frame) {
    ++_Frames;
    if (_Frames % SweepEvery == 0) SweepCaches();
    if (!frame.ParticleVertices.empty()) {
        _Gl.BindBuffer(GL_ARRAY_BUFFER, _ParticleBuffer);
        // Replacing the whole buffer lets the driver hand out fresh storage instead of waiting for
        // draws of the last frame that still read the old one.
        _Gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.ParticleVertices.size_bytes()),
                       frame.ParticleVertices.data(), GL_STREAM_DRAW);
    }
    if (!frame.TrailVertices.empty()) {
        _Gl.BindBuffer(GL_ARRAY_BUFFER, _TrailBuffer);
        _Gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.TrailVertices.size_bytes()),
                       frame.TrailVertices.data(), GL_STREAM_DRAW);
    }
    // Whatever no camera covers stays black.
    _Gl.BindFramebuffer(GL_FRAMEBUFFER, _Framebuffer);
    _Gl.Viewport(0, 0, frame.Width, frame.Height);
    // A clear obeys the scissor rectangle and the colour and depth masks, so whatever the previous
    // frame left set is undone first.
    _Gl.Disable(GL_SCISSOR_TEST);
    _Gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    _Gl.DepthMask(GL_TRUE);
    _Gl.ClearColor(0, 0, 0, 1);
    _Gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    _ReflectionSize = frame.ReflectionSize;
    const float scale = std::clamp(frame.RenderScale, 0.25f, 1.f);
    // Rounded to the nearest pixel and at least 1 each way: 1281 by 720 at a scale of 0.5 gives
    // 641 by 360. DrawView rounds its viewport the same way, so a full-size view covers the image
    // exactly.
    const glm::ivec2 size(std::max(1, static_cast<int>(std::lround(frame.Width * scale))),
                          std::max(1, static_cast<int>(std::lround(frame.Height * scale))));
    // A request for 8 where the driver allows 4 becomes 4. Requests of 1 or less become 0, and so
    // does a driver limit of 1 in the next step, since one sample is no anti-aliasing.
    const int samples = frame.MsaaSamples > 1 ? std::min(frame.MsaaSamples, std::max(_MaxSamples, 1)) : 0;
    // PrepareViewImage may reset the whole struct, so Active and Scale are set after it, never
    // before.
    _Image.Active = PrepareViewImage(size, samples > 1 ? samples : 0);
    _Image.Scale = scale;
    if (_Image.Active) {
        _Gl.BindFramebuffer(GL_FRAMEBUFFER, ViewTarget());
        _Gl.Viewport(0, 0, size.x, size.y);
        _Gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
}

// Draws the casters' depth as seen from the light into the shadow map. It changes the framebuffer,
// viewport, program and culling, which is why DrawView runs it before setting up its own state.
void GlRenderBackEnd::DrawShadowMap(const ShadowView& shadow) {
    ResizeShadowMap(std::clamp(shadow.Resolution, 16, 4096));
    _Gl.BindFramebuffer(GL_FRAMEBUFFER, _ShadowFramebuffer);
    _Gl.Viewport(0, 0, _ShadowResolution, _ShadowResolution);
    // The map is cleared and drawn as a whole, so a scissor rectangle left by a view must not cut
    // into it.
    _Gl.Disable(GL_SCISSOR_TEST);
    _Gl.Disable(GL_BLEND);
    _Gl.Enable(GL_DEPTH_TEST);
    _Gl.DepthFunc(GL_LESS);
    _Gl.DepthMask(GL_TRUE);
    _Gl.Clear(GL_DEPTH_BUFFER_BIT);
    // Both faces cast, so open meshes (planes, cards) cast too; the offset keeps lit faces clean.
    _Gl.Disable(GL_CULL_FACE);
    _CullState = 0;
    _Gl.Enable(GL_POLYGON_OFFSET_FILL);
    _Gl.PolygonOffset(1.5f, 2.f);
    _Gl.UseProgram(_Depth.Id);
    _Gl.UniformMatrix4fv(_Depth.ViewProjection, 1, GL_FALSE, glm::value_ptr(shadow.LightViewProjection));
    for (const DrawItem& item : shadow.Casters) {
        GpuMesh* gpu = Upload(*item.Mesh);
        _Gl.BindVertexArray(gpu->Vao);
        _Gl.UniformMatrix4fv(_Depth.Model, 1, GL_FALSE, glm::value_ptr(*item.World));
        // A submesh is a range of the index buffer. GL wants its start in bytes, so index 300 is
        // byte 1200.
        _Gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.Range.Count), GL_UNSIGNED_INT,
                         Offset(item.Range.First * sizeof(std::uint32_t)));
    }
    _Gl.Disable(GL_POLYGON_OFFSET_FILL);
}

// Collects a material's values with the property block's overrides applied; a property the block
// lacks falls back to the material's. Reflectivity comes from the material alone. The base pass
// and the light passes both use this, so they agree on how a surface looks.
GlRenderBackEnd::SurfaceValues GlRenderBackEnd::SurfaceOf(const Material& material,
                                                           const MaterialPropertyBlock* block) {
    SurfaceValues values{material.Color, material.EmissionColor, material.SpecularColor, material.Shininess,
                         std::clamp(material.Reflectivity, 0.f, 1.f)};
    if (block != nullptr) {
        values.Color = block->GetColor(ShaderProperty::Color, values.Color);
        values.Emission = block->GetColor(ShaderProperty::EmissionColor, values.Emission);
        values.Specular = block->GetColor(ShaderProperty::SpecColor, values.Specular);
        values.Shininess = block->GetFloat(ShaderProperty::Shininess, values.Shininess);
    }
    // Clamped after the block is applied, so that an override is held to the same range as the
    // material's own value.
    values.Shininess = std::clamp(values.Shininess, 1.f, 1024.f);
    return values;
}

// Sends a surface to the lit program, which must be in use. Consecutive items with the same
// material and block skip the work, judged by address alone. The record must therefore be cleared
// when another program has been used or a material may have changed; DrawView does so at the start
// of each view.
void GlRenderBackEnd::SetMaterial(const Material& material, const MaterialPropertyBlock* block) {
    if (&material == _LastMaterial && block == _LastBlock) return;
    _LastMaterial = &material;
    _LastBlock = block;
    const SurfaceValues surface = SurfaceOf(material, block);
    const Color& color = surface.Color;
    _Gl.Uniform4f(_Lit.Color, color.r, color.g, color.b, color.a);
    _Gl.Uniform3f(_Lit.Emission, surface.Emission.r, surface.Emission.g, surface.Emission.b);
    _Gl.Uniform3f(_Lit.Specular, surface.Specular.r, surface.Specular.g, surface.Specular.b);
    _Gl.Uniform1f(_Lit.Shininess, surface.Shininess);
    _Gl.Uniform1f(_Lit.Reflectivity, surface.Reflectivity);
    _Gl.Uniform1i(_Lit.Unlit, material.Unlit ? 1 : 0);
    SetSurfaceTextures(material, _Lit.HasNormalMap, _Lit.TextureScale);
    _Gl.ActiveTexture(GL_TEXTURE0);
    _Gl.BindTexture(GL_TEXTURE_2D, TextureFor(material.MainTexture.Get()));
    SetCull(!material.DoubleSided);
}

// Shared by the lit and light-pass programs, which is why the uniform locations are passed in.
// Without a normal map, unit 3 keeps its old texture and the flag tells the shader not to use it.
// Unit 0 is left active, which callers count on when they bind the main texture next.
void GlRenderBackEnd::SetSurfaceTextures(const Material& material, GLint hasNormalMap, GLint textureScale) {
    const Texture* normals = material.NormalMap.Get();
    _Gl.Uniform1i(hasNormalMap, normals != nullptr ? 1 : 0);
    _Gl.Uniform1f(textureScale, material.TextureScale);
    if (normals == nullptr) return;
    // The unit is chosen before TextureFor, because an upload there binds to the active unit and
    // would otherwise replace the surface texture on unit 0.
    _Gl.ActiveTexture(GL_TEXTURE3);
    _Gl.BindTexture(GL_TEXTURE_2D, TextureFor(normals));
    _Gl.ActiveTexture(GL_TEXTURE0);
}

// Skips the GL call when culling is already as wanted. That holds only while _CullState is true to
// GL, so code that switches GL_CULL_FACE directly in the middle of a view sets _CullState as well.
void GlRenderBackEnd::SetCull(bool cull) {
    if (static_cast<int>(cull) == _CullState) return;
    if (cull)
        _Gl.Enable(GL_CULL_FACE);
    else
        _Gl.Disable(GL_CULL_FACE);
    _CullState = cull ? 1 : 0;
}

// Draws items with the lit program in the order given, so transparent ones must come sorted. Those
// blend over the picture and write no depth, so one transparent surface does not hide another
// drawn after it.
void GlRenderBackEnd::DrawItems(std::span<const DrawItem> items, bool transparent) {
    if (transparent) {
        _Gl.Enable(GL_BLEND);
        _Gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        _Gl.DepthMask(GL_FALSE);
    }
    for (const DrawItem& item : items) {
        GpuMesh* gpu = Upload(*item.Mesh);
        _Gl.BindVertexArray(gpu->Vao);
        SetMaterial(*item.Material, item.Block);
        const int receive = _ViewHasShadow && item.ReceiveShadows ? 1 : 0;
        // Neighbouring items mostly agree on shadows, so the uniform is sent only on a change.
        // DrawView sets both the record and the uniform at the start of a view.
        if (receive != _ShadowState) {
            _Gl.Uniform1i(_Lit.ShadowOn, receive);
            _ShadowState = receive;
        }
        // Opaque items are drawn with a light count of 0 and get their local lights from
        // DrawLightPasses, so the mask matters for transparent ones alone.
        if (transparent) SetItemLights(item.LightMask);
        _Gl.UniformMatrix4fv(_Lit.Model, 1, GL_FALSE, glm::value_ptr(*item.World));
        // Normals need the inverse transpose to stay perpendicular under uneven scale: a mesh
        // stretched by 2 along x has its normals scaled by 0.5 there. The world matrix must be
        // invertible, so a scale of 0 on an axis has no valid result.
        const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(*item.World));
        _Gl.UniformMatrix3fv(_Lit.NormalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        _Gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.Range.Count), GL_UNSIGNED_INT,
                         Offset(item.Range.First * sizeof(std::uint32_t)));
    }
    if (transparent) {
        _Gl.Disable(GL_BLEND);
        _Gl.DepthMask(GL_TRUE);
    }
}

void GlRenderBackEnd::SetItemLights(std::uint32_t mask) {
    // Drops bits of lights that were not uploaded: with 3 lights the kept bits are 0b111, and a
    // mask of 0b11010 becomes 0b010. At 32 lights the shift would be by the full width of the
    // type, which C++ leaves undefined, hence the condition.
    if (_ViewLights < 32) mask &= (1u << _ViewLights) - 1u;
    if (mask == _ItemLights) return;
    _ItemLights = mask;
    _Gl.Uniform1ui(_Lit.ItemLights, mask);
}

// The light-pass counterpart of SetMaterial. It has no emission or unlit flag to send, as those
// belong to the base pass, and does not check for repeats, which DrawLitItem does before calling.
// Unit 0 must be active.
void GlRenderBackEnd::SetLightPassMaterial(const Material& material, const MaterialPropertyBlock* block) {
    const SurfaceValues surface = SurfaceOf(material, block);
    const Color& color = surface.Color;
    _Gl.Uniform4f(_LightPass.Color, color.r, color.g, color.b, color.a);
    _Gl.Uniform3f(_LightPass.Specular, surface.Specular.r, surface.Specular.g, surface.Specular.b);
    _Gl.Uniform1f(_LightPass.Shininess, surface.Shininess);
    _Gl.Uniform1f(_LightPass.Reflectivity, surface.Reflectivity);
    SetSurfaceTextures(material, _LightPass.HasNormalMap, _LightPass.TextureScale);
    _Gl.BindTexture(GL_TEXTURE_2D, TextureFor(material.MainTexture.Get()));
    SetCull(!material.DoubleSided);
}

// Adds the local lights to the opaque surfaces already drawn, one light at a time. A surface is
// drawn again only for the lights in its mask, and within the part of the screen the light can
// reach. It must follow the opaque pass, whose depth it compares with, and ends with the lit
// program in use again.
void GlRenderBackEnd::DrawLightPasses(const RenderView& view) {
    const int lights = std::min(static_cast<int>(view.Lights.size()), GlShaders::MaxLights);
    if (lights == 0 || view.Opaque.empty()) return;
    _Gl.UseProgram(_LightPass.Id);
    _Gl.UniformMatrix4fv(_LightPass.ViewProjection, 1, GL_FALSE, glm::value_ptr(view.ViewProjection));
    _Gl.Uniform3f(_LightPass.CameraPosition, view.CameraPosition.x, view.CameraPosition.y, view.CameraPosition.z);
    // The pass only takes away the haze's share of its light; the haze's colour is the base pass's.
    _Gl.Uniform1f(_LightPass.FogDistance, std::max(view.Sky.FogDistance, 0.f));
    _Gl.ActiveTexture(GL_TEXTURE0);
    _Gl.Enable(GL_BLEND);
    // Source and destination are summed in full, so each pass adds its light to what the base pass
    // and earlier lights left.
    _Gl.BlendFunc(GL_ONE, GL_ONE);
    _Gl.DepthMask(GL_FALSE);
    // The same surface comes again at the depth already stored, so equal depth has to pass; the
    // usual LESS would reject all of it. Depth writes are off, as the depth is already right.
    _Gl.DepthFunc(GL_LEQUAL);
    for (int i = 0; i < lights; ++i) {
        const LightData& light = view.Lights[static_cast<std::size_t>(i)];
        SetPassLight(light);
        const LightPieces pieces = LightReach::Of(light);
        const float range = std::max(light.Range, 1e-3f);
        // On the first light the record still describes what the lit program was given. Unless it
        // is cleared, an item whose material matched it would be drawn without its values reaching
        // this program.
        _LastMaterial = nullptr;
        _LastBlock = nullptr;
        for (const DrawItem& item : view.Opaque) {
            // Bit i of an item's mask stands for entry i of view.Lights, so the order of that list
            // must not change after the masks are made. Unlit materials take no light.
            if ((item.LightMask & (1u << i)) != 0 && !item.Material->Unlit) DrawLitItem(view, item, pieces, range);
        }
    }
    // Back to the view's own scissor.
    const glm::ivec4 r = view.Viewport;
    _Gl.Scissor(r.x, r.y, r.z, r.w);
    _Gl.DepthFunc(GL_LESS);
    _Gl.DepthMask(GL_TRUE);
    _Gl.Disable(GL_BLEND);
    _Gl.UseProgram(_Lit.Id);
    // The record now describes the light-pass program, so it is cleared again before SetMaterial
    // next compares against it.
    _LastMaterial = nullptr;
    _LastBlock = nullptr;
}

// Packs a light into the vec4 layout that DrawView also uses for the transparent pass: range
// beside the position, kind beside the colour (2 for a spot, 1 otherwise), and the outer cone's
// cosine beside the direction. A change to the layout has to be made in both places.
void GlRenderBackEnd::SetPassLight(const LightData& light) {
    _Gl.Uniform4f(_LightPass.LightPosition, light.Position.x, light.Position.y, light.Position.z,
                  std::max(light.Range, 1e-3f));
    const glm::vec3 color = LinearLight(light.Color);
    _Gl.Uniform4f(_LightPass.LightColor, color.x, color.y, color.z,
                  light.Type == LightType::Spot ? 2.f : 1.f);
    const glm::vec3 direction = glm::normalize(light.Direction);
    _Gl.Uniform4f(_LightPass.LightDirection, direction.x, direction.y, direction.z, light.SpotCosOuter);
    _Gl.Uniform1f(_LightPass.LightCone, light.SpotCosInner);
}

// Draws one item for one light. The light's volume comes as several boxes, and their screen
// rectangles bound where pixels are shaded, so a light that touches a corner of a large mesh costs
// only that corner. An item that no piece reaches is left out before any material or mesh is set.
void GlRenderBackEnd::DrawLitItem(const RenderView& view, const DrawItem& item, const LightPieces& pieces,
                                  float range) {
    // Each piece's rectangle on this item, and their union.
    glm::ivec4 rects[LightPieces::Max];
    // Starts inverted, with its low corner at the largest int and its high corner at 0, so the
    // first rectangle found replaces it. Rectangles here hold two corners, (left, bottom, right,
    // top), not a corner and a size.
    glm::ivec4 all(std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 0, 0);
    long long area = 0;
    int seen = 0;
    for (int piece = 0; piece < pieces.Count; ++piece) {
        // The part of the piece's box that lies inside the item's bounds, as nothing of the item
        // can be lit outside it.
        const Bounds lit{glm::max(pieces.Boxes[piece].Min, item.WorldBounds.Min),
                         glm::min(pieces.Boxes[piece].Max, item.WorldBounds.Max)};
        const glm::ivec4 rect = rects[piece] = LightReach::ScreenRect(lit, view.ViewProjection, view.Viewport);
        if (rect.x >= rect.z) continue;
        area += static_cast<long long>(rect.z - rect.x) * (rect.w - rect.y);
        all = glm::ivec4(std::min(all.x, rect.x), std::min(all.y, rect.y), std::max(all.z, rect.z),
                         std::max(all.w, rect.w));
        ++seen;
    }
    if (seen == 0) return;
    if (item.Material != _LastMaterial || item.Block != _LastBlock) {
        SetLightPassMaterial(*item.Material, item.Block);
        _LastMaterial = item.Material;
        _LastBlock = item.Block;
    }
    GpuMesh* gpu = Upload(*item.Mesh);
    _Gl.BindVertexArray(gpu->Vao);
    _Gl.UniformMatrix4fv(_LightPass.Model, 1, GL_FALSE, glm::value_ptr(*item.World));
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(*item.World));
    _Gl.UniformMatrix3fv(_LightPass.NormalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    // Where the pieces overlap much, one draw over their union costs less than one a piece.
    const long long unionArea = static_cast<long long>(all.z - all.x) * (all.w - all.y);
    if (seen == 1 || static_cast<double>(area) >= MergeOverlap * static_cast<double>(unionArea)) {
        // One draw stands for all pieces, so its slice is wide enough to take in the light's whole
        // range on both sides.
        DrawLitSlice(item, all, -2.f * range, 2.f * range);
        return;
    }
    for (int piece = 0; piece < pieces.Count; ++piece) {
        if (rects[piece].x >= rects[piece].z) continue;
        // Pieces divide the range evenly, and one slice ends exactly where the next begins because
        // both bounds come from the same formula. With a range of 10 and 4 pieces they are 0 to
        // 2.5, 2.5 to 5, 5 to 7.5 and 7.5 to 20; the last reaches past the range so that rounding
        // cuts nothing off.
        const float from = range * static_cast<float>(piece) / static_cast<float>(pieces.Count);
        const float to = piece == pieces.Count - 1
                             ? 2.f * range
                             : range * static_cast<float>(piece + 1) / static_cast<float>(pieces.Count);
        DrawLitSlice(item, rects[piece], from, to);
    }
}

void GlRenderBackEnd::DrawLitSlice(const DrawItem& item, const glm::ivec4& rect, float from, float to) {
    _Gl.Uniform2f(_LightPass.Slice, from, to);
    // Turns the two corners into the origin and size that GL expects: (50, 0, 150, 50) becomes 100
    // by 50 at (50, 0). The scissor test itself is already on, set by DrawView.
    _Gl.Scissor(rect.x, rect.y, rect.z - rect.x, rect.w - rect.y);
    _Gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.Range.Count), GL_UNSIGNED_INT,
                     Offset(item.Range.First * sizeof(std::uint32_t)));
}

void GlRenderBackEnd::DrawSky(const RenderView& view) {
    DrawSkyFor(view.ViewProjection, view.CameraPosition, view.Sky, view.Sun, view.Time);
}

// Draws the sky over the whole viewport with one triangle, whose pixels are turned back into world
// directions by the inverse matrix. The view and the reflection cube's faces share it. Sky and sun
// colours go as they come, without the Linear and LinearLight steps DrawView applies for the lit
// shader.
void GlRenderBackEnd::DrawSkyFor(const glm::mat4& viewProjection, const Vector3& camera, const SkyConfig& sky,
                                 const LightData* sun, float time) {
    _Gl.UseProgram(_Sky.Id);
    const glm::mat4 inverse = glm::inverse(viewProjection);
    _Gl.UniformMatrix4fv(_Sky.InverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
    _Gl.Uniform3f(_Sky.CameraPosition, camera.x, camera.y, camera.z);
    _Gl.Uniform3f(_Sky.Zenith, sky.ZenithColor.r, sky.ZenithColor.g, sky.ZenithColor.b);
    _Gl.Uniform3f(_Sky.Horizon, sky.HorizonColor.r, sky.HorizonColor.g, sky.HorizonColor.b);
    _Gl.Uniform3f(_Sky.Ground, sky.GroundColor.r, sky.GroundColor.g, sky.GroundColor.b);
    _Gl.Uniform1i(_Sky.HasSun, sun != nullptr ? 1 : 0);
    if (sun != nullptr) {
        const glm::vec3 d = glm::normalize(sun->Direction);
        _Gl.Uniform3f(_Sky.SunDirection, d.x, d.y, d.z);
        _Gl.Uniform3f(_Sky.SunColor, sun->Color.x, sun->Color.y, sun->Color.z);
        // SunSize is the disc's full width in degrees, while the shader compares with the cosine
        // of the half angle: a size of 2 gives the cosine of 1 degree, about 0.99985.
        _Gl.Uniform1f(_Sky.SunCos, std::cos(std::clamp(sky.SunSize, 0.05f, 30.f) * 0.5f * math::Deg2Rad));
        _Gl.Uniform1f(_Sky.SunGlow, std::clamp(sky.SunGlow, 0.f, 1.f));
    }
    _Gl.Uniform1f(_Sky.CloudCover, std::clamp(sky.CloudCover, 0.f, 1.f));
    _Gl.Uniform3f(_Sky.CloudColor, sky.CloudColor.r, sky.CloudColor.g, sky.CloudColor.b);
    // The layer's noise cells are CloudCellMetres across; the wind blows along +x, a little +z.
    const float drift = time * sky.CloudSpeed / CloudCellMetres;
    _Gl.Uniform2f(_Sky.CloudOffset, std::fmod(drift, 1000.f), std::fmod(drift * 0.3f, 1000.f));
    // At the far plane behind everything drawn: only the pixels still at the cleared depth.
    // The triangle winds counter-clockwise, so culling would drop it.
    _Gl.Disable(GL_CULL_FACE);
    // Recorded so that the next SetCull(true) switches culling back on for the transparent items.
    _CullState = 0;
    _Gl.DepthFunc(GL_LEQUAL);
    _Gl.DepthMask(GL_FALSE);
    _Gl.BindVertexArray(_EmptyVao);
    _Gl.DrawArrays(GL_TRIANGLES, 0, 3);
    _Gl.DepthMask(GL_TRUE);
    _Gl.DepthFunc(GL_LESS);
}

// Redraws the sky into a cube map that shiny surfaces reflect, but only when its size, the sky's
// settings or the sun have changed. The view's time is not compared, so drifting clouds alone do
// not cause a redraw. It leaves its own framebuffer and viewport set, and DrawView sets both again
// afterwards.
void GlRenderBackEnd::UpdateEnvironment(const RenderView& view) {
    const int size = _ReflectionSize > 0 ? std::clamp(_ReflectionSize, 8, 512) : 0;
    // A reflection size of 0 or less turns reflections off. An existing cube is kept but not used,
    // as DrawView checks the size too.
    if (size == 0) return;
    static_assert(std::is_trivially_copyable_v<SkyConfig>, "the cube compares skies byte for byte");
    // With no sun, direction and colour count as zero, so a sun that appears or goes away shows up
    // as a change.
    const glm::vec3 sun = view.Sun != nullptr ? glm::normalize(view.Sun->Direction) : glm::vec3(0.f);
    const glm::vec3 sunColor = view.Sun != nullptr ? view.Sun->Color : glm::vec3(0.f);
    if (_EnvironmentDrawn && size == _EnvironmentSize && sun == _EnvironmentSun && sunColor == _EnvironmentSunColor &&
        std::memcmp(&view.Sky, &_EnvironmentSky, sizeof(SkyConfig)) == 0) {
        return;
    }
    if (size != _EnvironmentSize || _Environment == 0) {
        if (_Environment == 0) _Gl.GenTextures(1, &_Environment);
        _Gl.BindTexture(GL_TEXTURE_CUBE_MAP, _Environment);
        for (int face = 0; face < 6; ++face) {
            // Only the largest level gets storage here; GenerateMipmap makes the smaller ones from
            // it once the faces are drawn. Until then the texture is incomplete under its mipmap
            // filter.
            _Gl.TexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, static_cast<GLint>(_ImageFormat), size, size, 0,
                           GL_RGBA, _ImageType, nullptr);
        }
        _Gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        _Gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        _Gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        _Gl.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        _EnvironmentSize = size;
        if (_EnvironmentFramebuffer == 0) _Gl.GenFramebuffers(1, &_EnvironmentFramebuffer);
    }
    _EnvironmentSky = view.Sky;
    _EnvironmentSun = sun;
    _EnvironmentSunColor = sunColor;
    _EnvironmentDrawn = true;
    // Each face is the sky seen through a 90-degree camera at the centre; the faces' up
    // vectors follow the cube map's layout, so a lookup by world direction finds its texel.
    static const glm::vec3 forward[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    static const glm::vec3 up[6] = {{0, -1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, -1, 0}};
    RenderView face = view;
    // The face matrices look out from the origin and the sky shader is also given the camera's
    // position, so the two must agree for the directions to come out right.
    face.CameraPosition = Vector3(0.f);
    face.Projection = glm::perspectiveRH_NO(glm::radians(90.f), 1.f, 0.1f, 10.f);
    _Gl.BindFramebuffer(GL_FRAMEBUFFER, _EnvironmentFramebuffer);
    // The cube is stored in the same format as the view image and needs the same encoding.
    // DrawView sets the switch again for its own target.
    SetSrgbWrites(true);
    _Gl.Viewport(0, 0, size, size);
    _Gl.Disable(GL_SCISSOR_TEST);
    _Gl.Disable(GL_BLEND);
    for (int i = 0; i < 6; ++i) {
        // No depth is attached to this framebuffer, so the depth test passes for all pixels and no
        // clear is needed: the triangle covers the whole face.
        _Gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, _Environment,
                                 0);
        face.View = glm::lookAtRH(glm::vec3(0.f), forward[i], up[i]);
        face.ViewProjection = face.Projection * face.View;
        DrawSky(face);
    }
    _Gl.BindTexture(GL_TEXTURE_CUBE_MAP, _Environment);
    // Must come after all six faces are drawn. The smaller levels hold blurrier copies of the sky,
    // and DrawView tells the shader how many there are.
    _Gl.GenerateMipmap(GL_TEXTURE_CUBE_MAP);
    _Gl.BindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

// Sets how many shadow-map lookups soften an edge, and where they lie. The lit program must be in
// use. Its uniforms keep their values between views, so an unchanged count returns at once.
void GlRenderBackEnd::SetShadowFilter(int taps) {
    taps = std::clamp(taps, 1, MaxShadowTaps);
    if (taps == _ShadowTaps) return;
    _ShadowTaps = taps;
    _Gl.Uniform1i(_Lit.ShadowTaps, taps);
    if (taps <= 1) return;
    // A sunflower spiral: evenly spread over the disc for any count, so the edge stays
    // centred on the caster's outline.
    glm::vec2 disc[MaxShadowTaps];
    for (int i = 0; i < taps; ++i) {
        // The square root gives each tap an equal share of the disc's area; without it they would
        // crowd at the centre. With 4 taps the first lies at 1.6 * sqrt(0.125), about 0.57 texels,
        // and the last at about 1.5, inside the radius of 1.6.
        const float radius = ShadowFilterTexels * std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(taps));
        const float angle = static_cast<float>(i) * 2.39996323f;
        disc[i] = radius * glm::vec2(std::cos(angle), std::sin(angle));
    }
    _Gl.Uniform2fv(_Lit.ShadowDisc, taps, glm::value_ptr(disc[0]));
}

// Additive effects add their light to what is behind them; others cover it by their alpha. Source
// alpha weighs the effect in both cases, so a faded one vanishes either way.
void GlRenderBackEnd::SetBlend(EffectBlend blend) {
    _Gl.BlendFunc(GL_SRC_ALPHA, blend == EffectBlend::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

// Draws the view's particles as quads turned to the camera, one instance per particle. Blending,
// depth state and framebuffer are DrawView's to set before the call.
void GlRenderBackEnd::DrawParticles(const RenderView& view) {
    if (view.Particles.empty()) return;
    _Gl.UseProgram(_Particle.Id);
    _Gl.UniformMatrix4fv(_Particle.ViewProjection, 1, GL_FALSE, glm::value_ptr(view.ViewProjection));
    // The rows of the view matrix's rotation are the camera's axes in world space. glm indexes the
    // column first, so a row is gathered from three columns.
    const glm::vec3 right(view.View[0][0], view.View[1][0], view.View[2][0]);
    const glm::vec3 up(view.View[0][1], view.View[1][1], view.View[2][1]);
    _Gl.Uniform3f(_Particle.CameraRight, right.x, right.y, right.z);
    _Gl.Uniform3f(_Particle.CameraUp, up.x, up.y, up.z);
    _Gl.Uniform3f(_Particle.CameraPosition, view.CameraPosition.x, view.CameraPosition.y, view.CameraPosition.z);
    const glm::vec3 fog = Linear(view.Sky.HorizonColor);
    _Gl.Uniform3f(_Particle.FogColor, fog.r, fog.g, fog.b);
    _Gl.Uniform1f(_Particle.FogDistance, std::max(view.Sky.FogDistance, 0.f));
    // Stored depth d (0..1) back to distance: w = P32 * P23 / ((2d - 1) * P23 - P22).
    const glm::mat4& p = view.Projection;
    // The parts of the formula above that do not depend on the pixel. With near 1 and far 3 in a
    // left-handed projection, P22 is 2, P32 is -3 and P23 is 1: d = 0 gives -3 / (-1 - 2) = 1 and
    // d = 1 gives -3 / (1 - 2) = 3, the two planes.
    _Gl.Uniform3f(_Particle.DepthToDistance, p[3][2] * p[2][3], p[2][3], p[2][2]);
    // Without the offscreen image there is no depth texture to read. The flag turns the fade off,
    // and the white texel keeps the sampler on a complete texture.
    _Gl.Uniform1i(_Particle.DepthFade, _Image.Active ? 1 : 0);
    _Gl.ActiveTexture(GL_TEXTURE2);
    _Gl.BindTexture(GL_TEXTURE_2D, _Image.Active ? _Image.Depth : _White);
    _Gl.BindVertexArray(_ParticleVao);
    _Gl.BindBuffer(GL_ARRAY_BUFFER, _ParticleBuffer);
    _Gl.ActiveTexture(GL_TEXTURE0);
    for (const EffectBatch& batch : view.Particles) {
        if (batch.Count == 0) continue;
        // This GL version has no draw call that starts at a later instance, so the pointers are
        // moved to the batch's first particle instead. A batch starting at 10 has its centres at
        // byte 320 and its tints at 336. _ParticleBuffer must be bound, as the pointers refer to
        // it.
        const std::size_t base = static_cast<std::size_t>(batch.First) * sizeof(ParticleVertex);
        _Gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), Offset(base));
        _Gl.VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), Offset(base + 16));
        const Texture* texture = batch.Material ? batch.Material->MainTexture.Get() : nullptr;
        const Color color = batch.Material ? batch.Material->Color : Color{};
        _Gl.Uniform4f(_Particle.Color, color.r, color.g, color.b, color.a);
        // With no texture, the flag asks the shader for a soft shape of its own, as the white
        // texel alone would show a plain square.
        _Gl.Uniform1i(_Particle.Soft, texture == nullptr ? 1 : 0);
        _Gl.Uniform1i(_Particle.Additive, batch.Blend == EffectBlend::Additive ? 1 : 0);
        _Gl.BindTexture(GL_TEXTURE_2D, TextureFor(texture));
        SetBlend(batch.Blend);
        _Gl.DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(batch.Count));
    }
}

// Draws each trail batch as one triangle strip from the frame's trail buffer. The pointers set in
// Initialize cover the whole buffer, so a batch only needs its first vertex. DrawView sets the
// blending, depth and culling state beforehand.
void GlRenderBackEnd::DrawTrails(const RenderView& view) {
    if (view.Trails.empty()) return;
    _Gl.UseProgram(_Trail.Id);
    _Gl.UniformMatrix4fv(_Trail.ViewProjection, 1, GL_FALSE, glm::value_ptr(view.ViewProjection));
    _Gl.Uniform3f(_Trail.CameraPosition, view.CameraPosition.x, view.CameraPosition.y, view.CameraPosition.z);
    const glm::vec3 fog = Linear(view.Sky.HorizonColor);
    _Gl.Uniform3f(_Trail.FogColor, fog.r, fog.g, fog.b);
    _Gl.Uniform1f(_Trail.FogDistance, std::max(view.Sky.FogDistance, 0.f));
    _Gl.BindVertexArray(_TrailVao);
    _Gl.ActiveTexture(GL_TEXTURE0);
    for (const EffectBatch& batch : view.Trails) {
        // Fewer than four vertices do not make one full quad of the strip.
        if (batch.Count < 4) continue;
        const Color color = batch.Material ? batch.Material->Color : Color{};
        _Gl.Uniform4f(_Trail.Color, color.r, color.g, color.b, color.a);
        _Gl.Uniform1i(_Trail.Additive, batch.Blend == EffectBlend::Additive ? 1 : 0);
        _Gl.BindTexture(GL_TEXTURE_2D, TextureFor(batch.Material ? batch.Material->MainTexture.Get() : nullptr));
        SetBlend(batch.Blend);
        _Gl.DrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(batch.First), static_cast<GLsizei>(batch.Count));
    }
}

// Draws one camera's view in a fixed order: shadow map, reflection cube, opaque, local lights,
// sky, transparent, trails, resolve, particles, tone map. The first two use other framebuffers and
// so come before the view's own state is set. Later passes depend on the depth or colour left by
// earlier ones, so they cannot be moved freely.
void GlRenderBackEnd::DrawView(const RenderView& view) {
    const bool shadow = view.Shadow != nullptr && SupportsShadows() && !view.Shadow->Casters.empty();
    // Clears an error left by work before this view, so that it is not put down to the shadow
    // pass.
    CheckPass("frame start");
    if (shadow) DrawShadowMap(*view.Shadow);
    CheckPass("shadow map");
    if (view.Clear == CameraClear::Sky) UpdateEnvironment(view);
    CheckPass("reflection cube");

    _Gl.BindFramebuffer(GL_FRAMEBUFFER, ViewTarget());
    SetSrgbWrites(_Image.Active);
    glm::ivec4 r = view.Viewport;
    if (_Image.Active) {
        // The viewport comes in target pixels and the image may be smaller. At a scale of 0.5, a
        // view 1281 wide starting at 0 becomes 641 wide. Width and height stay at least 1 so that
        // a tiny view does not vanish.
        const auto scaled = [this](int pixels) { return static_cast<int>(std::lround(pixels * _Image.Scale)); };
        r = {scaled(r.x), scaled(r.y), std::max(1, scaled(r.z)), std::max(1, scaled(r.w))};
    }
    _Gl.Viewport(r.x, r.y, r.z, r.w);
    _Gl.Scissor(r.x, r.y, r.z, r.w);
    // A clear ignores the viewport but obeys the scissor, so this keeps the clears below from
    // wiping other cameras' views.
    _Gl.Enable(GL_SCISSOR_TEST);
    // With depth writes off, the depth clear would do nothing.
    _Gl.DepthMask(GL_TRUE);
    switch (view.Clear) {
    case CameraClear::Sky: {
        const glm::vec3 horizon = Linear(view.Sky.HorizonColor);
        _Gl.ClearColor(horizon.r, horizon.g, horizon.b, 1);
        _Gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    }
    case CameraClear::SolidColor: {
        const glm::vec3 clear = Linear(view.ClearColor);
        _Gl.ClearColor(clear.r, clear.g, clear.b, view.ClearColor.a);
        _Gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    }
    case CameraClear::DepthOnly: _Gl.Clear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClear::Nothing: break;
    }
    _Gl.Enable(GL_DEPTH_TEST);
    _Gl.DepthFunc(GL_LESS);
    _Gl.Disable(GL_BLEND);
    // Meshes are wound clockwise seen from their front in this left-handed world.
    _Gl.FrontFace(GL_CW);
    _Gl.CullFace(GL_BACK);
    _Gl.Enable(GL_CULL_FACE);
    _CullState = 1;

    _Gl.UseProgram(_Lit.Id);
    _LastMaterial = nullptr;
    _LastBlock = nullptr;
    _Gl.UniformMatrix4fv(_Lit.ViewProjection, 1, GL_FALSE, glm::value_ptr(view.ViewProjection));
    _Gl.Uniform3f(_Lit.CameraPosition, view.CameraPosition.x, view.CameraPosition.y, view.CameraPosition.z);
    const SkyConfig& sky = view.Sky;
    const float ambient = std::clamp(sky.AmbientIntensity, 0.f, 2.f);
    const glm::vec3 skyLight = AmbientLight(Color::Lerp(sky.ZenithColor, sky.HorizonColor, 0.5f), ambient);
    const glm::vec3 groundLight = AmbientLight(sky.GroundColor, ambient);
    _Gl.Uniform3f(_Lit.SkyColor, skyLight.r, skyLight.g, skyLight.b);
    _Gl.Uniform3f(_Lit.GroundColor, groundLight.r, groundLight.g, groundLight.b);
    const glm::vec3 fog = Linear(sky.HorizonColor);
    _Gl.Uniform3f(_Lit.FogColor, fog.r, fog.g, fog.b);
    _Gl.Uniform1f(_Lit.FogDistance, std::max(sky.FogDistance, 0.f));
    // The cube is redrawn only by views that clear to the sky, but other views may still reflect
    // the last one drawn.
    const bool environment = _EnvironmentDrawn && _ReflectionSize > 0;
    _Gl.Uniform1i(_Lit.HasEnvironment, environment ? 1 : 0);
    // The cube's smallest level: 256 texels a side give 8. The lit shader can use it to pick a
    // blurrier level for a duller surface.
    _Gl.Uniform1f(_Lit.EnvironmentMips, environment ? std::log2(static_cast<float>(_EnvironmentSize)) : 0.f);
    _Gl.ActiveTexture(GL_TEXTURE2);
    _Gl.BindTexture(GL_TEXTURE_CUBE_MAP, environment ? _Environment : _BlackCube);
    _Gl.Uniform1i(_Lit.HasSun, view.Sun != nullptr ? 1 : 0);
    if (view.Sun != nullptr) {
        const glm::vec3 d = glm::normalize(view.Sun->Direction);
        _Gl.Uniform3f(_Lit.SunDirection, d.x, d.y, d.z);
        const glm::vec3 sunLight = LinearLight(view.Sun->Color);
        _Gl.Uniform3f(_Lit.SunColor, sunLight.x, sunLight.y, sunLight.z);
    }
    glm::vec4 positions[GlShaders::MaxLights], colors[GlShaders::MaxLights], directions[GlShaders::MaxLights],
        cones[GlShaders::MaxLights];
    const int lights = std::min(static_cast<int>(view.Lights.size()), GlShaders::MaxLights);
    for (int i = 0; i < lights; ++i) {
        const LightData& light = view.Lights[static_cast<std::size_t>(i)];
        // The range is kept just above zero, the same limit that DrawLightPasses and SetPassLight
        // use, so a light behaves alike on opaque and transparent surfaces.
        positions[i] = glm::vec4(light.Position, std::max(light.Range, 1e-3f));
        colors[i] = glm::vec4(LinearLight(light.Color), light.Type == LightType::Spot ? 2.f : 1.f);
        directions[i] = glm::vec4(glm::normalize(light.Direction), light.SpotCosOuter);
        cones[i] = glm::vec4(light.SpotCosInner, 0, 0, 0);
    }
    _ViewLights = lights;
    // With fewer than 32 lights a trimmed mask cannot have all bits set, so the first transparent
    // item differs from this value and sends its mask.
    _ItemLights = ~0u;
    // Opaque items take their local lights in the light passes.
    _Gl.Uniform1i(_Lit.LightCount, 0);
    if (lights > 0) {
        _Gl.Uniform4fv(_Lit.LightPosition, lights, glm::value_ptr(positions[0]));
        _Gl.Uniform4fv(_Lit.LightColor, lights, glm::value_ptr(colors[0]));
        _Gl.Uniform4fv(_Lit.LightDirection, lights, glm::value_ptr(directions[0]));
        _Gl.Uniform4fv(_Lit.LightCone, lights, glm::value_ptr(cones[0]));
    }
    _ViewHasShadow = shadow;
    _ShadowState = shadow ? 1 : 0;
    _Gl.Uniform1i(_Lit.ShadowOn, _ShadowState);
    _Gl.ActiveTexture(GL_TEXTURE1);
    // Bound even when the view casts no shadow, so the shadow sampler has a depth texture behind
    // it whenever the lit program draws.
    _Gl.BindTexture(GL_TEXTURE_2D, _ShadowMap);
    if (shadow) {
        // Clip space to texture space happens in the shader (* 0.5 + 0.5).
        _Gl.UniformMatrix4fv(_Lit.ShadowMatrix, 1, GL_FALSE, glm::value_ptr(view.Shadow->LightViewProjection));
        _Gl.Uniform1f(_Lit.ShadowTexel, 1.f / static_cast<float>(_ShadowResolution));
        // Depth of the ortho box runs over its z extent; see RenderSystem's shadow volume.
        const glm::mat4& m = view.Shadow->LightViewProjection;
        // Row 2 of the matrix tells how much clip-space z changes per metre, and the half turns
        // the -1..1 span into the map's 0..1. For a box 200 m deep the row's length is 0.01, so a
        // metre is 0.005 of depth and the 2 cm bias is 0.0001. The bias thus stays the same in
        // metres for any box.
        const float depthPerMetre = glm::length(glm::vec3(m[0][2], m[1][2], m[2][2])) * 0.5f;
        _Gl.Uniform1f(_Lit.ShadowBias, ShadowBiasMetres * depthPerMetre);
        // The box spans 2 / |row 0| m across; one texel is that over the resolution.
        const float texelMetres =
            2.f / (glm::length(glm::vec3(m[0][0], m[1][0], m[2][0])) * static_cast<float>(_ShadowResolution));
        _Gl.Uniform1f(_Lit.ShadowNormalOffset, ShadowNormalTexels * texelMetres);
        SetShadowFilter(view.Shadow->Filter);
    }
    _Gl.ActiveTexture(GL_TEXTURE0);

    CheckPass("view setup");
    DrawItems(view.Opaque, false);
    CheckPass("opaque");
    DrawLightPasses(view);
    CheckPass("local light");
    // Drawn after the opaque surfaces, so only the pixels they left open are shaded, and before
    // anything that blends, which needs the sky already behind it.
    if (view.Clear == CameraClear::Sky) DrawSky(view);
    CheckPass("sky");
    if (!view.Transparent.empty()) {
        _Gl.UseProgram(_Lit.Id);
        // The lit program's other uniforms still hold this view's values. Transparent items blend
        // by order, so they take their local lights within the single draw instead of in extra
        // passes; this count turns that on.
        _Gl.Uniform1i(_Lit.LightCount, lights);
        DrawItems(view.Transparent, true);
    }
    CheckPass("transparent");
    if (!view.Trails.empty()) {
        _Gl.Enable(GL_BLEND);
        _Gl.DepthMask(GL_FALSE);
        // Trails are flat ribbons seen from either side, so back faces must not be dropped.
        _Gl.Disable(GL_CULL_FACE);
        _CullState = 0;
        DrawTrails(view);
        _Gl.DepthMask(GL_TRUE);
        _Gl.Disable(GL_BLEND);
    }
    CheckPass("trail");
    // Comes after trails, the last pass drawn with multiple samples, and before particles, which
    // read the single-sampled depth.
    ResolveView(r);
    CheckPass("resolve");
    if (!view.Particles.empty()) {
        // With the view's depth readable, particles do their own depth test (and fade near
        // surfaces), drawing into the colour alone.
        if (_Image.Active) {
            _Gl.BindFramebuffer(GL_FRAMEBUFFER, _Image.ColorOnly);
            _Gl.Viewport(r.x, r.y, r.z, r.w);
            _Gl.Scissor(r.x, r.y, r.z, r.w);
            _Gl.Disable(GL_DEPTH_TEST);
        }
        _Gl.Enable(GL_BLEND);
        _Gl.DepthMask(GL_FALSE);
        _Gl.Disable(GL_CULL_FACE);
        _CullState = 0;
        DrawParticles(view);
        _Gl.DepthMask(GL_TRUE);
        _Gl.Disable(GL_BLEND);
        _Gl.Enable(GL_DEPTH_TEST);
        _Gl.ActiveTexture(GL_TEXTURE2);
        // The depth texture is attached again when a later view is drawn, and must not stay bound
        // for sampling then.
        _Gl.BindTexture(GL_TEXTURE_2D, 0);
        _Gl.ActiveTexture(GL_TEXTURE0);
    }
    CheckPass("particle");
    ToneMapView(view, r);
    CheckPass("tone map");
    _Gl.Disable(GL_SCISSOR_TEST);
    _Gl.BindVertexArray(0);
}

// Draws the 2D commands over the finished views, straight into the target framebuffer and in the
// order they were added. Commands share one vertex and one index buffer, uploaded once per call.
// It has to come after the views, as each view's tone map overwrites its rectangle.
void GlRenderBackEnd::DrawOverlay(const OverlayBatch& batch) {
    if (batch.Commands().empty()) return;
    const glm::ivec2 size = _Size();
    _Gl.BindFramebuffer(GL_FRAMEBUFFER, _Framebuffer);
    _Gl.Viewport(0, 0, size.x, size.y);
    _Gl.Disable(GL_DEPTH_TEST);
    // _CullState is left as it is here, because a view's passes set both culling and the record
    // before relying on them.
    _Gl.Disable(GL_CULL_FACE);
    _Gl.Enable(GL_BLEND);
    _Gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    _Gl.UseProgram(_Overlay.Id);
    _Gl.Uniform2f(_Overlay.Screen, static_cast<float>(std::max(size.x, 1)), static_cast<float>(std::max(size.y, 1)));
    _Gl.BindVertexArray(_OverlayVao);
    _Gl.BindBuffer(GL_ARRAY_BUFFER, _OverlayVertices);
    _Gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.Vertices().size() * sizeof(OverlayVertex)),
                   batch.Vertices().data(), GL_STREAM_DRAW);
    // The index buffer needs no bind of its own, since _OverlayVao holds it.
    _Gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.Indices().size() * sizeof(std::uint32_t)),
                   batch.Indices().data(), GL_STREAM_DRAW);
    _Gl.ActiveTexture(GL_TEXTURE0);
    // Starts as the default settings, and the uniforms sent below have to stand for the same ones:
    // a command equal to field sends nothing, so a mismatch would show on plain images.
    OverlayDistanceField field;
    _Gl.Uniform1i(_Overlay.DistanceField, 0);
    _Gl.Uniform1f(_Overlay.Spread, 1.f);
    _Gl.Uniform1f(_Overlay.Dilate, 0.f);
    _Gl.Uniform1f(_Overlay.Soften, 0.f);
    for (const OverlayCommand& command : batch.Commands()) {
        if (command.IndexCount == 0) continue;
        if (command.DistanceField != field) {
            field = command.DistanceField;
            _Gl.Uniform1i(_Overlay.DistanceField, field.Enabled ? 1 : 0);
            _Gl.Uniform1f(_Overlay.Spread, field.Spread);
            _Gl.Uniform1f(_Overlay.Dilate, field.Dilate);
            _Gl.Uniform1f(_Overlay.Soften, field.Soften);
        }
        // An empty clip means no clipping, not that nothing is visible.
        if (command.Clip.IsEmpty()) {
            _Gl.Disable(GL_SCISSOR_TEST);
        } else {
            // Rounded outward so that partly covered pixels are kept: 10.4 to 20.2 becomes 10 to
            // 21, a width of 11. The size is held at 0 or more, as GL rejects a negative one.
            const int x0 = static_cast<int>(std::floor(command.Clip.Min.x));
            const int y0 = static_cast<int>(std::floor(command.Clip.Min.y));
            const int x1 = static_cast<int>(std::ceil(command.Clip.Max.x));
            const int y1 = static_cast<int>(std::ceil(command.Clip.Max.y));
            _Gl.Enable(GL_SCISSOR_TEST);
            _Gl.Scissor(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
        }
        _Gl.BindTexture(GL_TEXTURE_2D, TextureFor(command.Image));
        _Gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.IndexCount), GL_UNSIGNED_INT,
                         Offset(command.FirstIndex * sizeof(std::uint32_t)));
    }
    _Gl.Disable(GL_SCISSOR_TEST);
    _Gl.Disable(GL_BLEND);
    _Gl.Enable(GL_DEPTH_TEST);
    _Gl.BindVertexArray(0);
    CheckPass("overlay");
}

// Catches a GL error from anywhere in the frame that the pass checks did not already take. Those
// checks can be switched off, while this one runs each frame.
void GlRenderBackEnd::EndFrame() {
    const GLenum error = _Gl.GetError();
    if (error != GL_NO_ERROR && !_ReportedError) {
        // Once: a broken frame repeats every frame.
        _ReportedError = true;
        Log::Error("Renderer: OpenGL error " + std::to_string(error) + " during a frame");
    }
}

} // namespace engine
