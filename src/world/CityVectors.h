// Small vector helpers the city meshers share: a city file point as an engine vector, a vector
// flattened onto the ground, and the right-hand direction of a heading on the ground.
#pragma once

#include "platform/engine/Vector.h"
#include "world/citymap/CityMap.h"

struct CityVectors {
    static engine::Vector3 Of(const CityMap::Vec3& v) { return {v.x, v.y, v.z}; }
    static engine::Vector3 Flat(engine::Vector3 v) { return {v.x, 0, v.z}; }
    static engine::Vector3 RightOf(engine::Vector3 direction) { return {direction.z, 0, -direction.x}; }
};
