// Riding into collectables in the real executable: a star and a trophy of the first city stand on the
// road ahead of the spawn point (a copy of the placement table with the two moved there); riding
// straight on collects them, and the trace's counters and credits rise as each one is passed.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/DrivoraRun.h"
#include "world/CityMapLoader.h"

namespace {

using testing_support::DrivoraRun;

// A city directory whose placement table puts the first star of map 0 `starAhead` units in front of
// the spawn point and its first trophy `trophyAhead` units in front; the city files are the built ones.
std::filesystem::path CityWithCollectablesAhead(const std::filesystem::path& directory, float starAhead,
                                                float trophyAhead) {
    CityMap city;
    std::string error;
    EXPECT_TRUE(CityMapLoader::Load(0, city, error)) << error;
    const std::filesystem::path built = CityMapLoader::Directory();
    const auto cities = directory / "city";
    std::filesystem::create_directories(cities);
    for (const char* file : {"map0.city", "map1.city"}) {
        if (std::filesystem::exists(built / file))
            std::filesystem::create_symlink(built / file, cities / file);
    }
    nlohmann::json table = nlohmann::json::parse(DrivoraRun::ReadFile(built / "collectables.json"));
    const float yaw = city.spawn.yaw * 3.14159265f / 180;
    const auto ahead = [&](float distance) {
        return nlohmann::json::array({city.spawn.position.x + std::sin(yaw) * distance,
                                      city.spawn.position.y + 1.2f,
                                      city.spawn.position.z + std::cos(yaw) * distance});
    };
    bool starMoved = false, trophyMoved = false;
    for (nlohmann::json& record : table["collectables"]) {
        if (record["mapId"] != 0) continue;
        if (record["type"] == 1 && !starMoved) {
            record["position"] = ahead(starAhead);
            starMoved = true;
        } else if (record["type"] == 0 && !trophyMoved) {
            record["position"] = ahead(trophyAhead);
            trophyMoved = true;
        }
    }
    EXPECT_TRUE(starMoved && trophyMoved);
    DrivoraRun::WriteFile(cities / "collectables.json", table.dump());
    return cities;
}

TEST(CollectablesScriptedRun, RidingThroughAStarAndATrophyCountsThemAndPaysForEach) {
    const auto directory = DrivoraRun::TestDirectory();
    const auto cities = CityWithCollectablesAhead(directory, 25, 50);
    const std::string script = "setting city_dir \"" + cities.string() +
                               "\"\n"
                               "wait screen Ingame 30\n"
                               "expect collected.stars 0\n"
                               "expect collected.trophies 0\n"
                               "expect credits 10000\n"
                               "at 0.5 hold w 10\n"
                               "wait collected.stars 1 10\n"
                               "expect collected.trophies 0\n"
                               "expect credits 15000\n"
                               "wait collected.trophies 1 10\n"
                               "expect collected.stars 1\n"
                               "expect collected.jumps 0\n"
                               "expect credits 22500\n";
    const auto input = DrivoraRun::WriteFile(directory / "ride.txt", script);
    DrivoraRun run;
    EXPECT_EQ(run.Run(directory / "data",
                      {"--dt", "0.02", "--seed", "1", "--start", "map:0", "--input", input.string()}),
              0)
        << run.stderrText;
}

}  // namespace
