/*
 * Checks the sound library from catalogue to clip: a catalogue names each sound and gives it a
 * file or a synthesis recipe, and Find turns the name into a clip, or into null when the name is
 * unknown. A new library is empty, so tests load the content catalogue first and some then load a
 * second one or a bad one over it. Synthesised clips are also examined directly for level,
 * seamless looping and repeatability.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/audio/SoundLibrary.h"
#include "platform/engine/Log.h"

using engine::SoundLibrary;
using engine::SoundSynth;

namespace {

// The names the game plays; every one must exist without any content.
const char* const kGameSounds[] = {
    "engine_idle", "engine_low",   "engine_high",  "switch_gear", "crash_big",         "crash_low",
    "nitro",       "water_splash", "skid_asphalt", "skid_grass",  "skid_sand",         "skid_dirt",
    "ride_grass",  "ride_sand",    "ride_dirt",    "rumble_ramp", "car_engine",        "car_transmission",
    "horn_car",    "hit_small",    "hit_big",      "car_burning", "notification_beep", "menu_music"};

float Peak(const engine::AudioClip& clip) {
    float peak = 0;
    for (int i = 0; i < clip.samples(); ++i) peak = std::max(peak, std::abs(clip.data()[i]));
    return peak;
}

// The step from the last sample back to the first, against the largest step inside the clip.
float WrapStepRatio(const engine::AudioClip& clip) {
    // Starts just above zero so that a silent clip gives a ratio of 0 instead of dividing by zero.
    float largest = 1e-6f;
    for (int i = 1; i < clip.samples(); ++i)
        largest = std::max(largest, std::abs(clip.data()[i] - clip.data()[i - 1]));
    // Below 1 the join is smaller than the clip's own largest step, so it does not stand out as a
    // click. Samples 0, 0.5, 0.25 have a largest step of 0.5 and a wrap of 0.25, a ratio of 0.5.
    return std::abs(clip.data()[0] - clip.data()[clip.samples() - 1]) / largest;
}

class SoundLibraryTest : public ::testing::Test {
protected:
    SoundLibraryTest() { engine::Log::SetQuiet(true); }
    // Tests that write nothing never create the folder; remove_all accepts a missing path.
    ~SoundLibraryTest() override { std::filesystem::remove_all(folder); }

    std::string Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(folder);
        // Binary mode keeps the WAV bytes unchanged on every platform. The temporary stream closes
        // at the end of the statement, so the file is complete before a test loads it.
        std::ofstream(folder / name, std::ios::binary) << text;
        return (folder / name).string();
    }

    // The test's name keeps the fixture's tests out of each other's files. It can be read in a
    // member initialiser because GoogleTest sets the current test before it builds the fixture.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("drivora-sounds-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    SoundLibrary library;
};

TEST_F(SoundLibraryTest, EverySoundTheGamePlaysIsInTheCatalogueAudibleAndInRange) {
    ASSERT_TRUE(library.LoadCatalogue(std::string(DRIVORA_CONTENT_DIR) + "/sounds.json"));
    for (const char* name : kGameSounds) {
        SCOPED_TRACE(name);
        auto clip = library.Find(name);
        // Ends the test at the first missing sound, since the checks below dereference the clip.
        ASSERT_TRUE(clip);
        EXPECT_GT(clip->length(), 0.05f);
        EXPECT_GT(Peak(*clip), 0.1f);
        EXPECT_LE(Peak(*clip), 1.0f);
        EXPECT_EQ(clip->name(), name);
    }
}

TEST_F(SoundLibraryTest, LoopingRecipesJoinTheirEndToTheirStart) {
    using Kind = SoundSynth::Recipe::Kind;
    for (Kind kind : {Kind::Engine, Kind::Whine, Kind::Noise, Kind::Skid, Kind::Siren, Kind::Music}) {
        SCOPED_TRACE(static_cast<int>(kind));
        ASSERT_TRUE(SoundSynth::Loops(kind));
        // 1.3 s at 77.7 Hz is 101.01 cycles, so a plain tone cut at that length would not meet its
        // own start; the recipe has to fit itself to the loop.
        const auto clip = SoundSynth::Synthesise("loop", {.kind = kind, .seconds = 1.3f, .baseHz = 77.7f});
        EXPECT_LT(WrapStepRatio(*clip), 1.0f);
    }
}

TEST_F(SoundLibraryTest, SynthesisIsDeterministic) {
    const SoundSynth::Recipe recipe{.kind = SoundSynth::Recipe::Kind::Impact, .seconds = 0.5f};
    const auto a = SoundSynth::Synthesise("hit", recipe);
    const auto b = SoundSynth::Synthesise("hit", recipe);
    // The lengths must match first, because the comparison reads as many samples from the second
    // clip as the first one has.
    ASSERT_EQ(a->samples(), b->samples());
    EXPECT_TRUE(std::equal(a->data(), a->data() + a->samples(), b->data()));
}

TEST_F(SoundLibraryTest, TheContentCatalogueLoadsAndEveryClipInItPlays) {
    ASSERT_TRUE(library.LoadCatalogue(std::string(DRIVORA_CONTENT_DIR) + "/sounds.json"));
    // Goes by the library's own list, so entries that are not in kGameSounds are covered too.
    for (const std::string& name : library.names()) {
        SCOPED_TRACE(name);
        auto clip = library.Find(name);
        ASSERT_TRUE(clip);
        EXPECT_GT(clip->samples(), 0);
    }
}

TEST_F(SoundLibraryTest, ALaterCatalogueReplacesEntriesWithFilesOrRecipes) {
    // Loaded first so that the bad entries below have an earlier sound to fall back on.
    ASSERT_TRUE(library.LoadCatalogue(std::string(DRIVORA_CONTENT_DIR) + "/sounds.json"));
    // A 16-bit mono WAV of four samples at 8 kHz.
    const std::string wav(
        "RIFF\x2c\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0data\x08\0\0\0"
        "\0\x40\0\x40\0\x40\0\x40",
        52);
    Write("horn.wav", wav);
    Write("broken.wav", "not a wav");
    // Covers a bare file name, a file object, a new recipe with parameters, an unknown recipe and
    // an unknown colour. File names are relative to the catalogue's own folder.
    const std::string catalogue = Write("sounds.json", R"({"clips": {
        "horn_car": "horn.wav",
        "engine_idle": {"file": "broken.wav"},
        "siren_new": {"recipe": "siren", "lowHz": 500, "highHz": 900, "period": 0.5, "seconds": 1},
        "hit_small": {"recipe": "kaboom"},
        "skid_dirt": {"recipe": "noise", "colour": "purple"}
    }})");
    ASSERT_TRUE(library.LoadCatalogue(catalogue));

    auto horn = library.Find("horn_car");
    ASSERT_TRUE(horn);
    // The rate and the four samples are those of the WAV, so the file has replaced the earlier
    // entry.
    EXPECT_EQ(horn->frequency(), 8000);
    EXPECT_EQ(horn->samples(), 4);

    auto idle = library.Find("engine_idle");  // the broken file falls back to the earlier recipe
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->frequency(), SoundSynth::kSampleRate);

    auto siren = library.Find("siren_new");
    ASSERT_TRUE(siren);
    EXPECT_NEAR(siren->length(), 1.0f, 0.01f);

    EXPECT_TRUE(library.Find("hit_small"));  // an unknown recipe leaves the earlier entry in place
    EXPECT_TRUE(library.Find("skid_dirt"));
    EXPECT_FALSE(library.Find("no_such_sound"));
}

TEST_F(SoundLibraryTest, AnUnreadableCatalogueChangesNothing) {
    EXPECT_FALSE(library.Find("engine_high")) << "no catalogue, no sounds";
    ASSERT_TRUE(library.LoadCatalogue(std::string(DRIVORA_CONTENT_DIR) + "/sounds.json"));
    // This test writes no files, so neither the folder nor the catalogue exists.
    EXPECT_FALSE(library.LoadCatalogue((folder / "missing.json").string()));
    EXPECT_FALSE(library.LoadCatalogueText("{not json", ""));
    // Valid JSON is not enough: "clips" has to be an object, and an array is refused.
    EXPECT_FALSE(library.LoadCatalogueText(R"({"clips": []})", ""));
    // The sound loaded before the three refusals is still there.
    EXPECT_TRUE(library.Find("engine_high"));
}

}  // namespace
