// Finds and reads the generated city files. They live in the build's city folder unless the setting
// "city_dir" points elsewhere (an installed game, a test).
#pragma once

#include <string>

#include "world/citymap/CityMap.h"

class CityMapLoader {
public:
    static std::string Directory();
    static std::string PathOf(int mapId);
    // Reads and checks a map's city file; on failure `error` names the file and what is wrong.
    static bool Load(int mapId, CityMap& out, std::string& error);
};
