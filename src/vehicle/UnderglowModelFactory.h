// Builds an underglow: a coloured point light under the bike and the soft pool of its colour on the
// ground beneath it.
#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Vector.h"

class UnderglowModelFactory {
public:
    struct Glow {
        engine::Color color = engine::Color::white;
        float intensity = 2.5f;
        float range = 3;
        engine::Vector3 position{0, 0.15f, 0};  // of the light, on the bike
    };

    // A new underglow object under `bikeContainer` (the bike's root, whose origin is on the ground).
    static engine::GameObject& Instantiate(const Glow& glow, engine::Transform& bikeContainer);
};
