// The shared vehicle-sounds template's component: only references to its audio sources, which the
// bike's assembly hands to the controller and the rider.
#pragma once

#include "platform/engine/Component.h"

namespace engine {
class AudioSource;
}

class BikeSoundsHandler : public engine::Component {
public:
    BikeSoundsHandler() { receivesFrameCallbacks_ = false; }

    engine::Handle<engine::Transform> selfTransform;
    engine::Handle<engine::AudioSource> nitro, switchGear, lowCrash, crash, idle, low, high, waterSplash;
};
