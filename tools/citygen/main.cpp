// citygen: bakes the game's two cities.
//   citygen --out DIR                        writes DIR/map0.city, DIR/map1.city and DIR/collectables.json
//   citygen --png FILE --map N [--pixels P] [--view X Z SPAN]
//       draws an overview of map N (default 1024 pixels square), or of the SPAN units around X, Z
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "CityGenerator.h"
#include "OverviewImage.h"
#include "world/citymap/CityMapFile.h"

namespace {

constexpr int kMaps = 2, kMinPixels = 64, kMaxPixels = 8192;

// The stream is a parameter because requested help goes to stdout and the text after a mistake
// goes to stderr.
void PrintUsage(std::FILE* to) {
    std::fprintf(
        to,
        "usage: citygen --out DIR                  bake both cities into DIR\n"
        "       citygen --png FILE --map N [--pixels P] [--view X Z SPAN]\n"
        "                                          draw a city overview\n"
        "  N     the map id, 0 or %d\n"
        "  P     the image's side in pixels, %d to %d (default 1024)\n"
        "  X Z   the centre of the view in world units; SPAN its width (0 or none: the whole city)\n",
        kMaps - 1, kMinPixels, kMaxPixels);
}

// Returns the exit code, so main can report and leave in one statement. Bad arguments give 2,
// while failed writes give 1.
int Usage(const std::string& problem = {}) {
    if (!problem.empty()) std::fprintf(stderr, "citygen: %s\n", problem.c_str());
    PrintUsage(stderr);
    return 2;
}

// The whole text as a number, or nothing: "12abc", "" and out-of-range values are refused.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // std::from_chars stops at the first character it cannot use and still reports success, so the
    // end pointer must be compared too: "12abc" stops after 2 characters of 5.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // For floating-point types std::from_chars also accepts "inf" and "nan", which would pass
    // through as coordinates.
    if constexpr (std::is_floating_point_v<Number>) {
        if (!std::isfinite(value)) return std::nullopt;
    }
    return value;
}

// The placement table of every collectable of both cities, by id (read by tools and for reference;
// the city files carry the same records).
bool WriteCollectableIndex(const std::string& path, const std::vector<CityMap>& maps, std::string& error) {
    // Both arrays follow the order of the maps, and the records keep the order they have within
    // each map.
    nlohmann::json list = nlohmann::json::array();
    nlohmann::json counts = nlohmann::json::array();
    for (const CityMap& map : maps) {
        int perType[3] = {0, 0, 0};
        for (const CityMap::Collectable& c : map.collectables) {
            // The type is used directly as an index, so it must be 0, 1 or 2, in the order
            // trophies, stars, stunt jumps.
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
    // A failed open leaves the stream in a failed state and turns the output above into a no-op,
    // so this one test covers that case too.
    if (!file) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, png;
    // Optional, because 0 is a valid map id and could not stand for "not given".
    std::optional<int> mapId;
    int pixels = 1024;
    float viewX = 0, viewZ = 0, viewSpan = 0;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        // Counts the arguments left after this one. An option with too few values matches none of
        // its branches and ends up in the last one as an unexpected argument.
        const int values = argc - a - 1;
        if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout);
            return 0;
        } else if (arg == "--out" && values >= 1) {
            out = argv[++a];
        } else if (arg == "--png" && values >= 1) {
            png = argv[++a];
        } else if (arg == "--map" && values >= 1) {
            // Advancing `a` here consumes the value, so argv[a] in the message below is the value
            // and not the option. If an option is repeated, the last one wins.
            mapId = ParseNumber<int>(argv[++a]);
            if (!mapId || *mapId < 0 || *mapId >= kMaps)
                return Usage(fmt::format("--map takes a map id, 0 or {}, not '{}'", kMaps - 1, argv[a]));
        } else if (arg == "--pixels" && values >= 1) {
            const auto parsed = ParseNumber<int>(argv[++a]);
            if (!parsed || *parsed < kMinPixels || *parsed > kMaxPixels)
                return Usage(fmt::format("--pixels takes a whole number from {} to {}, not '{}'", kMinPixels,
                                         kMaxPixels, argv[a]));
            pixels = *parsed;
        } else if (arg == "--view" && values >= 3) {
            // The index stays on the option until all three values have passed, so they are read
            // at a + 1 to a + 3 and then skipped together.
            const auto x = ParseNumber<float>(argv[a + 1]), z = ParseNumber<float>(argv[a + 2]),
                       span = ParseNumber<float>(argv[a + 3]);
            if (!x || !z || !span || *span < 0)
                return Usage(
                    fmt::format("--view takes two coordinates and a span of 0 or more, not '{} {} {}'",
                                argv[a + 1], argv[a + 2], argv[a + 3]));
            viewX = *x;
            viewZ = *z;
            viewSpan = *span;
            a += 3;
        } else {
            return Usage(fmt::format("unexpected argument '{}'", arg));
        }
    }
    // The two are equal when both modes are missing or both are given, so exactly one passes. An
    // empty file or directory name counts as missing.
    if (out.empty() == png.empty()) return Usage("give either --out DIR or --png FILE");
    // Only the image needs a map; with --out a given map id is checked but otherwise unused.
    if (!png.empty() && !mapId) return Usage("--png needs --map N");

    // Runs after every argument check, so a mistake is reported before any generating. Both modes
    // generate all cities, even when only one is drawn.
    const std::vector<CityMap> maps = citygen::CityGenerator::GenerateAll();
    std::string error;
    if (!out.empty()) {
        std::error_code code;
        // The error code overload reports failure without throwing. The code is not examined, so
        // an unusable directory shows up as a failed write below.
        std::filesystem::create_directories(out, code);
        for (const CityMap& map : maps) {
            // The first failure ends the run and leaves the files already written in place.
            if (!CityMapFile::Write(out + "/" + CityMapFile::FileName(map.mapId), map, error)) {
                std::fprintf(stderr, "citygen: %s\n", error.c_str());
                return 1;
            }
        }
        if (!WriteCollectableIndex(out + "/collectables.json", maps, error)) {
            std::fprintf(stderr, "citygen: %s\n", error.c_str());
            return 1;
        }
        std::printf("citygen: wrote %zu cities and their collectable table to %s\n", maps.size(),
                    out.c_str());
        return 0;
    }
    citygen::OverviewImage image(pixels, viewX, viewZ, viewSpan);
    // The id was checked against kMaps above; the lookup relies on the maps being stored in id
    // order.
    image.Draw(maps[*mapId]);
    if (!image.WritePng(png, error)) {
        std::fprintf(stderr, "citygen: %s\n", error.c_str());
        return 1;
    }
    std::printf("citygen: wrote the overview of map %d (%d pixels a side) to %s\n", *mapId, pixels,
                png.c_str());
    return 0;
}
