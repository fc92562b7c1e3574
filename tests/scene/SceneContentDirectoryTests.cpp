// Where the game's content comes from, and what happens when it is not there: every content file is
// read from the one content directory, and a scene that cannot be built stops the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundLibrary.h"
#include "scene/GameServices.h"
#include "scene/MainSceneFixture.h"
#include "world/citymap/CityMapFile.h"

namespace {

namespace fs = std::filesystem;

// Points the content settings at folders under the persistent data path and checks what the scene
// code makes of them. One test copies the real content, adds a clip to the copy and looks it up
// through headless services. The other gives the scene builder folders it cannot use and expects a
// false return plus two log lines. Settings are shared by the whole process, so an override has to
// be in place before the services or the scene that read it are made.
class SceneContentDirectory : public testing_support::MainSceneFixture {
protected:
    fs::path Scratch(const char* name) {
        const fs::path path = fs::path(engine::Application::persistentDataPath()) / name;
        fs::create_directories(path);
        return path;
    }
};

TEST_F(SceneContentDirectory, TheSoundCatalogueComesFromTheContentDirectorySetting) {
    const fs::path content = Scratch("content");
    fs::copy(DRIVORA_CONTENT_DIR, content, fs::copy_options::recursive);
    nlohmann::json sounds;
    std::ifstream(content / "sounds.json") >> sounds;
    sounds["clips"]["only_in_this_copy"] = {
        {"recipe", "engine"}, {"baseHz", 40}, {"harmonics", 2}, {"seconds", 0.1}};
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before the services read it.
    std::ofstream(content / "sounds.json") << sounds.dump();

    engine::Settings::Override("content_dir", content.string());
    scene::GameServices services = scene::GameServices::Headless();
    EXPECT_TRUE(services.audio().sounds().Contains("only_in_this_copy"));
}

TEST_F(SceneContentDirectory, ASceneThatCannotBeBuiltIsReportedAsAFailure) {
    struct Case {
        const char* name;
        const char* setting;
        const char* logged;
    };
    const Case cases[] = {
        {"missing content folder", "content_dir", "the content folder"},
        {"city files that are directories", "city_dir", "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so a match below comes from this case and not from the one
        // before.
        logLines.clear();
        const fs::path folder = fs::path(engine::Application::persistentDataPath()) / c.setting;
        // Directories take the names the city files should have, so those paths exist but cannot
        // be read as files. The other case leaves its folder uncreated.
        if (std::string_view(c.setting) == "city_dir") {
            for (int map = 0; map < 2; ++map) fs::create_directories(folder / CityMapFile::FileName(map));
        }
        engine::Settings::Override(c.setting, folder.string());
        scene::RegisterMainScene();
        EXPECT_FALSE(scene::LoadMainScene());
        EXPECT_TRUE(Logged("The main scene cannot be built")) << ::testing::PrintToString(logLines);
        EXPECT_TRUE(Logged(c.logged)) << ::testing::PrintToString(logLines);
        // Without the reset, the first case's bad content folder would still be set during the
        // second. The key is set again because the reset drops overrides.
        engine::Settings::ResetForTests();
        engine::Settings::Override("save.encryption_key", EncryptionKey);
    }
}

}  // namespace
