// What a traffic vehicle template hands the traffic runtime when it is instantiated: the visual
// wheels, the horn, the driver component and the body.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

class AICarHandler;

namespace engine {
class AudioSource;
class Rigidbody;
}  // namespace engine

class VehicleRefData : public engine::Component {
public:
    std::vector<engine::Transform*> Wheels;
    engine::Handle<engine::AudioSource> HornAudio;
    engine::Handle<AICarHandler> CarHandlerScript;
    engine::Handle<engine::Rigidbody> Rigidbody;

    VehicleRefData() { receivesFrameCallbacks_ = false; }
};
