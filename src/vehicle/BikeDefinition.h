// A bike of the catalogue as content describes it: the facts the garage shows (name, price, the four
// stats in 0..1), the numbers the bike's physics is built from, the default paint and wheels, and the
// model. Readable without building the bike; BikeConfig carries a copy on the built model.
#pragma once

#include <string>

#include "vehicle/BikeModelFactory.h"

struct BikeDefinition {
    int bikeId = 0;  // equals the bike's index in VehicleManager::bikes
    std::string bikeName;
    float bikePrice = 0;  // credits
    float bikeSpeed = 0;
    float bikeAcceleration = 0;
    float bikeHandling = 0;
    float bikeStrength = 0;
    int defaultPaintId = 0;
    int defaultWheelId = 0;
    float mass = 2500;
    float wheelRadius = 0.35f;
    float wheelMass = 1000;
    float wheelDistance = 0.2f;  // half the axle's travel
    float maxSteerAngle = 30;
    BikeModelFactory::Model model;
};
