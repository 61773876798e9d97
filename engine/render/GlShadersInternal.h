#pragma once
// Private to the render module: GLSL sources shared by OpenGL ES 3.0 and GL 3.3 core. They
// carry no version line; the back end prepends "#version 300 es" (with precisions) or
// "#version 330 core" when it compiles them.
namespace engine {

struct GlShaderSource {
    const char* Vertex;
    const char* Fragment;
};

struct GlShaders {
    // GLSL placed before every 3D fragment stage: SrgbToLinear().
    static const char* const ColorSpace;
    // GLSL placed after ColorSpace: the distance fog's uniforms, FogAmountAt(distance) and
    // Fogged(colour, distance, additive), shared by surfaces, particles and trails.
    static const char* const Fog;
    // GLSL placed before the Lit and LightPass fragment stages: the surface's inputs and
    // material uniforms, FogAmount() at the surface point, LocalLight(), one point or spot
    // light on the surface point, and Fresnel(), the share of light mirrored at a view angle.
    static const char* const Surface;
    // GLSL placed before the Sky fragment stage: the sky's uniforms and SkyColor(direction).
    static const char* const SkyPrelude;
    static const GlShaderSource Lit;       // meshes: sun, sky ambient, shadow; local lights on transparent ones
    static const GlShaderSource LightPass; // one local light added onto opaque meshes (Lit's vertex stage)
    static const GlShaderSource Depth;     // shadow-map casters
    static const GlShaderSource Sky;       // full-screen procedural sky at the far plane
    static const GlShaderSource Particle;  // instanced camera-facing quads
    static const GlShaderSource Trail;     // camera-facing ribbons
    static const GlShaderSource ToneMap;   // a view's linear light onto the screen: exposure, filmic curve, sRGB
    static const GlShaderSource Overlay;   // screen-space triangles in pixels
    static constexpr int MaxLights = 32;   // must match the arrays in Lit (RenderSystem::MaxLocalLights)
};

} // namespace engine
