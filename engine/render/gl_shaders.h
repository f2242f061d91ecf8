/*
 * GLSL source strings for lit surfaces, sea and sky, depth-only drawing and flat coloured
 * geometry. The vertex stages compute clip positions, and the lit and flat ones also hand world
 * position, texture coordinates and colour to the fragment stage. The shared fragment head
 * declares the uniforms and defines ShadowFactor and ApplyFog, so the lit and sea bodies compile
 * only when appended to it. Inside those bodies uLit picks the path: 1 is lit and other values
 * unlit in the lit body, while 2 is water and other values sky in the sea body.
 */
#pragma once
// Shader bodies of the GL backend, without their version line. They keep to the common subset of
// GLSL 3.30 core and GLSL ES 3.00: explicit attribute and output locations, no uniform blocks,
// precision stated in every fragment shader and on every shadow sampler.
namespace engine::gl_shaders {

// The world position is computed once and feeds fog, the shadow lookup and the clip position, so
// the three agree. Normals go through their own matrix because a model matrix with uneven scale
// would tilt them; they are left unnormalised here, as interpolation changes their length and the
// lit fragment body normalises them again. Texture coordinates are scaled before the offset is
// added: 0.5 with scale 2 and offset 0.25 gives 1.25. SeaShadow reads vShadowPos, while
// ShadowFactor projects its own point, moved along the normal.
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform mat4 uShadowViewProj;
uniform vec4 uUvScaleOffset;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadowPos;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorldPos = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv * uUvScaleOffset.xy + uUvScaleOffset.zw;
  vColor = aColor;
  vShadowPos = uShadowViewProj * world;
  gl_Position = uViewProj * world;
}
)";

// The part of the lit and the sea fragment shaders that they share (inputs, uniforms, shadows,
// fog); each shader is this head followed by its own body.
inline constexpr const char* kLitFragmentHead = R"(
precision highp float;
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadowPos;
uniform sampler2D uMainTex;
uniform highp sampler2DShadow uShadowMap;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uLit;
uniform float uGloss;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
uniform int uShadows;
uniform float uShadowStrength;
uniform float uShadowBias;
uniform float uShadowTexel;
uniform float uShadowNormalOffset;
uniform mat4 uShadowViewProj;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
layout(location = 0) out vec4 fragColor;

float ShadowFactor(vec3 n) {
  if (uShadows == 0) return 1.0;
  // The lookup starts a little out along the normal, more the more the surface turns from the light.
  float facing = clamp(dot(n, -uLightDir), 0.0, 1.0);
  float slope = 1.0 - facing;
  vec4 shadowPos = uShadowViewProj * vec4(vWorldPos + n * (uShadowNormalOffset * sqrt(1.0 - facing * facing)), 1.0);
  vec3 p = shadowPos.xyz / shadowPos.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float depth = p.z - uShadowBias * (1.0 + 3.0 * slope);
  float lit = 0.0;
  if (uShadows == 1) {
    lit = texture(uShadowMap, vec3(p.xy, depth));
  } else {
    for (int y = -1; y <= 1; ++y)
      for (int x = -1; x <= 1; ++x)
        lit += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, depth));
    lit /= 9.0;
  }
  return mix(1.0, lit, uShadowStrength);
}

vec3 ApplyFog(vec3 c) {
  if (uFogMode == 0) return c;
  float d = length(vWorldPos - uCameraPos);
  float f;
  if (uFogMode == 1) f = clamp((uFogParams.y - d) / (uFogParams.y - uFogParams.x), 0.0, 1.0);
  else if (uFogMode == 2) f = exp(-uFogParams.z * d);
  else f = exp(-(uFogParams.z * d) * (uFogParams.z * d));
  return mix(uFogColor, c, f);
}
)";

// uLightDir points the way the light travels, hence its negation in the dot product. Normals of
// back faces are flipped so that both sides of a sheet are lit correctly. The shadow scales the
// direct and specular terms but not the ambient one, and is looked up only where the surface faces
// the light. Ambient blends by n.y: 1 gives the sky colour, 0 an even mix, -1 the ground colour. A
// gloss of 0.2 gives exponent 25.6 and strength 0.08; gloss 0 gives no highlight. Emission is
// added after shadowing, so shadows leave it alone, but fog still covers it.
inline constexpr const char* kLitFragment = R"(
void main() {
  vec4 base = texture(uMainTex, vUv) * uColor * vColor;
  vec3 rgb = base.rgb;
  if (uLit == 1) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = max(dot(n, -uLightDir), 0.0);
    float shadow = ndl > 0.0 ? ShadowFactor(n) : 1.0;
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 v = normalize(uCameraPos - vWorldPos);
    vec3 h = normalize(v - uLightDir);
    float spec = ndl > 0.0 ? pow(max(dot(n, h), 0.0), mix(8.0, 96.0, uGloss)) * uGloss * 0.4 : 0.0;
    rgb = base.rgb * (ambient + uLightColor * (ndl * shadow)) + uLightColor * (spec * shadow);
  }
  rgb += uEmission;
  fragColor = vec4(ApplyFog(rgb), base.a);
}
)";

// The sea and the sky (uLit 2 and 3), kept out of the lit program so that every other surface runs
// a shader no longer than it needs.
inline constexpr const char* kSeaFragment = R"(
uniform float uTime;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec4 uFoam[8];

// The sky's colour along `dir`, without the sun (what the waves reflect).
vec3 SkyGradient(vec3 dir) {
  float y = dir.y;
  return y >= 0.0 ? mix(uHorizon, uZenith, sqrt(clamp(y, 0.0, 1.0)))
                  : mix(uHorizon, uColor.rgb, sqrt(clamp(-y, 0.0, 1.0)));
}

vec3 SkyColour(vec3 dir) {
  float s = max(dot(dir, -uLightDir), 0.0);
  return SkyGradient(dir) + uLightColor * (pow(s, 600.0) * 1.2 + pow(s, 12.0) * 0.12);
}

// One shadow-map sample (the sea needs no soft edge).
float SeaShadow() {
  if (uShadows == 0) return 1.0;
  vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  return mix(1.0, texture(uShadowMap, vec3(p.xy, p.z - uShadowBias)), uShadowStrength);
}

// The slope of a sum of travelling waves at p (world x, z): long swell and shorter chop.
vec2 WaveSlope(vec2 p, float t) {
  // Direction, wave number, height; deep-water speeds (sqrt(g k)) worked out beforehand.
  vec2 g = vec2(0.8, 0.6) * (0.035 * cos(dot(vec2(0.8, 0.6), p) * 0.35 + t * 1.85));
  g += vec2(-0.45, 0.89) * (0.05 * cos(dot(vec2(-0.45, 0.89), p) * 0.71 + t * 2.64));
  g += vec2(0.15, -0.99) * (0.065 * cos(dot(vec2(0.15, -0.99), p) * 1.3 + t * 3.57));
  g += vec2(-0.93, -0.37) * (0.08 * cos(dot(vec2(-0.93, -0.37), p) * 2.3 + t * 4.75));
  return g;
}

vec3 Water(vec3 base) {
  float t = uTime;
  vec2 p = vWorldPos.xz;
  vec3 toEye = uCameraPos - vWorldPos;
  float dist = length(toEye);
  vec3 v = toEye / max(dist, 1e-4);
  // Waves far away are finer than a pixel: their slopes fade out with distance.
  vec2 slope = WaveSlope(p, t) * (1.0 / (1.0 + dist * 0.02));
  vec3 n = normalize(vec3(-slope.x, 1.0, -slope.y));
  float ndl = max(dot(n, -uLightDir), 0.0);
  float shadow = SeaShadow();
  vec3 body = base * (uAmbientSky * 0.9 + uLightColor * (0.35 + 0.65 * ndl) * shadow * 0.6);
  vec3 r = reflect(-v, n);
  r.y = abs(r.y);
  float m = 1.0 - max(dot(n, v), 0.0);
  float m2 = m * m;
  float fresnel = 0.04 + 0.96 * m2 * m2 * m;
  vec3 c = mix(body, SkyGradient(r), clamp(fresnel, 0.0, 1.0) * 0.85);
  vec3 h = normalize(v - uLightDir);
  c += uLightColor * (pow(max(dot(n, h), 0.0), 220.0) * 1.6 * shadow);
  // Foam: broken rings around whatever stands in the water, drifting with the waves.
  float foam = 0.0;
  for (int i = 0; i < 8; ++i) {
    vec4 f = uFoam[i];
    if (f.w <= 0.0) continue;
    float d = length(p - f.xy) - f.z;
    if (d > 2.2 || d < -0.35) continue;
    float ring = smoothstep(0.9, 0.0, d) * smoothstep(-0.35, 0.0, d);
    float wake = smoothstep(2.2, 0.0, d) * smoothstep(-0.35, 0.0, d) * 0.45;
    foam = max(foam, (ring + wake) * f.w);
  }
  if (foam > 0.0) {
    float breakup = 0.55 + 0.45 * sin(p.x * 5.1 + t * 1.3 + sin(p.y * 3.7 - t)) * sin(p.y * 4.3 - t * 1.1);
    foam = clamp(foam * breakup * 1.6, 0.0, 1.0);
    c = mix(c, vec3(0.96, 0.98, 1.0) * (0.75 + 0.25 * ndl), foam);
  }
  // The far sea melts into the horizon.
  return mix(c, uHorizon, smoothstep(80.0, 700.0, dist));
}

void main() {
  vec4 base = texture(uMainTex, vUv) * uColor * vColor;
  if (uLit == 2) fragColor = vec4(ApplyFog(Water(base.rgb)), base.a);
  else fragColor = vec4(ApplyFog(SkyColour(normalize(vWorldPos - uCameraPos))), 1.0);
}
)";



// Reads only the position, at the same attribute location as the lit and flat vertex shaders. With
// no texture coordinates or colour, a see-through texel leaves the same depth as a solid one. When
// this fills a shadow map, uViewProj must equal the uShadowViewProj given to the lit and sea
// shaders, otherwise their lookups land on the wrong texels.
inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (uModel * vec4(aPosition, 1.0)); }
)";

// The body is empty because the fixed pipeline writes depth from gl_Position. The stage still has
// to exist, since OpenGL ES does not link a drawing program without a fragment shader. No colour
// output is declared, so colour attachments get no defined value from it.
inline constexpr const char* kDepthFragment = R"(
precision highp float;
void main() {}
)";

// Lines, sprites, particles and the interface: colour × texture, optional fog.
inline constexpr const char* kFlatVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorldPos;
out vec2 vUv;
out vec4 vColor;
void main() {
  vWorldPos = aPosition;
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// The fog formulas repeat those of ApplyFog and must change together with them, or a sprite and a
// mesh at the same distance would fade differently. f is the share of the surface's own colour
// that remains. In mode 1, with start 10 and end 50, a distance of 20 gives 0.75; start and end
// must differ, as their difference is the divisor. With density 0.02 at distance 50, modes 2 and 3
// both give about 0.37. Alpha is not fogged, so blended shapes keep their coverage, and mode 0
// reads none of the fog uniforms.
inline constexpr const char* kFlatFragment = R"(
precision highp float;
in vec3 vWorldPos;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uMainTex;
uniform vec3 uCameraPos;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 c = texture(uMainTex, vUv) * vColor;
  if (uFogMode != 0) {
    float d = length(vWorldPos - uCameraPos);
    float f;
    if (uFogMode == 1) f = clamp((uFogParams.y - d) / (uFogParams.y - uFogParams.x), 0.0, 1.0);
    else if (uFogMode == 2) f = exp(-uFogParams.z * d);
    else f = exp(-(uFogParams.z * d) * (uFogParams.z * d));
    c.rgb = mix(uFogColor, c.rgb, f);
  }
  fragColor = c;
}
)";

}  // namespace engine::gl_shaders
