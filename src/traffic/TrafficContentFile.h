// Reads content/traffic.json: the runtime's settings (applied to it) and the vehicle templates. A value
// that is missing or malformed keeps its default and is logged; a file that cannot be read leaves the
// runtime as constructed and no templates.
#pragma once

#include <string>
#include <vector>

#include "traffic/TrafficVehicleTemplate.h"

class TrafficLaneManagerRuntime;

class TrafficContentFile {
public:
    // False (with the reason in `error`) when the file cannot be read at all.
    static bool Load(const std::string& path, TrafficLaneManagerRuntime& runtime,
                     std::vector<TrafficVehicleTemplate>& templates, std::string& error);
};
