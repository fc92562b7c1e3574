#include "world/CityAtmosphere.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Quaternion.h"
#include "platform/render/RenderSettings.h"

using engine::Color;
using engine::RenderSettings;

namespace {

constexpr Color kSunColor{1.0f, 0.95f, 0.86f, 1};
constexpr float kSunIntensity = 0.95f;
constexpr float kSunPitch = 58, kSunYaw = 35;  // degrees: how high, and from where
constexpr Color kSkyTop{0.24f, 0.45f, 0.80f, 1};
constexpr Color kHorizon{0.72f, 0.80f, 0.89f, 1};
constexpr Color kAmbientSky{0.56f, 0.62f, 0.72f, 1};
constexpr Color kAmbientGround{0.36f, 0.34f, 0.30f, 1};

float Noise(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xffffu) / 65535.0f;
}

// Smooth noise on a lattice of `cells` per side that wraps at the texture's edge.
float Tiled(float u, float v, int cells, uint32_t seed) {
    const float x = u * cells, y = v * cells;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    auto at = [&](int i, int j) {
        return Noise(static_cast<uint32_t>(i % cells), static_cast<uint32_t>(j % cells), seed);
    };
    const float fx = x - x0, fy = y - y0, sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Fair-weather clouds: a few octaves of noise, cut off below a threshold so blue sky shows between
// them; their brightness (red channel) falls towards their thick middles, the alpha is the cover.
std::shared_ptr<engine::Texture2D> Clouds() {
    constexpr int size = 256;
    auto texture = std::make_shared<engine::Texture2D>(size, size, engine::Texture2D::Format::RGBA32, true);
    texture->name = "Clouds";
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            const float n = Tiled(u, v, 4, 21) * 0.5f + Tiled(u, v, 8, 22) * 0.28f +
                            Tiled(u, v, 16, 23) * 0.14f + Tiled(u, v, 32, 24) * 0.08f;
            const float cover = engine::Mathf::Clamp01((n - 0.5f) * 3.2f);
            const float light = 1 - cover * 0.35f;
            const auto byte = [](float f) {
                return static_cast<uint8_t>(std::lround(engine::Mathf::Clamp01(f) * 255));
            };
            texture->SetPixel(x, y, {byte(light), byte(light), byte(light), byte(cover)});
        }
    }
    texture->Apply();
    return texture;
}

}  // namespace

const std::shared_ptr<engine::Texture2D>& CityAtmosphere::CloudTexture() {
    static const std::shared_ptr<engine::Texture2D> clouds = Clouds();
    return clouds;
}

CityAtmosphere* CityAtmosphere::AddTo(engine::GameObject& mapRoot) {
    auto* atmosphere = mapRoot.AddComponent<CityAtmosphere>();
    engine::GameObject* sunObject = engine::GameObject::Create("Sun", &mapRoot.transform());
    sunObject->transform().SetRotation(engine::Quaternion::Euler(kSunPitch, kSunYaw, 0));
    auto* light = sunObject->AddComponent<engine::Light>();
    light->type = engine::Light::Type::Directional;
    light->color = kSunColor;
    light->intensity = kSunIntensity;
    atmosphere->sun = light;
    // Added to a shown map outside a batch of new objects, it was enabled before it had its sun.
    if (atmosphere->isActiveAndEnabled()) atmosphere->Apply();
    return atmosphere;
}

void CityAtmosphere::OnEnable() {
    Apply();
}

void CityAtmosphere::Apply() {
    RenderSettings::sun = sun;
    RenderSettings::ambient = {kAmbientSky, kAmbientGround, 1};
    RenderSettings::Sky& sky = RenderSettings::sky;
    sky.topColor = kSkyTop;
    sky.horizonColor = kHorizon;
    sky.groundColor = kHorizon * 0.85f;
    sky.sunSize = 1.3f;
    sky.clouds = CloudTexture();
    sky.cloudTiling = 0.32f;
    sky.cloudDrift = {0.004f, 0.0015f};
    RenderSettings::fog = {true, RenderSettings::FogMode::Linear, kHorizon, 0, FogStart, FogEnd};
}

void CityAtmosphere::OnDisable() {
    // Another city shown first has made the settings its own already.
    if (RenderSettings::sun.get() != sun.get()) return;
    RenderSettings::sun.Reset();
    RenderSettings::ambient = {};
    RenderSettings::sky = {};
    RenderSettings::fog = {};
}
