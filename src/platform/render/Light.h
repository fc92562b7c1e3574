// Lights: the directional sun and point lights (underglow, street lamps). Each frame the renderer
// uses the sun (RenderSettings::sun, else the brightest enabled directional light) and the point
// lights nearest the camera that reach into its view, up to MaxPointLights.
#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

namespace engine {

class Light : public Component {
public:
    enum class Type { Directional, Point };
    static constexpr int MaxPointLights = 8;

    Light();
    ~Light() override;

    Type type = Type::Point;
    Color color = Color::white;
    float intensity = 1;
    float range = 10;  // point lights: no light beyond this distance

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int listPosition_ = -1;
};

}  // namespace engine
