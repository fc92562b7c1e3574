/*
 * Advances one counter per light through its repeating cycle and switches a light only when its
 * state differs from what the counter asks for.
 */
#include "vehicle/SirenHandler.h"

#include "platform/engine/Time.h"
#include "platform/render/LensFlare.h"

void SirenHandler::Awake() {
    SirenCounters.assign(SirenLights.size(), 0.0f);
}

void SirenHandler::SetSirenState(bool Active) {
    SirenActive = Active;
    if (Active) return;
    for (auto& light : SirenLights)
        if (light) light->SetEnabled(false);
}

void SirenHandler::Update() {
    if (!SirenActive) return;
    const float dt = engine::Time::deltaTime();
    for (size_t i = 0; i < SirenLights.size() && i < SirenCounters.size(); ++i) {
        const float start = i < SirenTimingsStart.size() ? SirenTimingsStart[i] : 0;
        const float end = i < SirenTimingsEnd.size() ? SirenTimingsEnd[i] : 0;
        const float wait = i < SirenTimingsWait.size() ? SirenTimingsWait[i] : 0;
        float& counter = SirenCounters[i];
        // With delay 0.5, lit time 0.2 and pause 0.3, the light is on from 0.5 to 0.7 and the
        // counter restarts once it has reached 1.0. Missing timings count as 0.
        if (counter >= start + end + wait) {
            counter = 0;
        } else {
            counter += dt;
        }
        engine::LensFlare* light = SirenLights[i].get();
        const bool lit = counter >= start && counter <= start + end;
        if (light && light->enabled() != lit) light->SetEnabled(lit);
    }
}
