// Lights: the directional sun, point lights (underglow, street lamps) and spot lights (showroom key,
// fill and rim lights, headlights). Each frame the renderer uses the sun (RenderSettings::sun, else
// the brightest enabled directional light) and the point and spot lights nearest the camera that
// reach into its view, up to MaxLocalLights. A spot light shines along its transform's forward axis.
#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

namespace engine {

class Light : public Component {
public:
    enum class Type { Directional, Point, Spot };
    static constexpr int MaxLocalLights = 8;

    Light();
    ~Light() override;

    Type type = Type::Point;
    Color color = Color::white;
    float intensity = 1;
    float range = 10;      // point and spot lights: no light beyond this distance
    float spotAngle = 30;  // spot lights: the full angle of the cone, degrees; the edge softens inwards

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int listPosition_ = -1;
};

}  // namespace engine
