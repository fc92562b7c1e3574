// Siren lights on a vehicle template: each light flashes on its own repeating cycle (a delay before
// it lights, how long it stays lit, a pause after it goes dark) while the siren runs. The lists are
// parallel, one entry per light.
#pragma once

#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class LensFlare;
}

class SirenHandler : public engine::Component {
public:
    bool SirenActive = false;
    std::vector<engine::Handle<engine::LensFlare>> SirenLights;
    std::vector<float> SirenTimingsStart, SirenTimingsEnd, SirenTimingsWait;  // seconds
    std::vector<float> SirenCounters;  // seconds into each light's cycle

    // Switching off darkens every light at once; the counters keep their values, so switching on
    // again resumes each light where it was.
    void SetSirenState(bool Active);

protected:
    void Awake() override;
    void Update() override;
};
