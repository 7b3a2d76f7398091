#pragma once

// GLSL of the scene painter. Everything is lit in the game's frame (world space, +y up), so the
// one handedness flip stays inside the camera's view matrix.

namespace ds::scene_shaders {

/// Sky colour along a world direction, shared by the sky pass and the reflections of meshes.
inline constexpr const char* kSkyFunction = R"(
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
vec3 skyColor(vec3 dir) {
    float y = normalize(dir).y;
    if (y >= 0.0) return mix(uSkyHorizon, uSkyZenith, pow(y, 0.55));
    return mix(uSkyHorizon, uSkyGround, pow(min(-y * 4.0, 1.0), 0.7));
}
)";

/// Without FOG defined, applyFog leaves the colour alone; the variant is chosen per frame.
inline constexpr const char* kFogFunction = R"(
uniform vec3 uFogColor;
uniform float uFogDensity;
vec3 applyFog(vec3 color, float distance) {
#ifdef FOG
    return mix(uFogColor, color, exp(-uFogDensity * distance));
#else
    return color;
#endif
}
)";

// The mesh shaders come in variants chosen by #defines, never by uniforms: the software renderer
// runs both sides of every branch, so a switch that a uniform flips costs as much as both paths.
//   LIT             "Standard": sun, ambient light and shadows (else "Unlit" and "Transparent")
//   FLAT_NORMALS    the mesh has no normals: each pixel's from the screen-space slope
//   TEXTURED        samples uMainTex (else the white texture is left out)
//   SHADOW_TAPS     0 none, 1 one bilinear comparison, 4 four of them
//   SPECULAR        the sun's highlight and the sky's reflection
//   FOG             distance fog

/// Prefixed by "#version" and the variant's defines.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec4 uUvTransform;  // scale in xy, offset in zw
out vec3 vWorld;
#if defined(LIT) && !defined(FLAT_NORMALS)
out vec3 vNormal;
#if SHADOW_TAPS > 0
// The sun's view is orthographic, so map coordinates are affine in the position: worked out at
// the corners, they interpolate exactly.
uniform mat4 uShadowMatrix;
uniform float uShadowOffset;
out vec3 vShadow;
#endif
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
#if defined(LIT) && !defined(FLAT_NORMALS)
    vNormal = uNormalMatrix * aNormal;
#if SHADOW_TAPS > 0
    vShadow = (uShadowMatrix * vec4(world.xyz + normalize(vNormal) * uShadowOffset, 1.0)).xyz;
#endif
#endif
#ifdef TEXTURED
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
#endif
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

/// Prefixed by "#version", the variant's defines, the sky and the fog functions.
inline constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
#if defined(LIT) && !defined(FLAT_NORMALS)
in vec3 vNormal;
#if SHADOW_TAPS > 0
in vec3 vShadow;
#endif
#endif
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uMainTex;
#endif
in vec4 vColor;
uniform vec4 uColor;
uniform float uGlossiness;
uniform vec3 uCameraPosition;
#ifdef LIT
uniform vec3 uSunDirection;  // toward the sun
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform float uReflection;
#if SHADOW_TAPS > 0
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;  // world to shadow-map coordinates in 0..1
uniform float uShadowTexel;  // one texel, in map coordinates
uniform float uShadowOffset; // metres along the normal, against acne

float sunVisibility(vec3 n) {
#ifdef FLAT_NORMALS
    vec3 p = (uShadowMatrix * vec4(vWorld + n * uShadowOffset, 1.0)).xyz;
#else
    vec3 p = vShadow;
#endif
    p.z -= 0.0004;
#if SHADOW_TAPS == 4
    // Four bilinear comparisons a texel apart: a smooth 3x3-texel edge for four fetches.
    float lit = texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, p.z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, p.z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, p.z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, p.z));
    lit *= 0.25;
#else
    float lit = texture(uShadowMap, p);
#endif
    // Outside the map (or past its far end) the sun shines.
    bool inside = p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0;
    return inside ? lit : 1.0;
}
#endif
#endif
out vec4 fragColor;
void main() {
#ifdef TEXTURED
    vec4 base = texture(uMainTex, vUv) * uColor * vColor;
#else
    vec4 base = uColor * vColor;
#endif
    vec3 toCamera = uCameraPosition - vWorld;
    float distance = length(toCamera);
    vec3 color = base.rgb;
#ifdef LIT
    vec3 v = toCamera / max(distance, 1e-4);
#ifdef FLAT_NORMALS
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    if (dot(n, v) < 0.0) n = -n;
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
#endif
    float facing = max(dot(n, uSunDirection), 0.0);
#if SHADOW_TAPS > 0
    float visible = sunVisibility(n);
#else
    float visible = 1.0;
#endif
    color = base.rgb * (uAmbient + uSunColor * facing * visible);
#ifdef SPECULAR
    vec3 h = normalize(uSunDirection + v);
    float shininess = mix(8.0, 96.0, uGlossiness);
    float specular = pow(max(dot(n, h), 0.0), shininess) * uGlossiness * 0.5 * step(0.0, facing);
    float fresnel = pow(1.0 - max(dot(n, v), 0.0), 5.0);
    vec3 reflection = skyColor(reflect(-v, n)) * uReflection * uGlossiness * (0.04 + 0.4 * fresnel);
    color += uSunColor * specular * visible + reflection;
#endif
#endif
    fragColor = vec4(applyFog(color, distance), base.a);
}
)";

inline constexpr const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uLightModel;
void main() { gl_Position = uLightModel * vec4(aPosition, 1.0); }
)";

inline constexpr const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

/// The sky is a grid of cells over the screen at the far plane, drawn after the opaque meshes so
/// that only the pixels they left uncovered are filled. Its colour is worked out at the grid's
/// corners and blended across each cell (the gradient is smooth, and per-pixel work is what
/// software rendering cannot afford); only the stars need each pixel's own view ray.
inline constexpr int kSkyColumns = 24;
inline constexpr int kSkyRows = 24;
inline constexpr int kSkyVertexCount = kSkyColumns * kSkyRows * 6;

/// Prefixed by "#version", SKY_COLUMNS and SKY_ROWS, the defines STARS and FOG as wanted, the
/// sky and the fog functions.
inline constexpr const char* kSkyVertex = R"(
const int kColumns = SKY_COLUMNS;
const int kRows = SKY_ROWS;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
out vec3 vColor;
out float vClear;  // how much of the colour the fog leaves
out vec2 vNdc;
vec3 viewRay(vec2 ndc) {
    vec4 far = uInverseViewProjection * vec4(ndc, 1.0, 1.0);
    return normalize(far.xyz / far.w - uCameraPosition);
}
void main() {
    int cell = gl_VertexID / 6;
    int corner = gl_VertexID - cell * 6;
    // Two triangles per cell: corners (0,0) (1,0) (1,1) and (0,0) (1,1) (0,1).
    ivec2 offset = corner == 0 || corner == 3 ? ivec2(0, 0)
                 : corner == 1               ? ivec2(1, 0)
                 : corner == 5               ? ivec2(0, 1)
                                             : ivec2(1, 1);
    vec2 grid = vec2(ivec2(cell - (cell / kColumns) * kColumns, cell / kColumns) + offset) / vec2(kColumns, kRows);
    vec2 ndc = grid * 2.0 - 1.0;
    vec3 dir = viewRay(ndc);
    vColor = skyColor(dir);
    vClear = 1.0;
#ifdef FOG
    // The fog thickens toward the horizon, so distant fogged ground meets the sky without a seam.
    vClear = smoothstep(0.0, 0.35, abs(dir.y));
    vColor = mix(uFogColor, vColor, vClear);
#endif
    vNdc = ndc;
    gl_Position = vec4(ndc, 1.0, 1.0);
}
)";

/// Prefixed by "#version", the defines STARS and FOG as wanted, the sky and the fog functions.
inline constexpr const char* kSkyFragment = R"(
in vec3 vColor;
in float vClear;
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform float uStars;
out vec4 fragColor;
float hash(vec3 p) { return fract(sin(dot(p, vec3(12.9898, 78.233, 45.164))) * 43758.5453); }
void main() {
    vec3 color = vColor;
#ifdef STARS
    // Stars fixed to directions: a sparse hash over a fine grid of the sphere.
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
    vec3 cell = floor(dir * 220.0);
    float star = step(0.9975, hash(cell));
    float twinkle = 0.6 + 0.4 * hash(cell + 7.0);
    color += vec3(star * twinkle * uStars * smoothstep(0.0, 0.25, dir.y) * step(0.0, dir.y)) * vClear;
#endif
    fragColor = vec4(color, 1.0);
}
)";

inline constexpr const char* kEffectVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
    vWorld = aPosition;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

/// Prefixed by "#version", FOG as wanted and the fog function.
inline constexpr const char* kEffectFragment = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec3 uCameraPosition;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTexture, vUv) * vColor;
    fragColor = vec4(applyFog(c.rgb, length(uCameraPosition - vWorld)), c.a);
}
)";

}  // namespace ds::scene_shaders
