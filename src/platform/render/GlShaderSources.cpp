/*
 * Supplies the GLSL stages as text without #version or precision lines; those, and the macros that
 * select variants (PALETTE, LOOKS, LIT, MATTE, FADE, SHADOW_TAPS), have to be put in front before
 * compiling. The mesh and sprite vertex stages both feed the surface fragment stage, so their
 * outputs must keep matching its inputs, and both stages of a program need the same PALETTE
 * setting. The sky, shadow and interface pairs each stand alone. Attribute locations must agree
 * with the vertex arrays set up in GlResources.cpp.
 */
#include "platform/render/GlShaderSources.h"

namespace engine::GlShaderSources {

// With PALETTE the instance matrix is ignored, though the instance colour still applies. Each look
// fills three vec4s, so look 2 reads entries 6, 7 and 8; part and look must stay below PALETTE and
// LOOKS. For a scale of (2, 1, 1) the cofactor matrix is diagonal (1, 2, 2), turning normal (1, 1,
// 0) into (1, 2, 0), which tilts away from the stretched axis as it should. The normal leaves here
// unnormalised; the fragment stage restores its length.
const char* const MeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in mat4 a_model;
layout(location = 8) in vec4 a_instanceColor;
uniform mat4 u_viewProjection;
#ifdef PALETTE
// A combined model: each vertex is placed by the matrix of its part and coloured by its entry in
// the draw's table of looks (colour; emission; metallic and smoothness).
layout(location = 9) in vec2 a_part;  // part, look
uniform mat4 u_palette[PALETTE];
uniform vec4 u_looks[3 * LOOKS];
flat out vec4 v_lookColor;
flat out vec3 v_lookEmission;
flat out vec2 v_lookSurface;
#endif
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
#ifdef PALETTE
    mat4 model = u_palette[int(a_part.x)];
    int look = 3 * int(a_part.y);
    v_lookColor = u_looks[look];
    v_lookEmission = u_looks[look + 1].rgb;
    v_lookSurface = u_looks[look + 2].xy;
#else
    mat4 model = a_model;
#endif
    vec4 world = model * vec4(a_position, 1.0);
    v_world = world.xyz;
    // The cofactor matrix (the inverse transpose times the determinant) keeps normals upright on
    // non-uniformly scaled boxes; the determinant's sign keeps mirrored ones facing out. It costs
    // three cross products where an inverse per vertex is dear on a software rasteriser.
    mat3 m = mat3(model);
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    v_normal = cofactor * a_normal * sign(dot(m[0], cofactor[0]));
    v_uv = a_uv;
    v_color = a_color * a_instanceColor;
    gl_Position = u_viewProjection * world;
}
)";

// Positions are already in world space, so there is no model matrix. The constant normal only
// fills the input the surface stage declares; its unlit path never reads it. None of the look
// outputs exist here, so this pairs only with a fragment stage built without PALETTE.
const char* const SpriteVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_viewProjection;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_world = a_position;
    v_normal = vec3(0.0, 1.0, 0.0);
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)";

// Fading comes first, so dropped pixels skip the shading. The four thresholds are 0.125, 0.375,
// 0.625 and 0.875: fading from 10 to 20, depth 15 gives keep 0.5 and two pixels in four survive.
// Light falls off squared: half way through its range a quarter remains. A cone of -2 lies below
// any cosine, so point lights always get 1. u_lightCount must not exceed 8, the array size. MATTE
// drops terms that smoothness 0 would cancel anyway. Fog comes last, by distance from the camera
// rather than view depth; linear fog from 10 to 30 leaves 0.75 at 15.
const char* const SurfaceFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
#ifdef PALETTE
flat in vec4 v_lookColor;
flat in vec3 v_lookEmission;
flat in vec2 v_lookSurface;
#define m_color v_lookColor
#define m_emission v_lookEmission
#define m_metallic v_lookSurface.x
#define m_smoothness v_lookSurface.y
#else
uniform vec4 u_color;
uniform vec3 u_emission;
uniform float u_metallic;
uniform float u_smoothness;
#define m_color u_color
#define m_emission u_emission
#define m_metallic u_metallic
#define m_smoothness u_smoothness
#endif
uniform vec3 u_cameraPosition;
uniform vec3 u_sunDirection;
uniform vec3 u_sunColor;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
uniform int u_lightCount;
uniform vec4 u_lightPositionRange[8];
uniform vec3 u_lightColor[8];
uniform vec3 u_lightDirection[8];  // spot lights: the way the cone points
uniform vec2 u_lightCone[8];       // cosines of the outer and inner half angles; -2 for point lights
uniform int u_fogMode;      // 0 none, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 u_fogColor;
uniform vec3 u_fogParams;   // density, start, end
uniform int u_additive;     // additive surfaces fade to nothing in fog
uniform float u_time;
uniform vec2 u_textureScroll;  // texture units per second
uniform int u_tintMask;        // the texture's alpha says where the colours paint it
#ifdef FADE
uniform vec3 u_cameraForward;
uniform vec2 u_fade;           // view depths where the surface starts and ends dissolving

// An ordered 2 by 2 threshold per pixel, shifted by the fraction: a fading surface drops pixels in
// a fine even pattern.
float Threshold(vec2 pixel) {
    vec2 cell = mod(floor(pixel), 2.0);
    return (cell.x * 2.0 + abs(cell.y - cell.x) + 0.5) * 0.25;
}
#endif
#ifdef SHADOW_TAPS
uniform sampler2DShadow u_shadowMap;
uniform mat4 u_shadowMatrix;   // world to shadow map coordinates (0..1 on every axis)
uniform vec2 u_shadowParams;   // normal offset (world units), one texel (map units)
#endif
out vec4 o_color;

float FogVisibility(float distance) {
    if (u_fogMode == 1) return clamp((u_fogParams.z - distance) / max(u_fogParams.z - u_fogParams.y, 1e-4), 0.0, 1.0);
    if (u_fogMode == 2) return exp(-u_fogParams.x * distance);
    if (u_fogMode == 3) { float d = u_fogParams.x * distance; return exp(-d * d); }
    return 1.0;
}

#ifdef LIT
// Diffuse and specular light gathered over the sun and the local lights.
struct Shading {
    vec3 diffuse;
    vec3 specular;
};

// Schlick's approximation of how much a surface reflects at a grazing angle.
vec3 Fresnel(vec3 f0, float cosine) {
    return f0 + (1.0 - f0) * pow(1.0 - clamp(cosine, 0.0, 1.0), 5.0);
}

// One light arriving from direction l with the given radiance. Normalised Blinn-Phong highlights,
// scaled by smoothness so that a matte surface (smoothness 0) is plain Lambert.
void AddLight(inout Shading shading, vec3 n, vec3 v, vec3 l, vec3 radiance, vec3 f0, float shininess,
              float smoothness) {
    float nl = max(dot(n, l), 0.0);
#ifdef MATTE
    shading.diffuse += radiance * nl;
    return;
#endif
    if (nl <= 0.0) return;
    vec3 h = normalize(l + v);
    float highlight = pow(max(dot(n, h), 0.0), shininess) * (shininess + 8.0) * 0.125;
    shading.diffuse += radiance * nl;
    shading.specular += Fresnel(f0, dot(l, h)) * (highlight * nl * smoothness) * radiance;
}

#endif

// How much of the sunlight reaches this point: 0 in the shadow of something nearer the sun. Outside
// the shadowed square everything is lit; near its rim shadows fade out rather than end in a line.
float SunLight(vec3 n) {
#ifdef SHADOW_TAPS
    vec3 p = (u_shadowMatrix * vec4(v_world + n * u_shadowParams.x, 1.0)).xyz;
    vec2 rim = abs(p.xy * 2.0 - 1.0);
    float edge = max(rim.x, rim.y);
#if SHADOW_TAPS > 1
    float t = u_shadowParams.y * 0.75;
    float lit = 0.25 * (texture(u_shadowMap, p + vec3(-t, -t, 0.0)) + texture(u_shadowMap, p + vec3(t, -t, 0.0)) +
                        texture(u_shadowMap, p + vec3(-t, t, 0.0)) + texture(u_shadowMap, p + vec3(t, t, 0.0)));
#else
    float lit = texture(u_shadowMap, p);
#endif
    return mix(lit, 1.0, max(smoothstep(0.85, 1.0, edge), step(1.0, p.z)));
#else
    return 1.0;
#endif
}

void main() {
#ifdef FADE
    float depth = dot(v_world - u_cameraPosition, u_cameraForward);
    float keep = clamp((u_fade.y - depth) / max(u_fade.y - u_fade.x, 1e-3), 0.0, 1.0);
    if (keep < Threshold(gl_FragCoord.xy)) discard;
#endif
    vec4 texel = texture(u_texture, v_uv + u_textureScroll * u_time);
    vec4 tint = m_color * v_color;
    // With the tint mask the texture's alpha says where the colours paint it (the rest stays as
    // the texture has it, and smooth); without, colours and texture multiply.
    float masked = float(u_tintMask);
    float paint = mix(1.0, texel.a, masked);
    vec4 base = vec4(texel.rgb * mix(vec3(1.0), tint.rgb, paint), tint.a * mix(texel.a, 1.0, masked));
    float smoothness = m_smoothness * mix(1.0, 1.0 - texel.a, masked);
#ifdef LIT
    vec3 n = normalize(v_normal);
    vec3 v = normalize(u_cameraPosition - v_world);
    vec3 f0 = mix(vec3(0.04), base.rgb, m_metallic);
    float shininess = exp2(1.0 + 11.0 * m_smoothness);
    Shading shading = Shading(mix(u_ambientGround, u_ambientSky, n.y * 0.5 + 0.5), vec3(0.0));
    AddLight(shading, n, v, -u_sunDirection, u_sunColor * SunLight(n), f0, shininess, smoothness);
    // Bounded by the count itself: a loop to 8 with a break is unrolled and runs all 8 on a
    // software rasteriser.
    for (int i = 0; i < u_lightCount; ++i) {
        vec3 toLight = u_lightPositionRange[i].xyz - v_world;
        float distance = length(toLight);
        vec3 l = toLight / max(distance, 1e-4);
        float reach = clamp(1.0 - distance / u_lightPositionRange[i].w, 0.0, 1.0);
        vec2 cone = u_lightCone[i];
        float inCone = smoothstep(cone.x, max(cone.y, cone.x + 1e-4), dot(-l, u_lightDirection[i]));
        AddLight(shading, n, v, l, u_lightColor[i] * (reach * reach * inCone), f0, shininess, smoothness);
    }
#ifndef MATTE
    // The surroundings seen in the surface: the ambient hemisphere along the reflected ray, stronger
    // at grazing angles, as much as the surface is smooth.
    vec3 r = reflect(-v, n);
    vec3 surroundings = mix(u_ambientGround, u_ambientSky, smoothstep(-0.3, 0.3, r.y));
    shading.specular += surroundings * Fresnel(f0, dot(n, v)) * smoothness;
#endif
    vec3 rgb = base.rgb * (1.0 - m_metallic) * shading.diffuse + shading.specular + m_emission;
#else
    vec3 rgb = base.rgb + m_emission;
#endif
    float visibility = FogVisibility(distance(v_world, u_cameraPosition));
    rgb = u_additive != 0 ? rgb * visibility : mix(u_fogColor, rgb, visibility);
    o_color = vec4(rgb, base.a);
}
)";

// Needs no vertex data, just a draw of three vertices: ids 0, 1 and 2 give corners (-1, -1), (3,
// -1) and (-1, 3), and clipping leaves exactly the screen. Depth comes out as 1, the far plane, so
// an enabled depth test has to accept equal values for the sky to show over a buffer cleared to 1.
const char* const SkyVertex = R"(
out vec2 v_ndc;
void main() {
    // One triangle that covers the screen.
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_ndc = corner * 2.0 - 1.0;
    gl_Position = vec4(v_ndc, 1.0, 1.0);
}
)";

// Each pixel's view ray runs from the camera to its point on the far plane, hence the divide by w.
// The ground colour is reached in full at up = -0.25. The 0.06 keeps the cloud coordinates finite
// at the horizon, where the cover is zero anyway; it is full from up = 0.25. Clouds take up to 70
// percent off the glow, so that must happen before the glow is added. The disc is mixed in last
// and so shows through clouds. u_sunToward must have unit length for the cosine comparison to
// hold.
const char* const SkyFragment = R"(
in vec2 v_ndc;
uniform mat4 u_inverseViewProjection;
uniform vec3 u_cameraPosition;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_sunToward;   // towards the sun
uniform vec3 u_sunColor;
uniform float u_sunDisc;    // cosine of the disc's angular radius; above 1: no disc
uniform sampler2D u_clouds;
uniform vec4 u_cloudParams; // on, tiling, drift so far (u, v)
out vec4 o_color;
void main() {
    vec4 far = u_inverseViewProjection * vec4(v_ndc, 1.0, 1.0);
    vec3 direction = normalize(far.xyz / far.w - u_cameraPosition);
    float up = direction.y;
    vec3 rgb = up >= 0.0 ? mix(u_horizon, u_top, up) : mix(u_horizon, u_ground, min(-up * 4.0, 1.0));
    float towardSun = max(dot(direction, u_sunToward), 0.0);
    float glow = pow(towardSun, 48.0) * 0.45 + pow(towardSun, 6.0) * 0.12;
    if (up > 0.0 && u_cloudParams.x > 0.0) {
        // A plane of clouds high above: nearer the horizon they lie further off and thin out.
        vec2 uv = direction.xz / (up + 0.06) * u_cloudParams.y + u_cloudParams.zw;
        vec4 cloud = texture(u_clouds, uv);
        float cover = cloud.a * smoothstep(0.0, 0.25, up);
        vec3 shade = mix(u_horizon * 0.82, vec3(1.0), cloud.r) + u_sunColor * glow * 0.6;
        rgb = mix(rgb, shade, cover);
        glow *= 1.0 - cover * 0.7;
    }
    rgb += u_sunColor * glow;
    if (towardSun > u_sunDisc) rgb = mix(rgb, vec3(1.0, 0.98, 0.9) * 1.4, smoothstep(u_sunDisc, u_sunDisc + 0.00004, towardSun));
    o_color = vec4(rgb, 1.0);
}
)";

// Placement must follow the same rule as MeshVertex, or shadows would part from the objects
// casting them. a_part is a single float here: the array supplies part and look, and the shader
// takes just the first.
const char* const ShadowVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 4) in mat4 a_model;
uniform mat4 u_viewProjection;
#ifdef PALETTE
layout(location = 9) in float a_part;
uniform mat4 u_palette[PALETTE];
#endif
void main() {
#ifdef PALETTE
    mat4 model = u_palette[int(a_part)];
#else
    mat4 model = a_model;
#endif
    gl_Position = u_viewProjection * (model * vec4(a_position, 1.0));
}
)";

// Depth is written without any help from the shader. No texture is read, so transparent areas of a
// texture cast shadows like the rest of the triangle.
const char* const ShadowFragment = R"(
void main() {}
)";

// Positions are in the units of u_screenSize with the origin at the bottom left: on an 800 by 600
// screen (0, 0) maps to (-1, -1) and (400, 300) to the centre. Every vertex gets the same depth,
// so overlap is settled by drawing order. Neither screen dimension may be zero.
const char* const UiVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform vec2 u_screenSize;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position / u_screenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// With the white texture bound, a quad shows its plain vertex colour. Alpha is multiplied as well,
// so a vertex colour can fade a textured quad when blending is on.
const char* const UiFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
    o_color = texture(u_texture, v_uv) * v_color;
}
)";

}  // namespace engine::GlShaderSources
