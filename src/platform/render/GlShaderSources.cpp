#include "platform/render/GlShaderSources.h"

namespace engine::GlShaderSources {

const char* const MeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in mat4 a_model;
layout(location = 8) in vec4 a_instanceColor;
uniform mat4 u_viewProjection;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec4 world = a_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    // The inverse transpose keeps normals upright on non-uniformly scaled boxes (buildings).
    v_normal = transpose(inverse(mat3(a_model))) * a_normal;
    v_uv = a_uv;
    v_color = a_color * a_instanceColor;
    gl_Position = u_viewProjection * world;
}
)";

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

const char* const SurfaceFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
uniform vec4 u_color;
uniform vec3 u_emission;
uniform vec3 u_cameraPosition;
uniform vec3 u_sunDirection;
uniform vec3 u_sunColor;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
uniform float u_metallic;
uniform float u_smoothness;
uniform int u_lightCount;
uniform vec4 u_lightPositionRange[8];
uniform vec3 u_lightColor[8];
uniform vec3 u_lightDirection[8];  // spot lights: the way the cone points
uniform vec2 u_lightCone[8];       // cosines of the outer and inner half angles; -2 for point lights
uniform int u_fogMode;      // 0 none, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 u_fogColor;
uniform vec3 u_fogParams;   // density, start, end
uniform int u_additive;     // additive surfaces fade to nothing in fog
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
void AddLight(inout Shading shading, vec3 n, vec3 v, vec3 l, vec3 radiance, vec3 f0, float shininess) {
    float nl = max(dot(n, l), 0.0);
    if (nl <= 0.0) return;
    vec3 h = normalize(l + v);
    float highlight = pow(max(dot(n, h), 0.0), shininess) * (shininess + 8.0) * 0.125;
    shading.diffuse += radiance * nl;
    shading.specular += Fresnel(f0, dot(l, h)) * (highlight * nl * u_smoothness) * radiance;
}
#endif

void main() {
    vec4 base = texture(u_texture, v_uv) * u_color * v_color;
#ifdef LIT
    vec3 n = normalize(v_normal);
    vec3 v = normalize(u_cameraPosition - v_world);
    vec3 f0 = mix(vec3(0.04), base.rgb, u_metallic);
    float shininess = exp2(1.0 + 11.0 * u_smoothness);
    Shading shading = Shading(mix(u_ambientGround, u_ambientSky, n.y * 0.5 + 0.5), vec3(0.0));
    AddLight(shading, n, v, -u_sunDirection, u_sunColor, f0, shininess);
    for (int i = 0; i < 8; ++i) {
        if (i >= u_lightCount) break;
        vec3 toLight = u_lightPositionRange[i].xyz - v_world;
        float distance = length(toLight);
        vec3 l = toLight / max(distance, 1e-4);
        float reach = clamp(1.0 - distance / u_lightPositionRange[i].w, 0.0, 1.0);
        vec2 cone = u_lightCone[i];
        float inCone = smoothstep(cone.x, max(cone.y, cone.x + 1e-4), dot(-l, u_lightDirection[i]));
        AddLight(shading, n, v, l, u_lightColor[i] * (reach * reach * inCone), f0, shininess);
    }
    // The surroundings seen in the surface: the ambient hemisphere along the reflected ray, stronger
    // at grazing angles, as much as the surface is smooth.
    vec3 r = reflect(-v, n);
    vec3 surroundings = mix(u_ambientGround, u_ambientSky, smoothstep(-0.3, 0.3, r.y));
    shading.specular += surroundings * Fresnel(f0, dot(n, v)) * u_smoothness;
    vec3 rgb = base.rgb * (1.0 - u_metallic) * shading.diffuse + shading.specular + u_emission;
#else
    vec3 rgb = base.rgb + u_emission;
#endif
    float visibility = FogVisibility(distance(v_world, u_cameraPosition));
    rgb = u_additive != 0 ? rgb * visibility : mix(u_fogColor, rgb, visibility);
    o_color = vec4(rgb, base.a);
}
)";

const char* const SkyVertex = R"(
out vec2 v_ndc;
void main() {
    // One triangle that covers the screen.
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_ndc = corner * 2.0 - 1.0;
    gl_Position = vec4(v_ndc, 1.0, 1.0);
}
)";

const char* const SkyFragment = R"(
in vec2 v_ndc;
uniform mat4 u_inverseViewProjection;
uniform vec3 u_cameraPosition;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_ground;
out vec4 o_color;
void main() {
    vec4 far = u_inverseViewProjection * vec4(v_ndc, 1.0, 1.0);
    vec3 direction = normalize(far.xyz / far.w - u_cameraPosition);
    float up = direction.y;
    vec3 rgb = up >= 0.0 ? mix(u_horizon, u_top, up) : mix(u_horizon, u_ground, min(-up * 4.0, 1.0));
    o_color = vec4(rgb, 1.0);
}
)";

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
