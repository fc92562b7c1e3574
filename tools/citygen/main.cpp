// citygen: bakes the game's two cities.
//   citygen --out DIR                        writes DIR/map0.city, DIR/map1.city and DIR/collectables.json
//   citygen --png FILE --map N [--pixels P] [--view X Z SPAN]
//       draws an overview of map N (default 1024 pixels square), or of the SPAN units around X, Z
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "CityGenerator.h"
#include "OverviewImage.h"
#include "world/citymap/CityMapFile.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: citygen --out DIR\n"
                 "       citygen --png FILE --map N [--pixels P] [--view X Z SPAN]\n");
    return 2;
}

// The placement table of every collectable of both cities, by id (read by tools and for reference;
// the city files carry the same records).
bool WriteCollectableIndex(const std::string& path, const std::vector<CityMap>& maps, std::string& error) {
    nlohmann::json list = nlohmann::json::array();
    nlohmann::json counts = nlohmann::json::array();
    for (const CityMap& map : maps) {
        int perType[3] = {0, 0, 0};
        for (const CityMap::Collectable& c : map.collectables) {
            ++perType[c.type];
            list.push_back({{"id", c.id},
                            {"type", c.type},
                            {"mapId", map.mapId},
                            {"position", {c.position.x, c.position.y, c.position.z}},
                            {"euler", {c.euler.x, c.euler.y, c.euler.z}}});
        }
        counts.push_back({{"mapId", map.mapId},
                          {"trophies", perType[0]},
                          {"stars", perType[1]},
                          {"stuntJumps", perType[2]}});
    }
    const nlohmann::json document = {{"version", 1}, {"counts", counts}, {"collectables", list}};
    std::ofstream file(path, std::ios::trunc);
    file << document.dump(1) << "\n";
    if (!file) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, png;
    int mapId = -1, pixels = 1024;
    float viewX = 0, viewZ = 0, viewSpan = 0;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        const int values = argc - a - 1;
        if (arg == "--out" && values >= 1) {
            out = argv[++a];
        } else if (arg == "--png" && values >= 1) {
            png = argv[++a];
        } else if (arg == "--map" && values >= 1) {
            mapId = std::atoi(argv[++a]);
        } else if (arg == "--pixels" && values >= 1) {
            pixels = std::atoi(argv[++a]);
        } else if (arg == "--view" && values >= 3) {
            viewX = std::strtof(argv[++a], nullptr);
            viewZ = std::strtof(argv[++a], nullptr);
            viewSpan = std::strtof(argv[++a], nullptr);
        } else {
            return Usage();
        }
    }
    if (out.empty() == png.empty() || (!png.empty() && mapId < 0) || pixels < 64 || pixels > 8192 ||
        viewSpan < 0) {
        return Usage();
    }

    const std::vector<CityMap> maps = citygen::CityGenerator::GenerateAll();
    std::string error;
    if (!out.empty()) {
        std::error_code code;
        std::filesystem::create_directories(out, code);
        for (const CityMap& map : maps) {
            if (!CityMapFile::Write(out + "/" + CityMapFile::FileName(map.mapId), map, error)) {
                std::fprintf(stderr, "citygen: %s\n", error.c_str());
                return 1;
            }
        }
        if (!WriteCollectableIndex(out + "/collectables.json", maps, error)) {
            std::fprintf(stderr, "citygen: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (mapId >= static_cast<int>(maps.size())) {
        std::fprintf(stderr, "citygen: there is no city with map id %d\n", mapId);
        return 1;
    }
    citygen::OverviewImage image(pixels, viewX, viewZ, viewSpan);
    image.Draw(maps[mapId]);
    if (!image.WritePng(png, error)) {
        std::fprintf(stderr, "citygen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
