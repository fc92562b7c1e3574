// A rider of the catalogue as content describes it: name, price and the model. Readable without
// building the rider; RiderConfig carries a copy on the built model.
#pragma once

#include <string>

#include "vehicle/RiderModelFactory.h"

struct RiderDefinition {
    int riderId = 0;  // equals the rider's index in VehicleManager::riders
    std::string riderName;
    float riderPrice = 0;  // credits
    RiderModelFactory::Model model;
};
