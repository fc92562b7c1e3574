/*
 * Builds a city file's path from the folder and the map id, and leaves reading it and reporting
 * errors to CityMapFile.
 */
#include "world/CityMapLoader.h"

#include "platform/engine/Settings.h"
#include "world/citymap/CityMapFile.h"

std::string CityMapLoader::Directory() {
    return engine::Settings::GetString("city_dir", DRIVORA_CITY_DIR);
}

std::string CityMapLoader::PathOf(int mapId) {
    return Directory() + "/" + CityMapFile::FileName(mapId);
}

bool CityMapLoader::Load(int mapId, CityMap& out, std::string& error) {
    return CityMapFile::Read(PathOf(mapId), out, error);
}
