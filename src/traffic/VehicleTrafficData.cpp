/*
 * Fills a vehicle's traffic record from its scene references, then rolls the driver's character.
 * Whatever is not set here keeps its declared default, so a new record sits on no lane.
 */
#include "traffic/VehicleTrafficData.h"

#include "platform/engine/Random.h"

VehicleTrafficData::VehicleTrafficData(engine::GameObject* vehicleObj,
                                       const std::vector<engine::Transform*>& wheels,
                                       engine::Handle<engine::AudioSource> hornAudio,
                                       engine::Handle<engine::Rigidbody> vehicleRigidbody,
                                       engine::Handle<AICarHandler> carHandler)
    : vehicleObj(vehicleObj),
      vehicleRigidbody(std::move(vehicleRigidbody)),
      hornAudio(std::move(hornAudio)),
      carHandler(std::move(carHandler)) {
    this->wheels.reserve(wheels.size());
    // The parameter hides the member of the same name, so `this->` is needed to fill the member.
    for (engine::Transform* wheel : wheels) this->wheels.emplace_back(wheel);
    // One driver in five speeds: a uniform draw above 0.8, then 1 + 0.5 x a second draw.
    if (engine::Random::Value() > 0.8f) overspeedMultiplier = 1 + 0.5f * engine::Random::Value();
    driverType = engine::Random::Range(0, 16);
    isOnRoad = true;
}
