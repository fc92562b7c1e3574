// The playable bike's controller: inputs, engine, gearbox and wheels.
// A placeholder until the bike physics lands: it only carries the bike's record.
#pragma once

#include "platform/engine/Component.h"
#include "vehicle/VehicleData.h"

class BikeControl : public engine::Component {
public:
    VehicleData bikeData;
};
