// The workshop's share button in a scripted headless run: the photo lands in the data directory under
// its "SharePhoto_" name; the share opens nothing in a scripted run.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/DrivoraRun.h"

namespace {

using testing_support::DrivoraRun;

// The workshop's share button, in script pixels (top-left origin).
constexpr const char* ShareButton = "1154 550";

TEST(ShareScriptedRun, TheWorkshopShareButtonWritesOnePhoto) {
    const auto directory = DrivoraRun::TestDirectory();
    const auto script = DrivoraRun::WriteFile(
        directory / "share.txt", std::string("at 0.2 tap ") + ShareButton + "\nat 1.5 expect popup null\n");
    const auto data = directory / "data";
    DrivoraRun run;
    ASSERT_EQ(run.Run(data, {"--dt", "0.02", "--start", "workshop", "--input", script.string()}), 0)
        << run.stderrText;
    int photos = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("SharePhoto_") && name.ends_with(".png")) ++photos;
    }
    EXPECT_EQ(photos, 1);
}

}  // namespace
