// A bike of the catalogue: the template the playable bike is built from. Only the catalogue facts are
// here so far (id, name, price and the four stats in 0..1); the bike's build data joins them with the
// bike itself.
#pragma once

#include <string>

struct BikeConfig {
    int bikeId = 0;  // equals the bike's index in VehicleManager::bikes
    std::string bikeName;
    float bikePrice = 0;  // credits
    float bikeSpeed = 0;
    float bikeAcceleration = 0;
    float bikeHandling = 0;
    float bikeStrength = 0;
};
