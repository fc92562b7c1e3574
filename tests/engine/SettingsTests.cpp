/*
 * Checks where a setting takes its value from: an override first, then an environment variable,
 * then settings.json in the data folder, then the registered default. The fixture points the data
 * path at a temporary folder and resets the settings around each test, because both are shared by
 * the whole process. Tests write the file and then call Reload, while overrides and environment
 * variables take effect without one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/engine/Application.h"
#include "platform/engine/Settings.h"
#include "support/LogCapture.h"

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's folder.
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
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // Reload reads it.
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
    // The override is found but is no number, so the caller's fallback of 3 is returned.
    EXPECT_EQ(engine::Settings::GetInt("test.count", 3), 3);
    // Letters become capitals, and dots and hyphens both become underscores behind the prefix.
    EXPECT_EQ(engine::Settings::EnvironmentName("ads.test-mode"), "DRIVORA_ADS_TEST_MODE");
}

TEST_F(SettingsTest, AnOutOfRangeNumberLosesOnlyItsOwnSetting) {
    LogCapture log;
    // 1e400 is valid JSON but beyond the range of a double, which ends near 1.8e308. The same
    // characters inside a string are harmless.
    WriteFile(R"({"test.before": "kept", "test.huge": 1e400, "test.nested": {"deep": -1e999},
                  "test.after": 12, "test.text": "1e400"})");
    engine::Settings::Reload();
    EXPECT_EQ(engine::Settings::GetString("test.before"), "kept");
    EXPECT_EQ(engine::Settings::GetInt("test.after"), 12);
    EXPECT_EQ(engine::Settings::GetString("test.text"), "1e400");
    EXPECT_FALSE(engine::Settings::Find("test.huge"));
    EXPECT_TRUE(log.Saw("'test.huge'") && log.Saw("1e400")) << ::testing::PrintToString(log.lines);
    // A bad number deeper down is reported under its top-level key.
    EXPECT_TRUE(log.Saw("'test.nested'") && log.Saw("-1e999"));
    EXPECT_FALSE(log.Saw("not a JSON object"));
}

TEST_F(SettingsTest, AFileThatCannotBeReadIsIgnored) {
    LogCapture log;
    // A directory in place of the file makes the path exist although it cannot be read as text.
    std::filesystem::create_directories(dir_ / "settings.json");
    engine::Settings::SetDefault("test.host", "default.example");
    engine::Settings::Reload();
    EXPECT_EQ(engine::Settings::GetString("test.host"), "default.example");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("it is a directory"), std::string::npos) << log.lines[0];
}
