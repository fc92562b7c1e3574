// A rider of the catalogue: the template the rider model is built from. Only the catalogue facts are
// here so far; the rider's build data joins them with the rider itself.
#pragma once

#include <string>

#include "platform/engine/GameObject.h"

struct RiderConfig {
    int riderId = 0;
    std::string riderName;
    float riderPrice = 0;  // credits

    // ---- the built rider model
    engine::Handle<engine::GameObject> riderObj;
    engine::Handle<engine::Transform> riderTransform;  // carries the animator
    engine::Handle<engine::Transform> riderPelvisTransform;
};
