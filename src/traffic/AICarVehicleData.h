// An AI car's flee path: the generated waypoints and how far along them it has got.
#pragma once

#include <vector>

#include "platform/engine/Vector.h"

class AICarVehicleData {
public:
    std::vector<engine::Vector3> generatedPath;
    int cachedPathLength = 0;
    int curPointId = 0;
    bool hasReachedDestination = false;
    bool hasPathGenerated = false;
};
