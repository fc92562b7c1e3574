// Scene-wide look: fog, the sky gradient that Skybox cameras clear to, the hemisphere ambient light
// and which light is the sun. Scene data sets these when a map loads.
#pragma once

#include <memory>

#include "platform/engine/Color.h"
#include "platform/engine/Object.h"
#include "platform/engine/Vector.h"
#include "platform/render/Light.h"
#include "platform/render/Texture2D.h"

namespace engine {

class RenderSettings {
public:
    enum class FogMode { Linear, Exponential, ExponentialSquared };

    // Applies to every shader; additive surfaces fade out with distance instead of taking its colour.
    struct Fog {
        bool enabled = false;
        FogMode mode = FogMode::Linear;
        Color color{0.5f, 0.5f, 0.5f, 1};
        float density = 0.01f;    // exponential modes
        float startDistance = 0;  // linear mode
        float endDistance = 300;
    };
    // Straight up, at the horizon, and below it; the sun's disc and glow where the sun is; and
    // clouds: a tiling texture (white, its alpha the cover) laid on a plane high above, drifting.
    struct Sky {
        Color topColor{0.25f, 0.45f, 0.80f, 1};
        Color horizonColor{0.75f, 0.85f, 0.95f, 1};
        Color groundColor{0.35f, 0.33f, 0.30f, 1};
        float sunSize = 0;  // the disc's angular radius in degrees; 0 = no disc
        std::shared_ptr<Texture2D> clouds;
        float cloudTiling = 0.25f;  // texture repeats per unit of the cloud plane (at height 1)
        Vector2 cloudDrift{0, 0};   // texture units per second
    };
    // Lerped from ground to sky by how much a surface faces up.
    struct Ambient {
        Color skyColor{0.45f, 0.50f, 0.60f, 1};
        Color groundColor{0.25f, 0.23f, 0.20f, 1};
        float intensity = 1;
    };

    static Fog fog;
    static Sky sky;
    static Ambient ambient;
    // The sun; when unset (or destroyed) the brightest enabled directional light is used.
    static Handle<Light> sun;

    static void ResetForTests();
};

// Defined here, where the nested records are complete, so their defaults apply.
inline RenderSettings::Fog RenderSettings::fog{};
inline RenderSettings::Sky RenderSettings::sky{};
inline RenderSettings::Ambient RenderSettings::ambient{};
inline Handle<Light> RenderSettings::sun{};

inline void RenderSettings::ResetForTests() {
    fog = Fog{};
    sky = Sky{};
    ambient = Ambient{};
    sun.Reset();
}

}  // namespace engine
