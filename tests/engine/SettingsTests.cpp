#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/engine/Application.h"
#include "platform/engine/Settings.h"

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("drivora-settings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        previousPath_ = engine::Application::persistentDataPath();
        engine::Application::SetPersistentDataPath(dir_.string());
        engine::Settings::ResetForTests();
    }
    void TearDown() override {
        ::unsetenv("DRIVORA_TEST_HOST");
        engine::Settings::ResetForTests();
        engine::Application::SetPersistentDataPath(previousPath_);
        std::filesystem::remove_all(dir_);
    }
    void WriteFile(const std::string& text) { std::ofstream(dir_ / "settings.json") << text; }

    std::filesystem::path dir_;
    std::string previousPath_;
};

}  // namespace

TEST_F(SettingsTest, OverrideBeatsEnvironmentBeatsFileBeatsDefault) {
    engine::Settings::SetDefault("test.host", "default.example");
    EXPECT_EQ(engine::Settings::GetString("test.host"), "default.example");

    WriteFile(R"({"test.host": "file.example", "test.count": 7, "test.flag": true})");
    engine::Settings::Reload();
    EXPECT_EQ(engine::Settings::GetString("test.host"), "file.example");
    EXPECT_EQ(engine::Settings::GetInt("test.count"), 7);
    EXPECT_TRUE(engine::Settings::GetBool("test.flag"));

    ::setenv("DRIVORA_TEST_HOST", "env.example", 1);
    EXPECT_EQ(engine::Settings::GetString("test.host"), "env.example");

    engine::Settings::Override("test.host", "override.example");
    EXPECT_EQ(engine::Settings::GetString("test.host"), "override.example");
}

TEST_F(SettingsTest, BrokenFileOrValuesFallBack) {
    WriteFile("{ not json");
    engine::Settings::Reload();
    EXPECT_EQ(engine::Settings::GetString("test.missing", "fallback"), "fallback");
    engine::Settings::Override("test.count", "seven");
    EXPECT_EQ(engine::Settings::GetInt("test.count", 3), 3);
    EXPECT_EQ(engine::Settings::EnvironmentName("ads.test-mode"), "DRIVORA_ADS_TEST_MODE");
}
