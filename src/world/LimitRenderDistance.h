// Per-layer draw distances of the camera it sits on: small things (props, collectables, details)
// disappear at their own distance instead of at the far plane.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class Camera;
}

class LimitRenderDistance : public engine::Component {
public:
    struct LayerRenderLimitData {
        std::string LayerName;
        float RenderDistance = 200;
    };

    LimitRenderDistance() { receivesFrameCallbacks_ = false; }

    engine::Handle<engine::Camera> SelfCamera;
    // ---- scene data
    std::vector<LayerRenderLimitData> RenderLimitData;

protected:
    void Awake() override;
};
