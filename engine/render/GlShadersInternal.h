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
    static const GlShaderSource Lit;      // meshes: sun, local lights, sky ambient, shadow
    static const GlShaderSource Depth;    // shadow-map casters
    static const GlShaderSource Sky;      // full-screen procedural sky at the far plane
    static const GlShaderSource Particle; // instanced camera-facing quads
    static const GlShaderSource Trail;    // camera-facing ribbons
    static const GlShaderSource Overlay;  // screen-space triangles in pixels
    static constexpr int MaxLights = 8;   // must match the arrays in Lit
};

} // namespace engine
