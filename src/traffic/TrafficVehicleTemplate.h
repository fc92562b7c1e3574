// One traffic vehicle template as content describes it: the body's shape and paints, the wheels and
// suspension, the driving tuning, the sounds, the effect pose, the vehicle-check flags and the siren
// lights of the police car. TrafficCarBuilder turns it into a car.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Vector.h"
#include "traffic/AICarVehicleConfig.h"

struct TrafficVehicleTemplate {
    enum class Kind { Police, Sedan, Hatchback, Taxi, Van, Truck, Bus };

    struct Wheel {
        std::string name;
        engine::Vector3 position;  // the wheel's centre, from the middle of the car at ground level
        float radius = 0.35f;
        bool front = false;
    };
    struct Sound {
        std::string clip;
        float minDistance = 1, maxDistance = 50;
        bool loop = false;
    };
    struct SirenLight {
        engine::Vector3 position;
        engine::Color color = engine::Color::red;
        float start = 0, end = 0.2f, wait = 0.2f;  // seconds: delay, lit, dark
    };

    int id = 0;
    std::string name;
    Kind kind = Kind::Sedan;

    // ---- body: width, height, length; the paints one is picked from per car
    engine::Vector3 size{1.8f, 1.4f, 4.5f};
    float groundClearance = 0.28f;
    engine::Vector3 cabinSize{1.6f, 0.56f, 2.2f};
    float cabinOffsetZ = 0;
    std::vector<engine::Color> paints{engine::Color::white};
    engine::Color secondaryColor = engine::Color::white;  // police stripe, taxi sign, lorry cargo box

    // ---- body physics and wheels
    float mass = 1400;
    engine::Vector3 centerOfMass;
    float forwardStiffness = 1, sidewaysStiffness = 1;
    std::vector<Wheel> wheels;
    float suspensionDistance = 0.25f, spring = 35000, damper = 4500, targetPosition = 0.5f;
    AICarVehicleConfig config;

    // ---- sounds
    Sound engineSound, transmissionSound, horn, burningSound;

    // ---- effects, checks, siren
    engine::Vector3 particlePosition, particleEuler;
    bool isANPRGenerated = false, isANPRActive = false, hasValidInsurance = false,
         hasValidRegistration = false;
    bool sirenActive = false;
    std::vector<SirenLight> sirenLights;
};
