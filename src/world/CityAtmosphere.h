// The city's daylight, on its map root: a low afternoon sun (the directional light that casts the
// shadows), a sky with a sun disc and drifting clouds, hemisphere ambient light from the sky and
// the ground, and distance fog in the colour of the horizon that swallows the city before the far
// plane, so chunks never pop in at the edge of the view.
//
// While the map is shown the scene-wide render settings are the city's; when it is hidden they go
// back to the plain defaults (the garage lights itself).
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/render/Light.h"

class CityAtmosphere : public engine::Component {
public:
    static constexpr float FogStart = 160, FogEnd = 860;

    // Adds the atmosphere and its sun under `mapRoot`.
    static CityAtmosphere* AddTo(engine::GameObject& mapRoot);

    engine::Handle<engine::Light> sun;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Apply();
};
