// The city file: determinism of what the generator writes, and the loader's checks.
#include <gtest/gtest.h>

#include <zlib.h>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "CityFixture.h"
#include "support/TempPath.h"
#include "world/citymap/CityMapFile.h"

using citytest::Cities;

namespace {

// Takes generated cities through CityMapFile::Encode to bytes and back through Decode, or through
// Write and Read on disk, and uses the encoded bytes to tell whether two maps are equal. The
// damage tests change either the bytes or the map before encoding, then compare the error text.
// Bytes from 20 onward are covered by a CRC-32 stored at byte 16, so a test that wants to get past
// the checksum has to recompute it after its last change to them.
bool DecodeBytes(const std::vector<uint8_t>& bytes, std::string& error) {
    CityMap out;
    return CityMapFile::Decode(bytes, "map0.city", out, error);
}

// Writes the lowest byte first, so 7 becomes 07 00 00 00. The caller has to leave four bytes from
// `at` inside the vector.
void PatchU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int b = 0; b < 4; ++b) bytes[at + b] = static_cast<uint8_t>(value >> (8 * b));
}

}  // namespace

TEST(CityFileTest, SameSeedGivesTheSameBytes) {
    for (const citygen::CityRecipe& recipe : citygen::CityRecipe::All()) {
        const auto first = CityMapFile::Encode(citygen::CityGenerator::Generate(recipe, 0));
        const auto second = CityMapFile::Encode(citygen::CityGenerator::Generate(recipe, 0));
        EXPECT_EQ(first, second) << recipe.name;
    }
    citygen::CityRecipe reseeded = citygen::CityRecipe::Townscape();
    // Guards against a generator that ignores its seed, which would pass the comparison above.
    reseeded.seed += 1;
    EXPECT_NE(CityMapFile::Encode(citygen::CityGenerator::Generate(reseeded, 0)),
              CityMapFile::Encode(citygen::CityGenerator::Generate(citygen::CityRecipe::Townscape(), 0)));
}

TEST(CityFileTest, DecodingGivesBackWhatWasEncoded) {
    for (const CityMap& map : Cities()) {
        const auto bytes = CityMapFile::Encode(map);
        CityMap decoded;
        std::string error;
        ASSERT_TRUE(CityMapFile::Decode(bytes, "city", decoded, error)) << error;
        EXPECT_EQ(CityMapFile::Encode(decoded), bytes);
        // Equal bytes cannot reveal a field that Encode itself leaves out, so the name and the
        // road count are also compared directly.
        EXPECT_EQ(decoded.name, map.name);
        EXPECT_EQ(decoded.roads.size(), map.roads.size());
    }
}

TEST(CityFileTest, DamagedFilesAreRejectedWithTheirReason) {
    const std::vector<uint8_t> good = CityMapFile::Encode(Cities()[0]);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "map0.city: is truncated (shorter than the file header)"});
    cases.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2),
                     "map0.city: is truncated ("});
    // The magic and the version lie in the first 20 bytes, outside the checksummed part, so these
    // two cases need no new checksum to reach their own message.
    auto magic = good;
    magic[0] = 'X';
    cases.push_back({"bad magic", magic, "map0.city: is not a city file"});
    auto version = good;
    PatchU32(version, 8, 7);
    cases.push_back(
        {"future version", version, "map0.city: has format version 7, this build reads version 1"});
    auto flipped = good;
    // Flips a single bit well inside the payload and leaves the stored checksum as it was.
    flipped[good.size() / 3] ^= 0x40;
    cases.push_back({"flipped byte", flipped, "map0.city: is damaged (checksum mismatch)"});
    auto longer = good;
    longer.push_back(0);
    cases.push_back({"stray bytes", longer, "map0.city: has 1 stray bytes at the end"});
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(DecodeBytes(c.bytes, error)) << c.name;
        // A match at position 0 makes this a prefix test, which lets the cut-short case leave out
        // the numbers that follow the bracket.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.name << ": " << error;
    }
}

TEST(CityFileTest, WellFormedButInconsistentDataIsRejected) {
    struct Case {
        const char* name;
        void (*damage)(CityMap&);
        const char* message;
    };
    // The damage is done to the map before encoding, so the checksum fits and only the checks on
    // content can refuse it. The navigation case uses navVertices.size(), the smallest index that
    // is out of range. The overlap case gives just the end of its message, since the number of the
    // last road depends on the city.
    const Case cases[] = {
        {"joint to a missing road",
         [](CityMap& m) {
             m.roads[3].lanes[0].jointLanes.push_back({999999, 0});
         },
         "map0.city: is damaged (lane 0 of road 3 refers to lane 0 of road 999999, which does not exist)"},
        {"overlap to a missing lane",
         [](CityMap& m) {
             m.roads.back().lanes[0].endOverlappingLanes.push_back({0, 77});
         },
         "which does not exist)"},
        {"three control points", [](CityMap& m) { m.roads[0].lanes[0].controlCount = 3; },
         "map0.city: is damaged (lane 0 of road 0 has more than two control points)"},
        {"missing nav vertex",
         [](CityMap& m) { m.navIndices[0] = static_cast<uint32_t>(m.navVertices.size()); },
         "map0.city: is damaged (a navigation triangle refers to a missing vertex)"},
        {"jump without ramp", [](CityMap& m) { m.collectables[0].rampIndex = 5000; },
         "map0.city: is damaged (collectable 0 refers to a ramp that does not exist)"},
        {"not a number", [](CityMap& m) { m.buildings[2].height = std::nanf(""); },
         "map0.city: is damaged (a number is not finite in section 'buildings')"},
    };
    for (const Case& c : cases) {
        // A fresh copy per case keeps one kind of damage from hiding the next.
        CityMap damaged = Cities()[0];
        c.damage(damaged);
        std::string error;
        EXPECT_FALSE(DecodeBytes(CityMapFile::Encode(damaged), error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}

TEST(CityFileTest, ACountLargerThanTheDataIsRefusedBeforeAllocating) {
    CityMap tiny;
    tiny.name = "tiny";
    auto bytes = CityMapFile::Encode(tiny);
    // The road count follows the fixed header fields; claim four billion roads and fix the checksum.
    const size_t roadsAt = 20 + 4 + 4 + tiny.name.size() + 4 + 4 * 3 + 12 + 4;
    // With the four-letter name the offset comes to 20 + 4 + 4 + 4 + 4 + 12 + 12 + 4 = 64. It
    // moves if the fields encoded ahead of the roads change.
    PatchU32(bytes, roadsAt, 0xFFFFFFFFu);
    CityMap rebuilt;
    std::string error;
    // Taken after the patch, because the checksum has to cover the false count.
    const std::vector<uint8_t> payload(bytes.begin() + 20, bytes.end());
    uLong crc = crc32(0L, payload.data(), static_cast<uInt>(payload.size()));
    PatchU32(bytes, 16, static_cast<uint32_t>(crc));
    EXPECT_FALSE(CityMapFile::Decode(bytes, "tiny.city", rebuilt, error));
    EXPECT_EQ(error,
              "tiny.city: is damaged (a list is longer than the data that follows in section 'roads')");
}

TEST(CityFileTest, CorruptPayloadsBehindAValidChecksumAreRejectedCleanly) {
    // Damage that a checksum would not catch (a faulty writer): every decode ends in a verdict.
    const std::vector<uint8_t> good = CityMapFile::Encode(Cities()[0]);
    // Steps by a ninety-seventh of the file, so about 97 places are tried whatever its size. A
    // file under 97 bytes would make the step 0 and the loop endless.
    for (size_t at = 20; at < good.size(); at += good.size() / 97) {
        std::vector<uint8_t> bytes = good;
        bytes[at] ^= 0xA5;
        // At the last byte both changes hit the same place; 0xA5 and 0x5A together invert it, so
        // it still differs.
        bytes[at + 1 < bytes.size() ? at + 1 : at] ^= 0x5A;
        const std::vector<uint8_t> payload(bytes.begin() + 20, bytes.end());
        PatchU32(bytes, 16,
                 static_cast<uint32_t>(crc32(0L, payload.data(), static_cast<uInt>(payload.size()))));
        CityMap out;
        std::string error;
        // Decoding may succeed, since a changed number can still be a valid one; only a refusal
        // has its wording checked.
        if (!CityMapFile::Decode(bytes, "map0.city", out, error)) {
            EXPECT_EQ(error.rfind("map0.city: is damaged (", 0), 0u) << error;
        }
    }
}

TEST(CityFileTest, ReadingNamesTheFileItCouldNotOpen) {
    CityMap out;
    std::string error;
    EXPECT_FALSE(CityMapFile::Read("/nonexistent/map9.city", out, error));
    EXPECT_EQ(error, "/nonexistent/map9.city: cannot be opened");
}

TEST(CityFileTest, WriteThenReadRoundTripsThroughTheFileSystem) {
    const std::string path = testing_support::TempPath("citygen_roundtrip.city").string();
    std::string error;
    ASSERT_TRUE(CityMapFile::Write(path, Cities()[1], error)) << error;
    CityMap read;
    ASSERT_TRUE(CityMapFile::Read(path, read, error)) << error;
    EXPECT_EQ(CityMapFile::Encode(read), CityMapFile::Encode(Cities()[1]));
    // Write must not leave a temporary file beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    std::filesystem::remove(path);
}

TEST(CityFileTest, TheBuildBakedTheCurrentCities) {
    for (const CityMap& map : Cities()) {
        CityMap baked;
        std::string error;
        ASSERT_TRUE(CityMapFile::Read(std::string(DRIVORA_CITY_DIR) + "/" + CityMapFile::FileName(map.mapId),
                                      baked, error))
            << error;
        // Fails when the generator has changed but the city files on disk were made before that.
        EXPECT_EQ(CityMapFile::Encode(baked), CityMapFile::Encode(map)) << "rebuild to regenerate the cities";
    }
}
