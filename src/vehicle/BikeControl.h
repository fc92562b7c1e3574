// The playable bike's controller: inputs, engine, gearbox and wheels.
// A placeholder until the bike physics lands: it carries the bike's record and the state the rest of
// the game reads (speed and ground contact), which stay at rest.
#pragma once

#include "platform/engine/Component.h"
#include "vehicle/VehicleData.h"

class BikeControl : public engine::Component {
public:
    VehicleData bikeData;
    // Miles per hour, never negative.
    float Speed = 0;
    bool Grounded = true;
};
