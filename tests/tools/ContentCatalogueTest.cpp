// The content catalogues: ids, prices and lock requirements that the game's rules depend on, checked
// against each other and against the generated cities.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "CityFixture.h"
#include "core/AnalyticsStore.h"
#include "core/GameManager.h"

using citytest::Cities;
using nlohmann::json;

namespace {

// Reads the JSON catalogues and holds them against each other, against Cities() and against game
// constants such as GameManager::Map2Price. Tests call Load for the catalogues they need, so they
// share no parsed state; a file that cannot be opened is reported by name before the parse throws.
// Since ids are checked to equal list positions, other tests can treat a list's size as the bound
// for ids that point into it. Collectable types are plain numbers, counted over both cities by
// Total.
json Load(const std::string& name) {
    std::ifstream file(std::string(DRIVORA_CONTENT_DIR) + "/" + name);
    EXPECT_TRUE(file) << name;
    return json::parse(file);
}

// Callers read type 0 as trophies, 1 as stars and 2 as jumps.
int Total(int type) {
    int count = 0;
    for (const CityMap& map : Cities()) {
        for (const CityMap::Collectable& c : map.collectables) count += c.type == type;
    }
    return count;
}

// An empty list passes, so tests that need entries check the size themselves.
void ExpectIdsAreIndices(const json& list, const std::string& what) {
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]["id"].get<size_t>(), i) << what;
}

}  // namespace

TEST(ContentCatalogueTest, EveryCatalogueIsVersionedAndIdsAreIndices) {
    for (const char* name :
         {"bikes.json", "riders.json", "customisation.json", "traffic.json", "surfaces.json", "tuning.json",
          "layers.json", "drivers.json", "sounds.json", "effects.json", "maps.json"}) {
        // A catalogue without a version fails here too: [] on this non-const json adds a null,
        // which is not equal to 1.
        EXPECT_EQ(Load(name)["version"], 1) << name;
    }
    ExpectIdsAreIndices(Load("bikes.json")["bikes"], "bikes");
    ExpectIdsAreIndices(Load("riders.json")["riders"], "riders");
    const json items = Load("customisation.json");
    for (const char* table : {"paints", "wheels", "underglow", "decals", "statUpgrades"})
        ExpectIdsAreIndices(items[table], table);
    ExpectIdsAreIndices(Load("traffic.json")["templates"], "templates");
    ExpectIdsAreIndices(Load("maps.json")["maps"], "maps");
}

TEST(ContentCatalogueTest, BikesArePricedForTheProgressOfTheFirstCity) {
    // Copies the list out of the temporary that Load returns; a range-for directly over
    // Load(...)["bikes"] could outlive its document.
    const json bikes = Load("bikes.json")["bikes"];
    ASSERT_GE(bikes.size(), 6u);
    EXPECT_EQ(bikes[1]["name"], "Zizari T2000 TDX");
    EXPECT_EQ(bikes[2]["name"], "Roze Zez AVE");
    EXPECT_EQ(bikes[3]["name"], "Zizuza 2006 Turbo X");
    // Strictly rising prices make bike 1 the cheapest after bike 0, so the price check on it
    // further down also holds for the dearer ones.
    for (size_t i = 1; i < bikes.size(); ++i)
        EXPECT_GT(bikes[i]["price"], bikes[i - 1]["price"]) << "bike " << i;
    for (const json& bike : bikes) {
        for (const char* stat : {"speed", "acceleration", "handling", "strength"}) {
            EXPECT_GE(bike[stat].get<float>(), 0.15f);
            EXPECT_LE(bike[stat].get<float>(), 1.0f);
        }
        // Paint and wheel ids are list positions, so being below the size means the item exists.
        EXPECT_LT(bike["defaultPaintId"].get<size_t>(), Load("customisation.json")["paints"].size());
        EXPECT_LT(bike["defaultWheelId"].get<size_t>(), Load("customisation.json")["wheels"].size());
    }
    // Dearer than the credits a new player starts with plus the largest single reward...
    EXPECT_GT(bikes[1]["price"].get<int>(), AnalyticsStore{}.PlayerCash + 10000);
    // ...and bikes 1 and 2 together earned long before the second city's price on the first city alone.
    int firstCity = 0;
    // Adds up what the first city pays out: 7500 per trophy, 5000 per star and 10000 per jump.
    // With 10, 35 and 25 of them, for instance, that is 75000 + 175000 + 250000 = 500000, and the
    // two bikes together would have to cost less than 125000.
    for (const CityMap::Collectable& c : Cities()[0].collectables)
        firstCity += c.type == 0 ? 7500 : c.type == 1 ? 5000 : 10000;
    const int both = bikes[1]["price"].get<int>() + bikes[2]["price"].get<int>();
    EXPECT_LT(both, firstCity / 4);
    EXPECT_LT(both, GameManager::Map2Price / 4);
}

TEST(ContentCatalogueTest, RidersAndTheirRagdolls) {
    const json riders = Load("riders.json")["riders"];
    ASSERT_GE(riders.size(), 4u);
    for (const json& rider : riders) {
        std::set<std::string> bones;
        for (const json& bone : rider["model"]["ragdoll"]) {
            if (!bone["parent"].is_null()) {
                EXPECT_TRUE(bones.count(bone["parent"].get<std::string>())) << "parents come first";
            }
            // Added only after the parent check, so a bone that names itself or a later bone as
            // its parent fails.
            bones.insert(bone["bone"].get<std::string>());
        }
        EXPECT_TRUE(bones.count("Pelvis"));
    }
}

TEST(ContentCatalogueTest, ItemLocksStayWithinWhatTheCitiesHold) {
    const json items = Load("customisation.json");
    const int jumps = Total(2), stars = Total(1), trophies = Total(0);
    for (const char* table : {"paints", "wheels", "underglow", "decals", "statUpgrades"}) {
        ASSERT_LE(items[table].size(), 12u) << table << " fits the option row";
        // A requirement may equal the total, which asks for everything both cities hold, but one
        // above it could not be met by collecting.
        for (const json& item : items[table]) {
            EXPECT_LE(item["requiredJumps"].get<int>(), jumps) << table;
            EXPECT_LE(item["requiredStars"].get<int>(), stars) << table;
            EXPECT_LE(item["requiredTrophies"].get<int>(), trophies) << table;
            EXPECT_GE(item["price"].get<int>(), 0);
        }
    }
    EXPECT_TRUE(items["underglow"][0]["light"].is_null()) << "underglow 0 means none";
    int group = 0;
    for (const json& upgrade : items["statUpgrades"]) {
        // Ids may repeat or rise by one: 0, 0, 1, 2 passes, while 0, 2 fails for the gap and 0, 1,
        // 0 for going back. Because group starts at 0, the first id may be 0 or 1.
        const int id = upgrade["groupId"].get<int>();
        EXPECT_TRUE(id == group || id == group + 1) << "group ids without gaps";
        group = id;
    }
}

TEST(ContentCatalogueTest, TrafficTemplatesStartWithThePolice) {
    const json traffic = Load("traffic.json");
    const json templates = traffic["templates"];
    ASSERT_GE(templates.size(), 6u);
    EXPECT_EQ(templates[0]["kind"], "police");
    EXPECT_TRUE(templates[0]["siren"]["SirenActive"].get<bool>());
    for (const json& car : templates) {
        int front = 0, rear = 0;
        // The conditional picks which counter to raise, so a wheel adds to exactly one of them.
        for (const json& wheel : car["wheels"]) (wheel["front"].get<bool>() ? front : rear) += 1;
        EXPECT_GE(front, 2) << car["name"];
        EXPECT_GE(rear, 2) << car["name"];
    }
    EXPECT_EQ(traffic["settings"]["trafficActionWhenHit"], "FleeFromPlayer");
    EXPECT_EQ(traffic["settings"]["trafficActionWhenFar"], "RecycleInactive");
}

TEST(ContentCatalogueTest, SurfacesLayersAndTagsAgreeWithTheCities) {
    const json layers = Load("layers.json");
    std::set<std::string> tags, names;
    for (const json& tag : layers["tags"]) tags.insert(tag.get<std::string>());
    for (const json& layer : layers["layers"]) names.insert(layer["name"].get<std::string>());
    for (const char* needed : {"Player", "Bike", "Road", "Traffic", "Obstacle"})
        EXPECT_TRUE(names.count(needed)) << needed;
    for (const char* needed : {"Player", "Water", "Sand"}) EXPECT_TRUE(tags.count(needed)) << needed;
    EXPECT_EQ(layers["navigation"]["agentTypes"][1]["index"], 1);
    std::set<std::string> surfaces;
    // Kept in a local so the list outlives the loop over it. The tags gathered from it must be
    // declared in layers.json, and below they must cover the blocks and areas of both cities.
    const json surfaceList = Load("surfaces.json")["surfaces"];
    for (const json& surface : surfaceList) {
        surfaces.insert(surface["Tag"].get<std::string>());
        EXPECT_TRUE(tags.count(surface["Tag"].get<std::string>())) << surface["Tag"];
    }
    // Every surface a city uses has its wheel effects.
    for (const CityMap& map : Cities()) {
        for (const CityMap::Block& block : map.blocks)
            EXPECT_TRUE(surfaces.count(CityMap::SurfaceTag(block.surface)));
        for (const CityMap::Area& area : map.areas)
            EXPECT_TRUE(surfaces.count(CityMap::SurfaceTag(area.surface)));
    }
    const json limits = Load("tuning.json")["LimitRenderDistance"];
    // Render limits refer to layers by name, so a renamed layer shows up here.
    for (const json& limit : limits) EXPECT_TRUE(names.count(limit["LayerName"].get<std::string>()));
}

TEST(ContentCatalogueTest, DriverNamesAndSoundsAreComplete) {
    const json drivers = Load("drivers.json");
    EXPECT_GE(drivers["forenames"].size(), 10u);
    EXPECT_GE(drivers["surnames"].size(), 10u);
    const json sounds = Load("sounds.json");
    ASSERT_EQ(sounds["soundList"].size(), 14u);
    // Tells only that the clip is listed under "clips", not that its sound file exists. The source
    // needs a "clip" string, or get throws.
    auto known = [&](const json& source) {
        return sounds["clips"].contains(source["clip"].get<std::string>());
    };
    for (const json& entry : sounds["soundList"]) EXPECT_TRUE(known(entry["source"])) << entry["name"];
    for (const auto& [name, source] : sounds["bikeSounds"].items()) EXPECT_TRUE(known(source)) << name;
    const json templates = Load("traffic.json")["templates"];
    for (const json& car : templates) {
        for (const char* field : {"engineSound", "transmissionSound", "horn", "burningSound"})
            EXPECT_TRUE(known(car[field]));
    }
}

TEST(ContentCatalogueTest, MapsListEveryMapIdWithASpawnPoint) {
    const json maps = Load("maps.json")["maps"];
    ASSERT_EQ(maps.size(), 4u);
    EXPECT_EQ(maps[0]["name"], "TOWNSCAPE");
    EXPECT_EQ(maps[1]["name"], "RUVIRUR CITY");
    // A map without a city file has to bring its own spawn point. As `map` is const, [] needs the
    // key to be there, so such an entry still carries "city" with a null value.
    for (const json& map : maps) EXPECT_TRUE(map["city"].is_string() || map.contains("spawn")) << map["name"];
    // Index 1 is the height in an x, y, z position; the garage floor must lie within 0.1 of -3.
    EXPECT_NEAR(Load("maps.json")["garage"]["floor"]["position"][1].get<float>(), -3.0f, 0.1f);
}
