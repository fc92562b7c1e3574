// Builds a map's traffic records from its generated city: an object per road under `parent`, a
// start-point object per lane carrying its LaneBezierHandler (the end point and the control points as
// its children, the baked length and directions in its cache), and the lane records pointing at them.
#pragma once

#include "platform/engine/Transform.h"
#include "traffic/TrafficLaneManagerData.h"
#include "world/citymap/CityMap.h"

class CityTrafficLoader {
public:
    static TrafficLaneManagerData::MapTrafficData Build(const CityMap& city, engine::Transform& parent);
};
