#pragma once
// Private to the render module: the OpenGL back end. It draws what the render system hands
// it into one framebuffer of the current context (the window's, or an offscreen one), and
// keeps GPU copies of meshes and textures, re-uploaded when their Version() changes and
// freed some frames after the CPU object is gone. All calls need its context current.
// The views draw linear light into an image of the back end's own (half floats where the
// context can render them, else 8 bits stored sRGB-encoded, so the dark keeps its shades), at the frame's RenderScale and, when the quality
// level asks, with several samples a pixel resolved into it. Each view then goes onto the
// framebuffer through the tone curve (exposure, filmic shoulder, sRGB), stretched to full size
// with linear filtering; the overlay is drawn over that in display colours. Particles are drawn
// after a view's samples are resolved, reading its depth to fade where they meet a surface.
// Reflective materials read a cube map of the sky, drawn by the sky's own shader when the sky
// or the reflection size changes. The sun's shadow map follows the resolution and the filter
// each view asks for.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Object.h"
#include "engine/render/GlApiInternal.h"
#include "engine/render/LightReachInternal.h"
#include "engine/render/RenderBackEnd.h"

namespace engine {

class Material;
class Mesh;
class Texture;

class GlRenderBackEnd : public RenderBackEnd {
public:
    // `size` reports the framebuffer's size in pixels; `framebuffer` 0 is the window's.
    GlRenderBackEnd(const GlApi& api, std::function<glm::ivec2()> size, unsigned framebuffer);
    ~GlRenderBackEnd() override;
    GlRenderBackEnd(const GlRenderBackEnd&) = delete;
    GlRenderBackEnd& operator=(const GlRenderBackEnd&) = delete;

    // Compiles the shaders and makes the fixed buffers; false with the reason in `failure`.
    bool Initialize(std::string& failure);
    // Frees every GL object now (before the context goes).
    void Release();

    const GlApi& Api() const { return _Gl; }
    unsigned Framebuffer() const { return _Framebuffer; }
    void SetShadowsEnabled(bool enabled) { _ShadowsEnabled = enabled; }

    int Width() const override { return _Size().x; }
    int Height() const override { return _Size().y; }
    bool SupportsShadows() const override { return _ShadowsEnabled && _ShadowFramebuffer != 0; }
    void BeginFrame(const RenderFrame& frame) override;
    void DrawView(const RenderView& view) override;
    void DrawOverlay(const OverlayBatch& batch) override;
    void EndFrame() override;
    void SetPassChecks(bool enabled) override { _PassChecks = enabled; }
    void SetEightBitImage(bool eightBit) override;
    const std::string& ShaderLog() const override { return _ShaderLog; }

private:
    struct GpuMesh {
        GLuint Vao = 0, Vertices = 0, Indices = 0;
        std::uint64_t Version = ~0ull;
        std::shared_ptr<LifeToken> Life;
    };
    struct GpuTexture {
        GLuint Id = 0;
        std::uint64_t Version = ~0ull;
        std::shared_ptr<LifeToken> Life;
    };
    struct LitProgram {
        GLuint Id = 0;
        GLint Model, NormalMatrix, ViewProjection, ShadowMatrix, Texture, Color, Emission, Specular, Shininess, Unlit;
        GLint CameraPosition, SkyColor, GroundColor, HasSun, SunDirection, SunColor;
        GLint LightCount, LightPosition, LightColor, LightDirection, LightCone, ItemLights;
        GLint ShadowOn, ShadowMap, ShadowTexel, ShadowBias, ShadowTaps, ShadowDisc, ShadowNormalOffset;
        GLint Reflectivity, HasEnvironment, Environment, EnvironmentMips;
        GLint NormalMap, HasNormalMap, TextureScale, FogColor, FogDistance;
    };
    struct LightPassProgram {
        GLuint Id = 0;
        GLint Model, NormalMatrix, ViewProjection, Texture, Color, Specular, Shininess, CameraPosition;
        GLint LightPosition, LightColor, LightDirection, LightCone, Slice;
        GLint NormalMap, HasNormalMap, TextureScale, FogDistance, Reflectivity;
    };
    struct DepthProgram {
        GLuint Id = 0;
        GLint Model, ViewProjection;
    };
    struct SkyProgram {
        GLuint Id = 0;
        GLint InverseViewProjection, CameraPosition, Zenith, Horizon, Ground, HasSun, SunDirection, SunColor, SunCos,
            SunGlow, CloudCover, CloudColor, CloudOffset;
    };
    struct ParticleProgram {
        GLuint Id = 0;
        GLint ViewProjection, CameraRight, CameraUp, CameraPosition, Texture, Color, Additive, Soft, DepthFade, SceneDepth,
            DepthToDistance, FogColor, FogDistance;
    };
    struct ToneMapProgram {
        GLuint Id = 0;
        GLint Source, Image, Exposure;
    };
    struct TrailProgram {
        GLuint Id = 0;
        GLint ViewProjection, CameraPosition, Texture, Color, Additive, FogColor, FogDistance;
    };
    struct OverlayProgram {
        GLuint Id = 0;
        GLint Screen, Texture, DistanceField, Spread, Dilate, Soften;
    };

    // `fragmentPrelude` (optional) goes between the version header and the fragment source.
    GLuint Compile(const char* vertex, const char* fragment, const char* name, std::string& failure,
                   const char* fragmentPrelude = nullptr);
    // With pass checks on: one error line for a device fault raised since the last check.
    void CheckPass(const char* pass);
    GpuMesh* Upload(const Mesh& mesh);
    GLuint TextureFor(const Texture* texture);
    void SweepCaches();
    void DrawShadowMap(const ShadowView& shadow);
    // A material's shading values with the renderer's overrides applied.
    struct SurfaceValues {
        engine::Color Color, Emission, Specular;
        float Shininess;    // 1..1024
        float Reflectivity; // 0..1
    };
    static SurfaceValues SurfaceOf(const Material& material, const MaterialPropertyBlock* block);
    void SetMaterial(const Material& material, const MaterialPropertyBlock* block);
    void DrawItems(std::span<const DrawItem> items, bool transparent);
    // Hands the lit shader a transparent item's light mask (an unchanged mask is not sent again).
    void SetItemLights(std::uint32_t mask);
    // Piece rectangles covering at least this share of their union are drawn as the union.
    static constexpr double MergeOverlap = 0.75;
    // Adds each local light onto the opaque items it reaches, one additive pass a light
    // scissored to the part of the image the light can reach.
    void DrawLightPasses(const RenderView& view);
    void SetPassLight(const LightData& light);
    // One item under the current light: a draw per piece of the light's reach (or one over
    // the pieces' union), each scissored to that piece's rectangle on the item's box.
    void DrawLitItem(const RenderView& view, const DrawItem& item, const LightPieces& pieces, float range);
    // Lights the part of the item between `from` and `to` m along a spot's axis, inside `rect`.
    void DrawLitSlice(const DrawItem& item, const glm::ivec4& rect, float from, float to);
    void SetLightPassMaterial(const Material& material, const MaterialPropertyBlock* block);
    void SetCull(bool cull);
    void DrawSky(const RenderView& view);
    // Draws the sky into the reflection cube when it differs from the one drawn last.
    void UpdateEnvironment(const RenderView& view);
    void SetShadowFilter(int taps);
    // Draws the procedural sky (SkyColor in the shaders) over every pixel of the bound target
    // still at the far depth, as seen through `viewProjection` from `camera`: the view's own
    // sky, or one face of a cube map rendered with a 90-degree projection per face.
    void DrawSkyFor(const glm::mat4& viewProjection, const Vector3& camera, const SkyConfig& sky,
                    const LightData* sun, float time);
    // Binds the material's normal map (unit 2) and hands the texture scale to the program
    // bound now, through that program's uniform locations.
    void SetSurfaceTextures(const Material& material, GLint hasNormalMap, GLint textureScale);
    void DrawParticles(const RenderView& view);
    void DrawTrails(const RenderView& view);
    void SetBlend(EffectBlend blend);
    // The framebuffer the views of this frame draw into.
    GLuint ViewTarget() const {
        if (!_Image.Active) return _Framebuffer;
        return _Image.Samples > 1 ? _Image.Multisampled : _Image.Framebuffer;
    }
    bool PrepareViewImage(glm::ivec2 size, int samples);
    void ReleaseViewImage();
    // Resolves the view's samples (colour and depth) inside `rect` of the image.
    void ResolveView(const glm::ivec4& rect);
    // The view's rectangle of the image onto the framebuffer through the tone curve.
    void ToneMapView(const RenderView& view, const glm::ivec4& rect);
    void ResizeShadowMap(int resolution);
    // The view image's and the sky cube's format: half floats where the context renders them
    // and they are not refused, else sRGB-encoded 8 bits.
    void ChooseImageFormat();
    // Desktop GL encodes into an sRGB image only with GL_FRAMEBUFFER_SRGB on (GLES always does).
    void SetSrgbWrites(bool on);

    GlApi _Gl;
    std::function<glm::ivec2()> _Size;
    GLuint _Framebuffer;
    bool _ShadowsEnabled = true;
    bool _Released = false;
    bool _ReportedError = false;
    bool _PassChecks = false;
    std::string _ShaderLog;
    std::uint64_t _Frames = 0;

    LitProgram _Lit;
    LightPassProgram _LightPass;
    DepthProgram _Depth;
    SkyProgram _Sky;
    ParticleProgram _Particle;
    TrailProgram _Trail;
    ToneMapProgram _ToneMap;
    OverlayProgram _Overlay;
    GLuint _EmptyVao = 0;
    GLuint _ParticleVao = 0, _ParticleBuffer = 0;
    GLuint _TrailVao = 0, _TrailBuffer = 0;
    GLuint _OverlayVao = 0, _OverlayVertices = 0, _OverlayIndices = 0;
    GLuint _White = 0, _BlackCube = 0;
    float _MaxAnisotropy = 0; // the GL's anisotropic filtering limit; 0 without the extension
    GLuint _ShadowFramebuffer = 0, _ShadowMap = 0;
    int _ShadowResolution = 1024; // texels a side of _ShadowMap
    int _ShadowTaps = -1;         // the filter the lit shader holds; -1: unknown
    GLenum _ImageFormat = GL_SRGB8_ALPHA8, _ImageType = GL_UNSIGNED_BYTE; // of the view image and the cube
    bool _HalfFloatImages = false; // the context renders into half floats
    bool _EightBitImage = false;   // asked for the 8-bit image anyway

    // The views' image of linear light: textures read by the passes after the scene, and, with
    // samples, renderbuffers drawn into and resolved into the textures.
    struct ViewImage {
        GLuint Framebuffer = 0, ColorOnly = 0; // colour and depth textures; the colour alone
        GLuint Color = 0, Depth = 0;           // textures
        GLuint Multisampled = 0, SampledColor = 0, SampledDepth = 0;
        glm::ivec2 Size{0, 0}; // pixels, as allocated
        int Samples = 0;       // as allocated, 0: none
        int Asked = 0;         // as asked for (more than allocated where the device refused them)
        float Scale = 1;       // this frame's
        bool Active = false;   // this frame draws its views here
    } _Image;
    int _MaxSamples = 0;

    // The sky mirrored by reflective materials.
    GLuint _Environment = 0, _EnvironmentFramebuffer = 0;
    int _EnvironmentSize = 0;    // texels a side as allocated, 0: none
    int _ReflectionSize = 0;     // this frame's wish
    bool _EnvironmentDrawn = false;
    SkyConfig _EnvironmentSky;   // what the cube shows
    glm::vec3 _EnvironmentSun{0.f}, _EnvironmentSunColor{0.f};

    // Per view, for the draw calls.
    const Material* _LastMaterial = nullptr;
    const MaterialPropertyBlock* _LastBlock = nullptr;
    int _CullState = -1;   // -1 unknown, 0 off, 1 on
    int _ShadowState = -1; // the shader's shadow switch as last set
    bool _ViewHasShadow = false;
    int _ViewLights = 0;            // local lights of the view being drawn
    std::uint32_t _ItemLights = ~0u; // the light mask the shader holds; ~0u: unknown

    std::unordered_map<const Mesh*, GpuMesh> _Meshes;
    std::unordered_map<const Texture*, GpuTexture> _Textures;
    std::vector<float> _Scratch;
    std::vector<glm::vec3> _ScratchNormals;
    std::vector<std::uint32_t> _ScratchIndices;
};

} // namespace engine
