/*
 * Holds the GLSL text of the renderer's draw passes: shared chunks without a main(), and vertex
 * and fragment pairs that call into them. The chunks build on one another, so they must be joined
 * in order: Surface calls FogAmountAt from Fog, and the sky's main() calls SkyColor from the
 * prelude. Lit lays down ambient, sun and haze, LightPass adds one lamp at a time on the same
 * geometry, and sky, particles and trails write linear light too. ToneMap turns that image into
 * display colours, and Overlay works in display colours from the start. Attribute locations and
 * uniform names are the contract with the C++ side, so change both together.
 */
#include "engine/render/GlShadersInternal.h"

namespace engine {

// A plain 2.2 power stands in for the piecewise sRGB curve, and LinearToSrgb in the tone map uses
// the inverse power. A content value of 0.5 becomes about 0.218 here and, at exposure 1 and below
// the tone curve's knee, comes back as 0.5, so changing one exponent without the other shifts
// every plain colour. The max() is needed because pow() of a negative base is undefined in GLSL.
// Alpha is coverage, not light, so callers convert only rgb.
const char* const GlShaders::ColorSpace = R"(
// Content colours and textures are sRGB; lighting and blending happen on linear light.
vec3 SrgbToLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
)";

// The haze follows 1 - exp(-d * d), so it stays thin nearby and closes in quickly: 22% at half of
// uFogDistance, 63% at the full distance and 98% at twice it. The early return also keeps a zero
// distance out of the division. Additive colour must not be mixed towards uFogColor, because the
// surface behind it already carries that haze and each overlapping sprite would add it again. The
// light pass follows the same rule by scaling with 1 - FogAmount().
const char* const GlShaders::Fog = R"(
uniform vec3 uFogColor;     // linear: the sky's horizon
uniform float uFogDistance; // m; 0: no fog

// Share of the horizon haze over a point `distance` m from the camera: every kind of surface
// (lit, unlit, particle, trail) fades alike, so far smoke meets the sky as the ground does.
float FogAmountAt(float distance) {
    if (uFogDistance <= 0.0) return 0.0;
    float d = distance / uFogDistance;
    return 1.0 - exp(-d * d);
}

// A blended colour seen through the haze: an alpha-blended one turns to the haze's colour;
// an additive one only adds light, which the haze in front of it swallows.
vec3 Fogged(vec3 color, float distance, bool additive) {
    float fog = FogAmountAt(distance);
    return additive ? color * (1.0 - fog) : mix(color, uFogColor, fog);
}
)";

// Shared by Lit and LightPass, so both see the same texture coordinates, bent normal and falloff.
// With a texture scale of 4, a mostly upward normal at world (10, 1, 6) reads uv (2.5, 1.5); ties
// go to y, then x. The 1e-20 floor keeps DetailNormal finite where the coordinates don't change
// across the pixel. LocalLight adds to its inout arguments, so callers must initialise them. Its
// range must be above zero, and a spot's inner cosine above its outer one, or smoothstep is
// undefined. At half the range the squared fade leaves 0.25.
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
uniform float uReflectivity; // 0..1, the share the coat mirrors head-on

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
float FogAmount() { return FogAmountAt(length(vWorld - uCameraPosition)); }

// One point or spot light on this surface point: position (xyz, range), colour (rgb, type:
// 1 point, 2 spot), direction (xyz, cos of the outer cone), cos of the inner cone. Besides
// the diffuse light and the Blinn-Phong highlight it gives the lamp's image in a mirroring
// coat (`mirror`, before the Fresnel share): a normalised lobe, (s + 8) / 8 times the
// highlight, which gives back about the light that falls in, so the coat never shines more
// than the lamp lights it.
void LocalLight(vec4 position, vec4 color, vec4 direction, float coneInner, vec3 n, vec3 v, inout vec3 diffuse,
                inout vec3 highlight, inout vec3 mirror) {
    vec3 toLight = position.xyz - vWorld;
    float distance = length(toLight);
    vec3 l = toLight / max(distance, 1e-4);
    float fade = clamp(1.0 - distance / position.w, 0.0, 1.0);
    fade *= fade;
    if (color.w > 1.5) fade *= smoothstep(direction.w, coneInner, dot(-l, direction.xyz));
    float ndl = dot(n, l);
    if (ndl > 0.0 && fade > 0.0) {
        diffuse += color.rgb * ndl * fade;
        float lobe = pow(max(dot(n, normalize(l + v)), 0.0), uShininess);
        highlight += color.rgb * lobe * fade;
        mirror += color.rgb * lobe * ndl * fade * (uShininess + 8.0) / 8.0;
    }
}

// Schlick's approximation: the share of light a surface mirrors, `reflectivity` head-on and
// all of it at grazing angles.
float Fresnel(float reflectivity, float cosView) {
    float k = 1.0 - clamp(cosView, 0.0, 1.0);
    float k2 = k * k;
    return reflectivity + (1.0 - reflectivity) * k2 * k2 * k;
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
uniform float uShadowNormalOffset; // m along the normal the shadow map is read from
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vShadow;
// The light passes draw the same surfaces again and test for equal depth.
invariant gl_Position;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vec3 normal = uNormalMatrix * aNormal;
    vNormal = normal;
    vUV = aUV;
    // Reading the map a little off the surface keeps lit faces free of self-shadow speckle
    // without a depth bias large enough to detach shadows from their casters.
    vShadow = uShadowMatrix * (world + vec4(normalize(normal) * uShadowNormalOffset, 0.0));
    gl_Position = uViewProjection * world;
}
)",
    R"(
uniform vec3 uEmission;
uniform int uUnlit;
uniform vec3 uSkyColor;    // linear, times the ambient intensity
uniform vec3 uGroundColor; // linear, times the ambient intensity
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
uniform int uShadowTaps;          // comparisons averaged, 1: one hardware-filtered (2 x 2)
uniform vec2 uShadowDisc[16];     // where they are, in shadow-map texels around the pixel
uniform int uHasEnvironment;
uniform samplerCube uEnvironment; // the sky seen from anywhere (linear)
uniform float uEnvironmentMips;   // mip levels below the cube's full size

float SunShadow(float slope) {
    if (uShadowOn == 0) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    p.z -= uShadowBias * (1.0 + min(slope, 4.0));
    if (uShadowTaps <= 1) return texture(uShadowMap, p);
    // Percentage-closer filtering: each tap is itself a 2 x 2 filtered comparison, so a few
    // taps on a disc give an edge several texels soft.
    float lit = 0.0;
    for (int i = 0; i < 16; ++i) {
        if (i >= uShadowTaps) break;
        lit += texture(uShadowMap, vec3(p.xy + uShadowDisc[i] * uShadowTexel, p.z));
    }
    return lit / float(uShadowTaps);
}

// The sky mirrored along the view's reflection, blurred more the duller the highlight;
// without the cube, the ambient gradient stands in for it.
vec3 EnvironmentReflection(vec3 n, vec3 v) {
    vec3 r = reflect(-v, n);
    if (uHasEnvironment == 0) return mix(uGroundColor, uSkyColor, r.y * 0.5 + 0.5);
    float lod = uEnvironmentMips * clamp(1.0 - log2(uShininess) / 10.0, 0.0, 1.0);
    return textureLod(uEnvironment, r, lod).rgb;
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec2 uv = SurfaceUV(n);
    vec4 base = uColor * texture(uTexture, uv);
    base.rgb = SrgbToLinear(base.rgb);
    if (uUnlit != 0) {
        oColor = vec4(mix(base.rgb + uEmission, uFogColor, FogAmount()), base.a);
        return;
    }
    n = DetailNormal(n, uv);
    vec3 v = normalize(uCameraPosition - vWorld);
    vec3 diffuse = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
    vec3 highlight = vec3(0.0);
    vec3 mirror = vec3(0.0);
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
        LocalLight(uLightPosition[i], uLightColor[i], uLightDirection[i], uLightCone[i].x, n, v, diffuse, highlight,
                   mirror);
    }
    vec3 color = base.rgb * diffuse + uSpecular * highlight;
    float alpha = base.a;
    if (uReflectivity > 0.0) {
        // What the coat mirrors it does not let through to the paint below: the sky (with
        // the sun's disc in it) and the lamps' images.
        float mirrored = Fresnel(uReflectivity, dot(n, v));
        color = mix(color, EnvironmentReflection(n, v) + mirror, mirrored);
        alpha = alpha + (1.0 - alpha) * mirrored;
    }
    oColor = vec4(mix(color + uEmission, uFogColor, FogAmount()), alpha);
}
)"};

// Reusing the lit vertex stage makes gl_Position come out identical, which the equal-depth test
// relies on. The slice is half open: with slices 0 to 5 and 5 to 10, a point exactly 5 m along the
// axis is lit by the second alone, so no seam is doubled or dark. The test ignores the light's
// type, so a point light's slice must span its whole reach, including negative distances. Ambient,
// emission and fog colour are left out because the base pass has them. The coat's mix is linear,
// so adding passes equals mixing the sum: paint 0.8, image 0.4 and share 0.25 give 0.7.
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
    vec3 v = normalize(uCameraPosition - vWorld);
    vec3 diffuse = vec3(0.0);
    vec3 highlight = vec3(0.0);
    vec3 mirror = vec3(0.0);
    LocalLight(uLightPosition, uLightColor, uLightDirection, uLightCone, n, v, diffuse, highlight, mirror);
    vec4 base = uColor * texture(uTexture, uv);
    base.rgb = SrgbToLinear(base.rgb);
    vec3 color = base.rgb * diffuse + uSpecular * highlight;
    // The coat's balance as in the sun's pass: the mirrored share shows the lamp's image
    // instead of lighting the paint below.
    if (uReflectivity > 0.0) color = mix(color, mirror, Fresnel(uReflectivity, dot(n, v)));
    // Added onto the base pass: the same sum as lighting the surface in one go, fogged alike.
    oColor = vec4(color * (1.0 - FogAmount()), 0.0);
}
)"};

// The fragment stage is empty because the depth write comes from rasterisation alone, so the
// target needs no colour buffer. It reads only attribute 0, the same position slot as Lit, which
// lets both draw from one vertex array. No texture is sampled: a surface with see-through texels
// still writes depth across its whole triangles. gl_Position isn't declared invariant here, so
// don't count on this depth being bit-equal to what Lit produces.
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

// The corners come from gl_VertexID alone: 0, 1 and 2 give (-1, -1), (3, -1) and (-1, 3), a
// triangle that covers the viewport without a diagonal seam, so no vertex buffer is read. Depth
// lands exactly on 1, so the depth test must accept equal values or nothing shows over a cleared
// buffer. Because w is 1, vNear interpolates linearly across the near plane and the fragment stage
// gets an exact ray per pixel; it must be normalised there, not per vertex. uCameraPosition has to
// be the eye of the inverted matrix, otherwise the rays tilt.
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
void main() { oColor = vec4(SrgbToLinear(SkyColor(normalize(vNear - uCameraPosition))), 1.0); }
)"};

// Vertex ids 0 to 3 pick the quad's corners, so centre, size and tint must stay the same for all
// four. Size is the full width: 2 reaches 1 m either side. The depth fade compares clip-space w,
// the distance along the view axis, with the scene depth rebuilt in the same measure; fog uses the
// straight-line distance instead, so the two must not be swapped. A size 2 sprite at 9.5 m before
// a wall at 10 m fades to 0.5. The 0.05 floor prevents division by zero for tiny sprites.
// texelFetch uses the pixel's own coordinates, so the depth texture must match the target pixel
// for pixel.
const GlShaderSource GlShaders::Particle{
    R"(
layout(location = 0) in vec4 aCenterSize;
layout(location = 1) in vec4 aTint;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uCameraPosition;
out vec2 vCorner;
out vec4 vTint;
out vec2 vDepthSoftness; // distance from the camera (m), the fade's depth (m)
out float vFogDistance;  // m from the camera, as the surfaces measure it for their fog
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
    vec3 world = aCenterSize.xyz + (uCameraRight * corner.x + uCameraUp * corner.y) * (aCenterSize.w * 0.5);
    vCorner = corner;
    vTint = aTint;
    vFogDistance = length(world - uCameraPosition);
    gl_Position = uViewProjection * vec4(world, 1.0);
    vDepthSoftness = vec2(gl_Position.w, max(aCenterSize.w * 0.5, 0.05));
}
)",
    R"(
in vec2 vCorner;
in vec4 vTint;
in vec2 vDepthSoftness;
in float vFogDistance;
out vec4 oColor;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform int uAdditive;
uniform int uSoft;
uniform int uDepthFade;
uniform sampler2D uSceneDepth;   // the view's depth, read where this pixel lands
uniform vec3 uDepthToDistance;   // projection terms turning stored depth into distance

// Fades a sprite out as it nears the surface behind it (0 behind it), instead of cutting it
// along the line where it passes into the ground or a wall.
float SoftParticleFade(float distance, float softness) {
    if (uDepthFade == 0) return 1.0;
    float ndc = texelFetch(uSceneDepth, ivec2(gl_FragCoord.xy), 0).r * 2.0 - 1.0;
    float scene = uDepthToDistance.x / (ndc * uDepthToDistance.y - uDepthToDistance.z);
    return clamp((scene - distance) / softness, 0.0, 1.0);
}

void main() {
    vec4 color = vTint * uColor * texture(uTexture, vCorner * 0.5 + 0.5);
    color.rgb = SrgbToLinear(color.rgb);
    if (uSoft != 0) {
        float edge = clamp(1.0 - length(vCorner), 0.0, 1.0);
        color.a *= edge * edge * (3.0 - 2.0 * edge);
    }
    color.a *= SoftParticleFade(vDepthSoftness.x, vDepthSoftness.y);
    if (color.a <= 0.002) discard;
    oColor = vec4(Fogged(color.rgb, vFogDistance, uAdditive != 0), color.a);
}
)"};

// Each trail point arrives as vertices with opposite offsets, pushed apart at right angles to both
// the tangent and the line to the camera, so the ribbon always turns its flat side to the viewer.
// With tangent (0, 0, 1) and the camera straight up, side is (-1, 0, 0), and offset 0.25 moves the
// vertex 0.25 m towards -x. The offset's sign also chooses v, 1 or 0. Looking straight along the
// tangent makes the cross product vanish; the fallback axis then avoids a division by zero. The
// tangent needn't be unit length, since side is normalised.
const GlShaderSource GlShaders::Trail{
    R"(
layout(location = 0) in vec4 aPositionOffset;
layout(location = 1) in vec4 aTangentU;
layout(location = 2) in vec4 aTint;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
out vec4 vTint;
out vec2 vUV;
out float vFogDistance; // m from the camera
void main() {
    vec3 toCamera = normalize(uCameraPosition - aPositionOffset.xyz);
    vec3 side = cross(aTangentU.xyz, toCamera);
    float length2 = dot(side, side);
    side = length2 > 1e-8 ? side / sqrt(length2) : vec3(1.0, 0.0, 0.0);
    vec3 world = aPositionOffset.xyz + side * aPositionOffset.w;
    vFogDistance = length(world - uCameraPosition);
    vTint = aTint;
    vUV = vec2(aTangentU.w, aPositionOffset.w >= 0.0 ? 1.0 : 0.0);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)",
    R"(
in vec4 vTint;
in vec2 vUV;
in float vFogDistance;
out vec4 oColor;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform int uAdditive;
void main() {
    vec4 color = vTint * uColor * texture(uTexture, vUV);
    oColor = vec4(Fogged(SrgbToLinear(color.rgb), vFogDistance, uAdditive != 0), color.a);
}
)"};

const GlShaderSource GlShaders::ToneMap{
    R"(
uniform vec4 uSource; // the view's rectangle in the image: offset, size (0..1)
out vec2 vUV;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = uSource.xy + p * uSource.zw;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)",
    R"(
in vec2 vUV;
out vec4 oColor;
uniform sampler2D uImage; // linear light
uniform float uExposure;

// The display curve: light up to the knee shows as it is, so colours keep the look they were
// given; above it an exponential shoulder rolls highlights off to white instead of clipping
// them (white is reached near twice the knee). 0 stays 0; rising everywhere; never above 1.
vec3 FilmicToneMap(vec3 x) {
    const float knee = 0.8;
    x = max(x, vec3(0.0));
    vec3 shoulder = knee + (1.0 - knee) * (1.0 - exp(-(x - knee) / (1.0 - knee)));
    return min(mix(x, shoulder, step(knee, x)), vec3(1.0));
}

vec3 LinearToSrgb(vec3 c) { return pow(c, vec3(1.0 / 2.2)); }

// Just under half a display level of noise either way, fixed per pixel (interleaved gradient
// noise), added before the framebuffer's 8 bits round: a smooth dark gradient rounds into a
// fine grain instead of bands, while black stays black and white stays white.
float Dither(vec2 pixel) {
    float noise = fract(52.9829189 * fract(dot(pixel, vec2(0.06711056, 0.00583715))));
    return (noise - 0.5) * (0.98 / 255.0);
}

void main() {
    vec3 hdr = texture(uImage, vUV).rgb * uExposure;
    oColor = vec4(LinearToSrgb(FilmicToneMap(hdr)) + Dither(gl_FragCoord.xy), 1.0);
}
)"};

// Positions are in uScreen's units with the origin at the bottom left: (400, 300) on an 800 by 600
// screen lands in the centre. Colours are never linearised, because this is drawn after the tone
// map. For distance fields only alpha is replaced. With spread 8 and one texel per pixel the ramp
// is about 0.063 wide, centred on the edge, where coverage is 0.5. `dilate` moves the edge
// outwards and `soften` sets a least ramp width, both in field units. Dilate plus half the ramp
// must stay under 128 / 255, or texels where the field is 0 gain coverage and the whole quad
// shows.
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
uniform bool uDistanceField;
uniform float uSpread;
uniform float uDilate;
uniform float uSoften;

// Coverage of a signed distance field whose edge is at 128 / 255 and which falls to 0 over
// `spread` texels. The ramp is one screen pixel wide: the texels a pixel spans come from
// the screen-space derivatives of the texture coordinates, which stay exact where the
// field itself changes direction within a pixel (stems thinner than a pixel).
float DistanceFieldCoverage(float distance, vec2 uv, float spread, float dilate, float soften) {
    vec2 size = vec2(textureSize(uTexture, 0));
    vec2 acrossX = dFdx(uv) * size;
    vec2 acrossY = dFdy(uv) * size;
    float texelsPerPixel = sqrt(0.5 * (dot(acrossX, acrossX) + dot(acrossY, acrossY)));
    float perPixel = max(texelsPerPixel * (128.0 / 255.0) / max(spread, 1e-3), 1e-5);
    float ramp = max(perPixel, soften);
    return clamp((distance - 128.0 / 255.0 + dilate) / ramp + 0.5, 0.0, 1.0);
}

void main() {
    vec4 texel = texture(uTexture, vUV);
    if (uDistanceField) texel.a = DistanceFieldCoverage(texel.a, vUV, uSpread, uDilate, uSoften);
    oColor = vTint * texel;
}
)"};

} // namespace engine
