/*
 * Builds one pooled spark record and stops its particle system, if present.
 */
#include "traffic/TrafficLaneManagerData.h"

#include "platform/render/ParticleSystem.h"

TrafficLaneManagerData::SparkData::SparkData(engine::GameObject* obj, engine::ParticleSystem* particle)
    : obj(obj), particle(particle) {
    if (particle) particle->Stop();
}
