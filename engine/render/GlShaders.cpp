#include "engine/render/GlShadersInternal.h"

namespace engine {

const char* const GlShaders::Surface = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vShadow;
out vec4 oColor;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec3 uSpecular;
uniform float uShininess;
uniform vec3 uCameraPosition;
uniform sampler2D uNormalMap;
uniform int uHasNormalMap;
uniform float uTextureScale; // m per repeat, projected from world space; 0: the mesh's UVs
uniform vec3 uFogColor;
uniform float uFogDistance;  // m; 0: no fog

// Where this point reads the material's textures: with a texture scale, world space
// projected onto the axis plane the surface faces most, so ground and roads need no UVs.
vec2 SurfaceUV(vec3 n) {
    if (uTextureScale <= 0.0) return vUV;
    vec3 a = abs(n);
    vec3 p = vWorld / uTextureScale;
    if (a.y >= a.x && a.y >= a.z) return p.xz;
    return a.x >= a.z ? p.zy : p.xy;
}

// The surface normal bent by the material's detail normal map. The tangent frame comes from
// how the texture coordinates change across the pixel, so meshes need no tangents.
vec3 DetailNormal(vec3 n, vec2 uv) {
    if (uHasNormalMap == 0) return n;
    vec3 dp1 = dFdx(vWorld);
    vec3 dp2 = dFdy(vWorld);
    vec2 duv1 = dFdx(uv);
    vec2 duv2 = dFdy(uv);
    vec3 dp2perp = cross(dp2, n);
    vec3 dp1perp = cross(n, dp1);
    vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
    // The sign keeps the frame's handedness whichever way the screen's axes map onto the world.
    float scale = inversesqrt(max(max(dot(t, t), dot(b, b)), 1e-20)) * sign(dot(n, cross(dp1, dp2)));
    vec3 m = texture(uNormalMap, uv).xyz * 2.0 - 1.0;
    return normalize(mat3(t * scale, b * scale, n) * m);
}

// Share of the horizon haze over this point, growing with its distance from the camera.
float FogAmount() {
    if (uFogDistance <= 0.0) return 0.0;
    float d = length(vWorld - uCameraPosition) / uFogDistance;
    return 1.0 - exp(-d * d);
}

// One point or spot light on this surface point: position (xyz, range), colour (rgb, type:
// 1 point, 2 spot), direction (xyz, cos of the outer cone), cos of the inner cone.
void LocalLight(vec4 position, vec4 color, vec4 direction, float coneInner, vec3 n, vec3 v, inout vec3 diffuse,
                inout vec3 highlight) {
    vec3 toLight = position.xyz - vWorld;
    float distance = length(toLight);
    vec3 l = toLight / max(distance, 1e-4);
    float fade = clamp(1.0 - distance / position.w, 0.0, 1.0);
    fade *= fade;
    if (color.w > 1.5) fade *= smoothstep(direction.w, coneInner, dot(-l, direction.xyz));
    float ndl = dot(n, l);
    if (ndl > 0.0 && fade > 0.0) {
        diffuse += color.rgb * ndl * fade;
        highlight += color.rgb * pow(max(dot(n, normalize(l + v)), 0.0), uShininess) * fade;
    }
}
)";

const GlShaderSource GlShaders::Lit{
    R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vShadow;
// The light passes draw the same surfaces again and test for equal depth.
invariant gl_Position;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUV = aUV;
    vShadow = uShadowMatrix * world;
    gl_Position = uViewProjection * world;
}
)",
    R"(
uniform vec3 uEmission;
uniform int uUnlit;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform int uHasSun;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
// Local lights in this pass: transparent surfaces only (opaque ones get a pass per light).
uniform int uLightCount;
uniform vec4 uLightPosition[32];  // xyz, range
uniform vec4 uLightColor[32];     // rgb, type (1 point, 2 spot)
uniform vec4 uLightDirection[32]; // xyz, cos outer
uniform vec4 uLightCone[32];      // cos inner
uniform uint uItemLights;         // bit i: light i reaches this item
uniform int uShadowOn;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform float uShadowBias;

float SunShadow(float slope) {
    if (uShadowOn == 0) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    p.z -= uShadowBias * (1.0 + min(slope, 8.0));
    // One hardware-filtered (2 x 2) comparison: more taps cost too much on software GL.
    return texture(uShadowMap, p);
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec2 uv = SurfaceUV(n);
    vec4 base = uColor * texture(uTexture, uv);
    if (uUnlit != 0) {
        oColor = vec4(base.rgb + uEmission, base.a);
        return;
    }
    n = DetailNormal(n, uv);
    vec3 v = normalize(uCameraPosition - vWorld);
    vec3 diffuse = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
    vec3 highlight = vec3(0.0);
    if (uHasSun != 0) {
        vec3 l = -uSunDirection;
        float ndl = dot(n, l);
        if (ndl > 0.0) {
            float shadow = SunShadow(sqrt(1.0 - ndl * ndl) / max(ndl, 0.05));
            diffuse += uSunColor * ndl * shadow;
            highlight += uSunColor * pow(max(dot(n, normalize(l + v)), 0.0), uShininess) * shadow;
        }
    }
    for (int i = 0; i < uLightCount; ++i) {
        if (((uItemLights >> uint(i)) & 1u) == 0u) continue;
        LocalLight(uLightPosition[i], uLightColor[i], uLightDirection[i], uLightCone[i].x, n, v, diffuse, highlight);
    }
    vec3 lit = base.rgb * diffuse + uSpecular * highlight + uEmission;
    oColor = vec4(mix(lit, uFogColor, FogAmount()), base.a);
}
)"};

const GlShaderSource GlShaders::LightPass{
    nullptr, // the lit shader's vertex stage
    R"(
uniform vec4 uLightPosition;  // xyz, range
uniform vec4 uLightColor;     // rgb, type (1 point, 2 spot)
uniform vec4 uLightDirection; // xyz, cos outer
uniform float uLightCone;     // cos inner
uniform vec2 uSlice;          // the part of a spot's axis (m from the light) this draw lights

void main() {
    // Each slice of a spot's reach is drawn on its own; the others light the rest.
    float along = dot(vWorld - uLightPosition.xyz, uLightDirection.xyz);
    if (along < uSlice.x || along >= uSlice.y) {
        oColor = vec4(0.0);
        return;
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec2 uv = SurfaceUV(n);
    n = DetailNormal(n, uv);
    vec3 diffuse = vec3(0.0);
    vec3 highlight = vec3(0.0);
    LocalLight(uLightPosition, uLightColor, uLightDirection, uLightCone, n, normalize(uCameraPosition - vWorld),
               diffuse, highlight);
    vec4 base = uColor * texture(uTexture, uv);
    // Added onto the base pass: the same sum as lighting the surface in one go, fogged alike.
    oColor = vec4((base.rgb * diffuse + uSpecular * highlight) * (1.0 - FogAmount()), 0.0);
}
)"};

const GlShaderSource GlShaders::Depth{
    R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0)); }
)",
    R"(
void main() {}
)"};

const char* const GlShaders::SkyPrelude = R"(
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform int uHasSun;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform float uSunCos;
uniform float uSunGlow;
uniform float uCloudCover;
uniform vec3 uCloudColor;
uniform vec2 uCloudOffset; // the wind's drift, in cloud cells

float SkyHash(vec2 p) {
    p = fract(p * vec2(0.1031, 0.1030));
    p += dot(p, p.yx + 33.33);
    return fract((p.x + p.y) * p.x);
}

float SkyNoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(SkyHash(i), SkyHash(i + vec2(1.0, 0.0)), f.x),
               mix(SkyHash(i + vec2(0.0, 1.0)), SkyHash(i + vec2(1.0, 1.0)), f.x), f.y);
}

// Cloud cover (0..1) seen along the unit direction d: noise on a flat layer high above,
// thinning into the haze towards the horizon.
float CloudDensity(vec3 d) {
    if (d.y <= 0.0 || uCloudCover <= 0.0) return 0.0;
    vec2 p = d.xz / (d.y + 0.1) * 2.5 + uCloudOffset;
    // Three octaves: a fourth changes little at phone resolutions and costs a quarter more.
    float n = (SkyNoise(p) * 0.5 + SkyNoise(p * 2.03 + 1.7) * 0.25 + SkyNoise(p * 4.07 + 4.1) * 0.125) / 0.875;
    float edge = 1.0 - uCloudCover;
    return smoothstep(edge - 0.08, edge + 0.22, n) * smoothstep(0.0, 0.18, d.y);
}

// The sky's colour along the unit world direction d: the gradient, the sun's disc and glow,
// clouds and the horizon haze. The sky pass calls it per pixel; any pass that needs the sky in
// some direction (a reflection cube face) can call it the same way.
vec3 SkyColor(vec3 d) {
    vec3 color = d.y >= 0.0 ? mix(uHorizon, uZenith, pow(d.y, 0.6)) : mix(uHorizon, uGround, pow(-d.y, 0.35));
    vec3 sunLight = uHasSun != 0 ? uSunColor : vec3(0.0);
    float towardSun = uHasSun != 0 ? max(dot(d, -uSunDirection), 0.0) : 0.0;
    if (uHasSun != 0) {
        float c = dot(d, -uSunDirection);
        float disc = smoothstep(uSunCos - (1.0 - uSunCos) * 0.3, uSunCos, c);
        float glow = pow(towardSun, 48.0) * uSunGlow;
        color += uSunColor * (disc * 4.0 + glow) * step(0.0, d.y + 0.02);
    }
    float cloud = CloudDensity(d);
    if (cloud > 0.0) {
        vec3 lit = uCloudColor * (uHorizon * 0.45 + min(sunLight, vec3(1.2)) * 0.65) * (1.0 + 0.5 * pow(towardSun, 8.0));
        // Thick cloud is a little greyer underneath.
        vec3 shade = lit * 0.78 + uZenith * 0.05;
        color = mix(color, mix(lit, shade, cloud * cloud), cloud * 0.9);
    }
    // Haze: the air thickens towards the horizon and glows on the sun's side.
    vec3 haze = uHorizon + sunLight * 0.12 * pow(towardSun, 6.0);
    return mix(color, haze, exp(-abs(d.y) * 14.0) * 0.8);
}
)";

const GlShaderSource GlShaders::Sky{
    R"(
uniform mat4 uInverseViewProjection;
out vec3 vNear;
void main() {
    // One triangle over the whole viewport, at the far plane.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 nearPoint = uInverseViewProjection * vec4(p, -1.0, 1.0);
    vNear = nearPoint.xyz / nearPoint.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)",
    R"(
in vec3 vNear;
out vec4 oColor;
uniform vec3 uCameraPosition;
void main() { oColor = vec4(SkyColor(normalize(vNear - uCameraPosition)), 1.0); }
)"};

const GlShaderSource GlShaders::Particle{
    R"(
layout(location = 0) in vec4 aCenterSize;
layout(location = 1) in vec4 aTint;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vTint;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
    vec3 world = aCenterSize.xyz + (uCameraRight * corner.x + uCameraUp * corner.y) * (aCenterSize.w * 0.5);
    vCorner = corner;
    vTint = aTint;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)",
    R"(
in vec2 vCorner;
in vec4 vTint;
out vec4 oColor;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform int uSoft;
void main() {
    vec4 color = vTint * uColor * texture(uTexture, vCorner * 0.5 + 0.5);
    if (uSoft != 0) {
        float edge = clamp(1.0 - length(vCorner), 0.0, 1.0);
        color.a *= edge * edge * (3.0 - 2.0 * edge);
    }
    if (color.a <= 0.002) discard;
    oColor = color;
}
)"};

const GlShaderSource GlShaders::Trail{
    R"(
layout(location = 0) in vec4 aPositionOffset;
layout(location = 1) in vec4 aTangentU;
layout(location = 2) in vec4 aTint;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
out vec4 vTint;
out vec2 vUV;
void main() {
    vec3 toCamera = normalize(uCameraPosition - aPositionOffset.xyz);
    vec3 side = cross(aTangentU.xyz, toCamera);
    float length2 = dot(side, side);
    side = length2 > 1e-8 ? side / sqrt(length2) : vec3(1.0, 0.0, 0.0);
    vec3 world = aPositionOffset.xyz + side * aPositionOffset.w;
    vTint = aTint;
    vUV = vec2(aTangentU.w, aPositionOffset.w >= 0.0 ? 1.0 : 0.0);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)",
    R"(
in vec4 vTint;
in vec2 vUV;
out vec4 oColor;
uniform sampler2D uTexture;
uniform vec4 uColor;
void main() { oColor = vTint * uColor * texture(uTexture, vUV); }
)"};

const GlShaderSource GlShaders::Overlay{
    R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aTint;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vTint;
void main() {
    vUV = aUV;
    vTint = aTint;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)",
    R"(
in vec2 vUV;
in vec4 vTint;
out vec4 oColor;
uniform sampler2D uTexture;
void main() { oColor = vTint * texture(uTexture, vUV); }
)"};

} // namespace engine
