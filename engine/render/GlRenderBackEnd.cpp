#include "engine/render/GlRenderBackEndInternal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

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

static_assert(sizeof(ParticleVertex) == 32, "the particle shader reads two vec4 per particle");
static_assert(sizeof(TrailVertex) == 48, "the trail shader reads three vec4 per vertex");
static_assert(sizeof(OverlayVertex) == 32, "the overlay shader reads vec2, vec2, vec4");

constexpr int MeshStride = 8;             // floats per vertex: position, normal, uv
constexpr std::uint64_t SweepEvery = 240; // frames between frees of dead GPU copies
constexpr float ShadowBiasMetres = 0.04f; // depth bias of the sun shadow, in world units
constexpr float CloudCellMetres = 400.f;   // size of one noise cell of the cloud layer
// Anisotropic filtering's texture parameter and limit query (EXT/ARB_texture_filter_anisotropic).
constexpr GLenum MaxAnisotropy = 0x84FE;
constexpr GLenum MaxAnisotropyLimit = 0x84FF;

const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

} // namespace

GlRenderBackEnd::GlRenderBackEnd(const GlApi& api, std::function<glm::ivec2()> size, unsigned framebuffer)
    : _Gl(api), _Size(std::move(size)), _Framebuffer(framebuffer) {}

GlRenderBackEnd::~GlRenderBackEnd() { Release(); }

GLuint GlRenderBackEnd::Compile(const char* vertex, const char* fragment, const char* name, std::string& failure,
                                 const char* fragmentPrelude) {
    const char* header = _Gl.IsEs ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                    "precision highp sampler2DShadow;\n"
                                  : "#version 330 core\n";
    auto stage = [&](GLenum type, const char* source) -> GLuint {
        const GLuint shader = _Gl.CreateShader(type);
        const char* prelude = type == GL_FRAGMENT_SHADER && fragmentPrelude != nullptr ? fragmentPrelude : "";
        const char* parts[3] = {header, prelude, source};
        _Gl.ShaderSource(shader, 3, parts, nullptr);
        _Gl.CompileShader(shader);
        GLint ok = 0;
        _Gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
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
        _Gl.DeleteShader(vs);
        return 0;
    }
    const GLuint program = _Gl.CreateProgram();
    _Gl.AttachShader(program, vs);
    _Gl.AttachShader(program, fs);
    _Gl.LinkProgram(program);
    _Gl.DeleteShader(vs);
    _Gl.DeleteShader(fs);
    GLint ok = 0;
    _Gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[2048] = {};
        _Gl.GetProgramInfoLog(program, sizeof(text), nullptr, text);
        failure = std::string(name) + " program: " + text;
        _Gl.DeleteProgram(program);
        return 0;
    }
    return program;
}

bool GlRenderBackEnd::Initialize(std::string& failure) {
    auto u = [this](GLuint program, const char* uniform) { return _Gl.GetUniformLocation(program, uniform); };

    _Lit.Id = Compile(GlShaders::Lit.Vertex, GlShaders::Lit.Fragment, "lit", failure, GlShaders::Surface);
    _Depth.Id = _Lit.Id ? Compile(GlShaders::Depth.Vertex, GlShaders::Depth.Fragment, "depth", failure) : 0;
    _LightPass.Id = _Depth.Id ? Compile(GlShaders::Lit.Vertex, GlShaders::LightPass.Fragment, "light pass", failure,
                                        GlShaders::Surface)
                              : 0;
    _Sky.Id = _LightPass.Id
                  ? Compile(GlShaders::Sky.Vertex, GlShaders::Sky.Fragment, "sky", failure, GlShaders::SkyPrelude)
                  : 0;
    _Particle.Id = _Sky.Id ? Compile(GlShaders::Particle.Vertex, GlShaders::Particle.Fragment, "particle", failure) : 0;
    _Trail.Id = _Particle.Id ? Compile(GlShaders::Trail.Vertex, GlShaders::Trail.Fragment, "trail", failure) : 0;
    _Overlay.Id = _Trail.Id ? Compile(GlShaders::Overlay.Vertex, GlShaders::Overlay.Fragment, "overlay", failure) : 0;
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
    _Lit.NormalMap = u(lit, "uNormalMap");
    _Lit.HasNormalMap = u(lit, "uHasNormalMap");
    _Lit.TextureScale = u(lit, "uTextureScale");
    _Lit.FogColor = u(lit, "uFogColor");
    _Lit.FogDistance = u(lit, "uFogDistance");
    _LightPass.NormalMap = u(pass, "uNormalMap");
    _LightPass.HasNormalMap = u(pass, "uHasNormalMap");
    _LightPass.TextureScale = u(pass, "uTextureScale");
    _LightPass.FogColor = u(pass, "uFogColor");
    _LightPass.FogDistance = u(pass, "uFogDistance");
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
    _Particle.Texture = u(_Particle.Id, "uTexture");
    _Particle.Color = u(_Particle.Id, "uColor");
    _Particle.Soft = u(_Particle.Id, "uSoft");
    _Trail.ViewProjection = u(_Trail.Id, "uViewProjection");
    _Trail.CameraPosition = u(_Trail.Id, "uCameraPosition");
    _Trail.Texture = u(_Trail.Id, "uTexture");
    _Trail.Color = u(_Trail.Id, "uColor");
    _Overlay.Screen = u(_Overlay.Id, "uScreen");
    _Overlay.Texture = u(_Overlay.Id, "uTexture");

    // Samplers: unit 0 the surface texture, unit 1 the shadow map, unit 2 the normal map.
    _Gl.UseProgram(lit);
    _Gl.Uniform1i(_Lit.Texture, 0);
    _Gl.Uniform1i(_Lit.ShadowMap, 1);
    _Gl.Uniform1i(_Lit.NormalMap, 2);
    _Gl.UseProgram(pass);
    _Gl.Uniform1i(_LightPass.NormalMap, 2);
    for (GLuint program : {_LightPass.Id, _Particle.Id, _Trail.Id, _Overlay.Id}) {
        _Gl.UseProgram(program);
        _Gl.Uniform1i(u(program, "uTexture"), 0);
    }
    _Gl.UseProgram(0);

    _Gl.GenVertexArrays(1, &_EmptyVao);

    // Anisotropic filtering keeps the road sharp at grazing angles where the GL offers it;
    // not on a software rasteriser, where it makes a frame of open ground cost minutes.
    const auto* renderer = reinterpret_cast<const char*>(_Gl.GetString(GL_RENDERER));
    const bool software = renderer != nullptr && (std::string_view(renderer).find("llvmpipe") != std::string_view::npos ||
                                                  std::string_view(renderer).find("softpipe") != std::string_view::npos);
    GLint extensions = 0;
    if (!software) _Gl.GetIntegerv(GL_NUM_EXTENSIONS, &extensions);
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
        _Gl.VertexAttribPointer(attribute, 4, GL_FLOAT, GL_FALSE, sizeof(TrailVertex), Offset(attribute * 16));
    }
    _Gl.GenVertexArrays(1, &_OverlayVao);
    _Gl.GenBuffers(1, &_OverlayVertices);
    _Gl.GenBuffers(1, &_OverlayIndices);
    _Gl.BindVertexArray(_OverlayVao);
    _Gl.BindBuffer(GL_ARRAY_BUFFER, _OverlayVertices);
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
    _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    _Gl.GenFramebuffers(1, &_ShadowFramebuffer);
    _Gl.BindFramebuffer(GL_FRAMEBUFFER, _ShadowFramebuffer);
    _Gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _ShadowMap, 0);
    const GLenum none = GL_NONE;
    _Gl.DrawBuffers(1, &none);
    _Gl.ReadBuffer(GL_NONE);
    if (_Gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Draw without the sun shadow rather than not at all.
        _Gl.DeleteFramebuffers(1, &_ShadowFramebuffer);
        _ShadowFramebuffer = 0;
    }
    _Gl.BindFramebuffer(GL_FRAMEBUFFER, _Framebuffer);
    _Gl.BindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void GlRenderBackEnd::Release() {
    if (_Released) return;
    _Released = true;
    if (_Gl.DeleteProgram == nullptr) return;
    for (auto& [mesh, gpu] : _Meshes) {
        _Gl.DeleteVertexArrays(1, &gpu.Vao);
        _Gl.DeleteBuffers(1, &gpu.Vertices);
        _Gl.DeleteBuffers(1, &gpu.Indices);
    }
    _Meshes.clear();
    for (auto& [texture, gpu] : _Textures) _Gl.DeleteTextures(1, &gpu.Id);
    _Textures.clear();
    for (GLuint program : {_Lit.Id, _LightPass.Id, _Depth.Id, _Sky.Id, _Particle.Id, _Trail.Id, _Overlay.Id}) {
        if (program != 0) _Gl.DeleteProgram(program);
    }
    for (GLuint vao : {_EmptyVao, _ParticleVao, _TrailVao, _OverlayVao}) {
        if (vao != 0) _Gl.DeleteVertexArrays(1, &vao);
    }
    for (GLuint buffer : {_ParticleBuffer, _TrailBuffer, _OverlayVertices, _OverlayIndices}) {
        if (buffer != 0) _Gl.DeleteBuffers(1, &buffer);
    }
    for (GLuint texture : {_White, _ShadowMap}) {
        if (texture != 0) _Gl.DeleteTextures(1, &texture);
    }
    if (_ShadowFramebuffer != 0) _Gl.DeleteFramebuffers(1, &_ShadowFramebuffer);
    ReleaseScaledTarget();
}

bool GlRenderBackEnd::PrepareScaledTarget(glm::ivec2 size) {
    if (_Scaled.Image.Framebuffer != 0 && _Scaled.Size == size) return true;
    ReleaseScaledTarget();
    _Scaled.Size = size;
    if (_Scaled.Image.Create(_Gl, size.x, size.y)) return true;
    // Draw at full size rather than not at all.
    ReleaseScaledTarget();
    return false;
}

void GlRenderBackEnd::ReleaseScaledTarget() {
    _Scaled.Image.Release(_Gl);
    _Scaled.Size = {0, 0};
    _Scaled.Active = false;
}

void GlRenderBackEnd::ResolveScaledTarget() {
    if (!_Scaled.Active || _Scaled.Resolved) return;
    _Scaled.Resolved = true;
    const glm::ivec2 size = _Size();
    _Gl.Disable(GL_SCISSOR_TEST);
    _Gl.BindFramebuffer(GL_READ_FRAMEBUFFER, _Scaled.Image.Framebuffer);
    _Gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, _Framebuffer);
    _Gl.BlitFramebuffer(0, 0, _Scaled.Size.x, _Scaled.Size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    _Gl.BindFramebuffer(GL_FRAMEBUFFER, _Framebuffer);
}

void GlRenderBackEnd::ResizeShadowMap(int resolution) {
    if (resolution == _ShadowResolution) return;
    _ShadowResolution = resolution;
    _Gl.BindTexture(GL_TEXTURE_2D, _ShadowMap);
    _Gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, resolution, resolution, 0, GL_DEPTH_COMPONENT,
                   GL_UNSIGNED_INT, nullptr);
    _Gl.BindTexture(GL_TEXTURE_2D, 0);
}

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
    const bool hasNormals = mesh.Normals.size() == count;
    if (!hasNormals) {
        // Meshes without normals are lit with smooth ones worked out here.
        _ScratchNormals.assign(count, glm::vec3(0.f));
        for (std::size_t i = 0; i + 2 < mesh.Triangles.size(); i += 3) {
            const std::uint32_t a = mesh.Triangles[i], b = mesh.Triangles[i + 1], c = mesh.Triangles[i + 2];
            if (a >= count || b >= count || c >= count) continue;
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
        const GLsizei stride = MeshStride * sizeof(float);
        _Gl.EnableVertexAttribArray(0);
        _Gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, Offset(0));
        _Gl.EnableVertexAttribArray(1);
        _Gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, Offset(3 * sizeof(float)));
        _Gl.EnableVertexAttribArray(2);
        _Gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, Offset(6 * sizeof(float)));
    } else {
        _Gl.BindVertexArray(gpu.Vao);
        _Gl.BindBuffer(GL_ARRAY_BUFFER, gpu.Vertices);
    }
    _Gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_Scratch.size() * sizeof(float)), _Scratch.data(),
                   GL_STATIC_DRAW);
    _Gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Triangles.size() * sizeof(std::uint32_t)),
                   mesh.Triangles.data(), GL_STATIC_DRAW);
    gpu.Version = mesh.Version();
    return &gpu;
}

GLuint GlRenderBackEnd::TextureFor(const Texture* texture) {
    if (texture == nullptr || texture->Width <= 0 || texture->Height <= 0 ||
        texture->Pixels.size() <
            static_cast<std::size_t>(texture->Width) * static_cast<std::size_t>(texture->Height) * 4) {
        return _White;
    }
    GpuTexture& gpu = _Textures[texture];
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
    if (texture->Smooth) {
        _Gl.GenerateMipmap(GL_TEXTURE_2D);
        _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (_MaxAnisotropy > 1.f && texture->Repeat)
            _Gl.TexParameterf(GL_TEXTURE_2D, MaxAnisotropy, std::min(_MaxAnisotropy, 8.f));
    } else {
        _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        _Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    gpu.Version = texture->Version();
    return gpu.Id;
}

void GlRenderBackEnd::SweepCaches() {
    for (auto it = _Meshes.begin(); it != _Meshes.end();) {
        if (it->second.Life && it->second.Life->Alive) {
            ++it;
            continue;
        }
        _Gl.DeleteVertexArrays(1, &it->second.Vao);
        _Gl.DeleteBuffers(1, &it->second.Vertices);
        _Gl.DeleteBuffers(1, &it->second.Indices);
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

void GlRenderBackEnd::BeginFrame(const RenderFrame& frame) {
    ++_Frames;
    if (_Frames % SweepEvery == 0) SweepCaches();
    if (!frame.ParticleVertices.empty()) {
        _Gl.BindBuffer(GL_ARRAY_BUFFER, _ParticleBuffer);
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
    _Gl.Disable(GL_SCISSOR_TEST);
    _Gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    _Gl.DepthMask(GL_TRUE);
    _Gl.ClearColor(0, 0, 0, 1);
    _Gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    _Scaled.Scale = std::clamp(frame.RenderScale, 0.25f, 1.f);
    _Scaled.Resolved = false;
    _Scaled.Active = false;
    if (_Scaled.Scale < 1.f) {
        const glm::ivec2 size(std::max(1, static_cast<int>(std::lround(frame.Width * _Scaled.Scale))),
                              std::max(1, static_cast<int>(std::lround(frame.Height * _Scaled.Scale))));
        _Scaled.Active = PrepareScaledTarget(size);
        if (_Scaled.Active) {
            _Gl.Viewport(0, 0, size.x, size.y);
            _Gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
    }
}

void GlRenderBackEnd::DrawShadowMap(const ShadowView& shadow) {
    ResizeShadowMap(std::clamp(shadow.Resolution, 16, 4096));
    _Gl.BindFramebuffer(GL_FRAMEBUFFER, _ShadowFramebuffer);
    _Gl.Viewport(0, 0, _ShadowResolution, _ShadowResolution);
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
        _Gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.Range.Count), GL_UNSIGNED_INT,
                         Offset(item.Range.First * sizeof(std::uint32_t)));
    }
    _Gl.Disable(GL_POLYGON_OFFSET_FILL);
}

GlRenderBackEnd::SurfaceValues GlRenderBackEnd::SurfaceOf(const Material& material,
                                                           const MaterialPropertyBlock* block) {
    SurfaceValues values{material.Color, material.EmissionColor, material.SpecularColor, material.Shininess};
    if (block != nullptr) {
        values.Color = block->GetColor(ShaderProperty::Color, values.Color);
        values.Emission = block->GetColor(ShaderProperty::EmissionColor, values.Emission);
        values.Specular = block->GetColor(ShaderProperty::SpecColor, values.Specular);
        values.Shininess = block->GetFloat(ShaderProperty::Shininess, values.Shininess);
    }
    values.Shininess = std::clamp(values.Shininess, 1.f, 1024.f);
    return values;
}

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
    _Gl.Uniform1i(_Lit.Unlit, material.Unlit ? 1 : 0);
    SetSurfaceTextures(material, _Lit.HasNormalMap, _Lit.TextureScale);
    _Gl.ActiveTexture(GL_TEXTURE0);
    _Gl.BindTexture(GL_TEXTURE_2D, TextureFor(material.MainTexture.Get()));
    SetCull(!material.DoubleSided);
}

void GlRenderBackEnd::SetSurfaceTextures(const Material& material, GLint hasNormalMap, GLint textureScale) {
    const Texture* normals = material.NormalMap.Get();
    _Gl.Uniform1i(hasNormalMap, normals != nullptr ? 1 : 0);
    _Gl.Uniform1f(textureScale, material.TextureScale);
    if (normals == nullptr) return;
    _Gl.ActiveTexture(GL_TEXTURE2);
    _Gl.BindTexture(GL_TEXTURE_2D, TextureFor(normals));
    _Gl.ActiveTexture(GL_TEXTURE0);
}

void GlRenderBackEnd::SetCull(bool cull) {
    if (static_cast<int>(cull) == _CullState) return;
    if (cull)
        _Gl.Enable(GL_CULL_FACE);
    else
        _Gl.Disable(GL_CULL_FACE);
    _CullState = cull ? 1 : 0;
}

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
        if (receive != _ShadowState) {
            _Gl.Uniform1i(_Lit.ShadowOn, receive);
            _ShadowState = receive;
        }
        if (transparent) SetItemLights(item.LightMask);
        _Gl.UniformMatrix4fv(_Lit.Model, 1, GL_FALSE, glm::value_ptr(*item.World));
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
    if (_ViewLights < 32) mask &= (1u << _ViewLights) - 1u;
    if (mask == _ItemLights) return;
    _ItemLights = mask;
    _Gl.Uniform1ui(_Lit.ItemLights, mask);
}

void GlRenderBackEnd::SetLightPassMaterial(const Material& material, const MaterialPropertyBlock* block) {
    const SurfaceValues surface = SurfaceOf(material, block);
    const Color& color = surface.Color;
    _Gl.Uniform4f(_LightPass.Color, color.r, color.g, color.b, color.a);
    _Gl.Uniform3f(_LightPass.Specular, surface.Specular.r, surface.Specular.g, surface.Specular.b);
    _Gl.Uniform1f(_LightPass.Shininess, surface.Shininess);
    SetSurfaceTextures(material, _LightPass.HasNormalMap, _LightPass.TextureScale);
    _Gl.BindTexture(GL_TEXTURE_2D, TextureFor(material.MainTexture.Get()));
    SetCull(!material.DoubleSided);
}

void GlRenderBackEnd::DrawLightPasses(const RenderView& view) {
    const int lights = std::min(static_cast<int>(view.Lights.size()), GlShaders::MaxLights);
    if (lights == 0 || view.Opaque.empty()) return;
    _Gl.UseProgram(_LightPass.Id);
    _Gl.UniformMatrix4fv(_LightPass.ViewProjection, 1, GL_FALSE, glm::value_ptr(view.ViewProjection));
    _Gl.Uniform3f(_LightPass.CameraPosition, view.CameraPosition.x, view.CameraPosition.y, view.CameraPosition.z);
    _Gl.Uniform3f(_LightPass.FogColor, view.Sky.HorizonColor.r, view.Sky.HorizonColor.g, view.Sky.HorizonColor.b);
    _Gl.Uniform1f(_LightPass.FogDistance, std::max(view.Sky.FogDistance, 0.f));
    _Gl.ActiveTexture(GL_TEXTURE0);
    _Gl.Enable(GL_BLEND);
    _Gl.BlendFunc(GL_ONE, GL_ONE);
    _Gl.DepthMask(GL_FALSE);
    _Gl.DepthFunc(GL_LEQUAL);
    for (int i = 0; i < lights; ++i) {
        const LightData& light = view.Lights[static_cast<std::size_t>(i)];
        SetPassLight(light);
        const LightPieces pieces = LightReach::Of(light);
        const float range = std::max(light.Range, 1e-3f);
        _LastMaterial = nullptr;
        _LastBlock = nullptr;
        for (const DrawItem& item : view.Opaque) {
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
    _LastMaterial = nullptr;
    _LastBlock = nullptr;
}

void GlRenderBackEnd::SetPassLight(const LightData& light) {
    _Gl.Uniform4f(_LightPass.LightPosition, light.Position.x, light.Position.y, light.Position.z,
                  std::max(light.Range, 1e-3f));
    _Gl.Uniform4f(_LightPass.LightColor, light.Color.x, light.Color.y, light.Color.z,
                  light.Type == LightType::Spot ? 2.f : 1.f);
    const glm::vec3 direction = glm::normalize(light.Direction);
    _Gl.Uniform4f(_LightPass.LightDirection, direction.x, direction.y, direction.z, light.SpotCosOuter);
    _Gl.Uniform1f(_LightPass.LightCone, light.SpotCosInner);
}

void GlRenderBackEnd::DrawLitItem(const RenderView& view, const DrawItem& item, const LightPieces& pieces,
                                  float range) {
    // Each piece's rectangle on this item, and their union.
    glm::ivec4 rects[LightPieces::Max];
    glm::ivec4 all(std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 0, 0);
    long long area = 0;
    int seen = 0;
    for (int piece = 0; piece < pieces.Count; ++piece) {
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
        DrawLitSlice(item, all, -2.f * range, 2.f * range);
        return;
    }
    for (int piece = 0; piece < pieces.Count; ++piece) {
        if (rects[piece].x >= rects[piece].z) continue;
        const float from = range * static_cast<float>(piece) / static_cast<float>(pieces.Count);
        const float to = piece == pieces.Count - 1
                             ? 2.f * range
                             : range * static_cast<float>(piece + 1) / static_cast<float>(pieces.Count);
        DrawLitSlice(item, rects[piece], from, to);
    }
}

void GlRenderBackEnd::DrawLitSlice(const DrawItem& item, const glm::ivec4& rect, float from, float to) {
    _Gl.Uniform2f(_LightPass.Slice, from, to);
    _Gl.Scissor(rect.x, rect.y, rect.z - rect.x, rect.w - rect.y);
    _Gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.Range.Count), GL_UNSIGNED_INT,
                     Offset(item.Range.First * sizeof(std::uint32_t)));
}

void GlRenderBackEnd::DrawSky(const RenderView& view) {
    DrawSkyFor(view.ViewProjection, view.CameraPosition, view.Sky, view.Sun, view.Time);
}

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
    _CullState = 0;
    _Gl.DepthFunc(GL_LEQUAL);
    _Gl.DepthMask(GL_FALSE);
    _Gl.BindVertexArray(_EmptyVao);
    _Gl.DrawArrays(GL_TRIANGLES, 0, 3);
    _Gl.DepthMask(GL_TRUE);
    _Gl.DepthFunc(GL_LESS);
}

void GlRenderBackEnd::SetBlend(EffectBlend blend) {
    _Gl.BlendFunc(GL_SRC_ALPHA, blend == EffectBlend::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

void GlRenderBackEnd::DrawParticles(const RenderView& view) {
    if (view.Particles.empty()) return;
    _Gl.UseProgram(_Particle.Id);
    _Gl.UniformMatrix4fv(_Particle.ViewProjection, 1, GL_FALSE, glm::value_ptr(view.ViewProjection));
    const glm::vec3 right(view.View[0][0], view.View[1][0], view.View[2][0]);
    const glm::vec3 up(view.View[0][1], view.View[1][1], view.View[2][1]);
    _Gl.Uniform3f(_Particle.CameraRight, right.x, right.y, right.z);
    _Gl.Uniform3f(_Particle.CameraUp, up.x, up.y, up.z);
    _Gl.BindVertexArray(_ParticleVao);
    _Gl.BindBuffer(GL_ARRAY_BUFFER, _ParticleBuffer);
    _Gl.ActiveTexture(GL_TEXTURE0);
    for (const EffectBatch& batch : view.Particles) {
        if (batch.Count == 0) continue;
        const std::size_t base = static_cast<std::size_t>(batch.First) * sizeof(ParticleVertex);
        _Gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), Offset(base));
        _Gl.VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), Offset(base + 16));
        const Texture* texture = batch.Material ? batch.Material->MainTexture.Get() : nullptr;
        const Color color = batch.Material ? batch.Material->Color : Color{};
        _Gl.Uniform4f(_Particle.Color, color.r, color.g, color.b, color.a);
        _Gl.Uniform1i(_Particle.Soft, texture == nullptr ? 1 : 0);
        _Gl.BindTexture(GL_TEXTURE_2D, TextureFor(texture));
        SetBlend(batch.Blend);
        _Gl.DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(batch.Count));
    }
}

void GlRenderBackEnd::DrawTrails(const RenderView& view) {
    if (view.Trails.empty()) return;
    _Gl.UseProgram(_Trail.Id);
    _Gl.UniformMatrix4fv(_Trail.ViewProjection, 1, GL_FALSE, glm::value_ptr(view.ViewProjection));
    _Gl.Uniform3f(_Trail.CameraPosition, view.CameraPosition.x, view.CameraPosition.y, view.CameraPosition.z);
    _Gl.BindVertexArray(_TrailVao);
    _Gl.ActiveTexture(GL_TEXTURE0);
    for (const EffectBatch& batch : view.Trails) {
        if (batch.Count < 4) continue;
        const Color color = batch.Material ? batch.Material->Color : Color{};
        _Gl.Uniform4f(_Trail.Color, color.r, color.g, color.b, color.a);
        _Gl.BindTexture(GL_TEXTURE_2D, TextureFor(batch.Material ? batch.Material->MainTexture.Get() : nullptr));
        SetBlend(batch.Blend);
        _Gl.DrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(batch.First), static_cast<GLsizei>(batch.Count));
    }
}

void GlRenderBackEnd::DrawView(const RenderView& view) {
    const bool shadow = view.Shadow != nullptr && SupportsShadows() && !view.Shadow->Casters.empty();
    if (shadow) DrawShadowMap(*view.Shadow);

    _Gl.BindFramebuffer(GL_FRAMEBUFFER, ViewTarget());
    glm::ivec4 r = view.Viewport;
    if (_Scaled.Active) {
        const auto scaled = [this](int pixels) { return static_cast<int>(std::lround(pixels * _Scaled.Scale)); };
        r = {scaled(r.x), scaled(r.y), std::max(1, scaled(r.z)), std::max(1, scaled(r.w))};
    }
    _Gl.Viewport(r.x, r.y, r.z, r.w);
    _Gl.Scissor(r.x, r.y, r.z, r.w);
    _Gl.Enable(GL_SCISSOR_TEST);
    _Gl.DepthMask(GL_TRUE);
    switch (view.Clear) {
    case CameraClear::Sky:
        _Gl.ClearColor(view.Sky.HorizonColor.r, view.Sky.HorizonColor.g, view.Sky.HorizonColor.b, 1);
        _Gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClear::SolidColor:
        _Gl.ClearColor(view.ClearColor.r, view.ClearColor.g, view.ClearColor.b, view.ClearColor.a);
        _Gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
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
    const Color skyLight = Color::Lerp(sky.ZenithColor, sky.HorizonColor, 0.5f);
    _Gl.Uniform3f(_Lit.SkyColor, skyLight.r * ambient, skyLight.g * ambient, skyLight.b * ambient);
    _Gl.Uniform3f(_Lit.GroundColor, sky.GroundColor.r * ambient, sky.GroundColor.g * ambient,
                  sky.GroundColor.b * ambient);
    _Gl.Uniform3f(_Lit.FogColor, sky.HorizonColor.r, sky.HorizonColor.g, sky.HorizonColor.b);
    _Gl.Uniform1f(_Lit.FogDistance, std::max(sky.FogDistance, 0.f));
    _Gl.Uniform1i(_Lit.HasSun, view.Sun != nullptr ? 1 : 0);
    if (view.Sun != nullptr) {
        const glm::vec3 d = glm::normalize(view.Sun->Direction);
        _Gl.Uniform3f(_Lit.SunDirection, d.x, d.y, d.z);
        _Gl.Uniform3f(_Lit.SunColor, view.Sun->Color.x, view.Sun->Color.y, view.Sun->Color.z);
    }
    glm::vec4 positions[GlShaders::MaxLights], colors[GlShaders::MaxLights], directions[GlShaders::MaxLights],
        cones[GlShaders::MaxLights];
    const int lights = std::min(static_cast<int>(view.Lights.size()), GlShaders::MaxLights);
    for (int i = 0; i < lights; ++i) {
        const LightData& light = view.Lights[static_cast<std::size_t>(i)];
        positions[i] = glm::vec4(light.Position, std::max(light.Range, 1e-3f));
        colors[i] = glm::vec4(light.Color, light.Type == LightType::Spot ? 2.f : 1.f);
        directions[i] = glm::vec4(glm::normalize(light.Direction), light.SpotCosOuter);
        cones[i] = glm::vec4(light.SpotCosInner, 0, 0, 0);
    }
    _ViewLights = lights;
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
    _Gl.BindTexture(GL_TEXTURE_2D, _ShadowMap);
    if (shadow) {
        // Clip space to texture space happens in the shader (* 0.5 + 0.5).
        _Gl.UniformMatrix4fv(_Lit.ShadowMatrix, 1, GL_FALSE, glm::value_ptr(view.Shadow->LightViewProjection));
        _Gl.Uniform1f(_Lit.ShadowTexel, 1.f / static_cast<float>(_ShadowResolution));
        // Depth of the ortho box runs over its z extent; see RenderSystem's shadow volume.
        const glm::mat4& m = view.Shadow->LightViewProjection;
        const float depthPerMetre = glm::length(glm::vec3(m[0][2], m[1][2], m[2][2])) * 0.5f;
        _Gl.Uniform1f(_Lit.ShadowBias, ShadowBiasMetres * depthPerMetre);
    }
    _Gl.ActiveTexture(GL_TEXTURE0);

    DrawItems(view.Opaque, false);
    DrawLightPasses(view);
    if (view.Clear == CameraClear::Sky) DrawSky(view);
    if (!view.Transparent.empty()) {
        _Gl.UseProgram(_Lit.Id);
        _Gl.Uniform1i(_Lit.LightCount, lights);
        DrawItems(view.Transparent, true);
    }
    if (!view.Particles.empty() || !view.Trails.empty()) {
        _Gl.Enable(GL_BLEND);
        _Gl.DepthMask(GL_FALSE);
        _Gl.Disable(GL_CULL_FACE);
        DrawParticles(view);
        DrawTrails(view);
        _Gl.DepthMask(GL_TRUE);
        _Gl.Disable(GL_BLEND);
    }
    _Gl.Disable(GL_SCISSOR_TEST);
    _Gl.BindVertexArray(0);
}

void GlRenderBackEnd::DrawOverlay(const OverlayBatch& batch) {
    ResolveScaledTarget();
    if (batch.Commands().empty()) return;
    const glm::ivec2 size = _Size();
    _Gl.BindFramebuffer(GL_FRAMEBUFFER, _Framebuffer);
    _Gl.Viewport(0, 0, size.x, size.y);
    _Gl.Disable(GL_DEPTH_TEST);
    _Gl.Disable(GL_CULL_FACE);
    _Gl.Enable(GL_BLEND);
    _Gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    _Gl.UseProgram(_Overlay.Id);
    _Gl.Uniform2f(_Overlay.Screen, static_cast<float>(std::max(size.x, 1)), static_cast<float>(std::max(size.y, 1)));
    _Gl.BindVertexArray(_OverlayVao);
    _Gl.BindBuffer(GL_ARRAY_BUFFER, _OverlayVertices);
    _Gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.Vertices().size() * sizeof(OverlayVertex)),
                   batch.Vertices().data(), GL_STREAM_DRAW);
    _Gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.Indices().size() * sizeof(std::uint32_t)),
                   batch.Indices().data(), GL_STREAM_DRAW);
    _Gl.ActiveTexture(GL_TEXTURE0);
    for (const OverlayCommand& command : batch.Commands()) {
        if (command.IndexCount == 0) continue;
        if (command.Clip.IsEmpty()) {
            _Gl.Disable(GL_SCISSOR_TEST);
        } else {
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
}

void GlRenderBackEnd::EndFrame() {
    ResolveScaledTarget();
    const GLenum error = _Gl.GetError();
    if (error != GL_NO_ERROR && !_ReportedError) {
        // Once: a broken frame repeats every frame.
        _ReportedError = true;
        Log::Error("Renderer: OpenGL error " + std::to_string(error) + " during a frame");
    }
}

} // namespace engine
