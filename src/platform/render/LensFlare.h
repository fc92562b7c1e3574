// Light flares: a glow sprite drawn additively at the object's position, facing the camera, hidden
// by whatever stands in front of it. Siren lights switch them with `enabled`.
#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

namespace engine {

class LensFlare : public Component {
public:
    LensFlare();
    ~LensFlare() override;

    Color color = Color::white;
    float brightness = 1;  // scales the size and the glow
    float size = 1;        // world units across at brightness 1

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int listPosition_ = -1;
};

}  // namespace engine
