// The camera button in the real executable: each tap moves to the next angle (wrapping after the
// cinematic chase), the trace shows it, and the angle chosen is where the next launch starts.
#include <gtest/gtest.h>

#include "app/DrivoraRun.h"

namespace {

using testing_support::DrivoraRun;

// The in-game camera button, in script pixels (top-left origin).
constexpr const char* CameraButton = "352 64";

TEST(CameraScriptedRun, TheCameraButtonCyclesTheAnglesAndTheNextLaunchKeepsTheChoice) {
    const auto directory = DrivoraRun::TestDirectory();
    std::string script = "at 0.2 expect camera.angle 0\n";
    // Six taps: 1, 2, 3, 4, back to 0, then 1; the last one is stored.
    for (int tap = 0; tap < 6; ++tap) {
        const float at = 0.5f + tap * 0.5f;
        script += "at " + std::to_string(at) + " tap " + CameraButton + "\n";
        script += "at " + std::to_string(at + 0.25f) + " expect camera.angle " +
                  std::to_string((tap + 1) % 5) + "\n";
    }
    const auto cycle = DrivoraRun::WriteFile(directory / "cycle.txt", script);
    const auto data = directory / "data";
    DrivoraRun first;
    ASSERT_EQ(first.Run(data, {"--dt", "0.02", "--start", "map:0", "--input", cycle.string()}), 0)
        << first.stderrText;

    const auto again = DrivoraRun::WriteFile(directory / "again.txt", "at 0.2 expect camera.angle 1\n");
    DrivoraRun second;
    EXPECT_EQ(second.Run(data, {"--dt", "0.02", "--start", "map:0", "--input", again.string()}), 0)
        << second.stderrText;
}

}  // namespace
