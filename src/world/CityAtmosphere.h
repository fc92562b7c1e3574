// The city's daylight, on its map root: a low afternoon sun (the directional light that casts the
// shadows), a sky with a sun disc and drifting clouds, hemisphere ambient light from the sky and
// the ground, and distance fog in the colour of the horizon that swallows the city before the far
// plane, so chunks never pop in at the edge of the view.
//
// While the map is shown the scene-wide render settings are the city's; when it is hidden they go
// back to the plain defaults (the garage lights itself).
#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/render/Light.h"
#include "platform/render/Texture2D.h"

class CityAtmosphere : public engine::Component {
public:
    static constexpr float FogStart = 160, FogEnd = 860;

    // Adds the atmosphere and its sun under `mapRoot`.
    static CityAtmosphere* AddTo(engine::GameObject& mapRoot);
    // The sky's drifting clouds, shared by every city; made on first use, which may be on any thread
    // (a city's builder makes it beside its geometry, so that showing the city does not).
    static const std::shared_ptr<engine::Texture2D>& CloudTexture();

    engine::Handle<engine::Light> sun;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Apply();
};
