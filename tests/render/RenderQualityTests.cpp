// Render quality levels: the setting, software-renderer detection, and the automatic level that
// follows the frame time but never moves in runs with fixed frame times.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Log.h"
#include "platform/render/RenderQuality.h"

namespace render_test {
namespace {

using engine::RenderQuality;
using Level = RenderQuality::Level;

class RenderQualityTest : public ::testing::Test {
protected:
    // The level and the adaptive flag are static, so they would carry over into later tests. This
    // leaves a fixed high level that frame times cannot move.
    void TearDown() override { RenderQuality::Choose("high", false, true); }

    // Frames of `seconds` each until the level changes or `frames` have passed; the frames it took.
    static int FramesUntilChange(float seconds, int frames) {
        // Compares with the level at the time of the call and stops at the first change, so one
        // call sees at most one step. The count starts at 1 and includes the frame that made the
        // change; -1 means the level held throughout.
        const Level before = RenderQuality::level();
        for (int i = 1; i <= frames; ++i) {
            RenderQuality::ReportFrameTime(seconds);
            if (RenderQuality::level() != before) return i;
        }
        return -1;
    }
};

TEST_F(RenderQualityTest, SoftwareRenderersAreToldFromTheirRendererString) {
    // The name Mesa stands in both software and hardware rows, so it cannot decide the answer; the
    // renderer named beside it must.
    const struct {
        const char* description;
        bool software;
    } cases[] = {
        {"4.5 (Core Profile) Mesa 23.2.1, llvmpipe (LLVM 15.0.7, 256 bits)", true},
        {"3.3 (Core Profile) Mesa 20.0, softpipe", true},
        {"OpenGL ES 3.0 SwiftShader 4.1.0.7", true},
        {"2.1 Mesa 10.1, Software Rasterizer", true},
        {"4.6 (Core Profile) Mesa 23.2.1, Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"4.6.0 NVIDIA 535.129.03, NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"none", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RenderQuality::IsSoftwareRenderer(c.description), c.software) << c.description;
}

TEST_F(RenderQualityTest, TheSettingPicksTheStartingLevelAndWhetherItAdapts) {
    const struct {
        const char* setting;
        bool software, fixedFrames;
        Level level;
        bool adaptive;
    } cases[] = {
        {"low", false, false, Level::Low, false},
        {"medium", true, false, Level::Medium, false},  // a fixed level wins over the detection
        {"high", true, false, Level::High, false},
        {"auto", true, false, Level::Low, true},  // software renderers start low
        {"auto", false, false, Level::Medium, true},
        {"auto", false, true, Level::Medium, false},  // fixed frame times never adapt
        {"ultra", true, false, Level::Low, true},     // not a level: read as auto
    };
    engine::Log::SetQuiet(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + (c.software ? " software" : "") +
                     (c.fixedFrames ? " fixed" : ""));
        // Rows run one after another with no reset between them, so Choose has to replace both the
        // level and the adaptive flag. The fourth row, for example, must turn the fixed high of
        // the third into an adaptive low.
        RenderQuality::Choose(c.setting, c.software, c.fixedFrames);
        EXPECT_EQ(RenderQuality::level(), c.level);
        EXPECT_EQ(RenderQuality::adaptive(), c.adaptive);
    }
    // Quiet logging is global. The checks above are EXPECTs, which carry on after a failure, so
    // this line is still reached; an ASSERT would skip it.
    engine::Log::SetQuiet(false);
    // Name and Parse must be each other's inverse for all three levels.
    for (Level level : {Level::Low, Level::Medium, Level::High})
        EXPECT_EQ(RenderQuality::Parse(RenderQuality::Name(level)), level);
}

TEST_F(RenderQualityTest, TheAutomaticLevelStepsDownOnSlowFramesAndUpOnFastOnesAfterACalmPeriod) {
    engine::Log::SetQuiet(true);
    RenderQuality::Choose("auto", false, false);  // medium
    // Frames at twice the target time are too slow, but the step from medium to low may come no
    // sooner than the 61st of them.
    const int down = FramesUntilChange(RenderQuality::TargetFrameTime * 2, 1000);
    EXPECT_GT(down, 60) << "not at the first slow frame";
    EXPECT_EQ(RenderQuality::level(), Level::Low);
    EXPECT_EQ(FramesUntilChange(RenderQuality::TargetFrameTime * 2, 1000), -1) << "low is the floor";

    // Going up waits as long as going down, and needs frames well under the target, here 30% of
    // it.
    EXPECT_GT(FramesUntilChange(RenderQuality::TargetFrameTime * 0.3f, 1000), 60);
    EXPECT_EQ(RenderQuality::level(), Level::Medium);
    // A frame time of exactly the target moves the level neither way, which keeps it from swinging
    // between two levels.
    EXPECT_EQ(FramesUntilChange(RenderQuality::TargetFrameTime, 1000), -1)
        << "frames on budget hold the level";

    // Choosing again starts from medium, so there is room to step down, and even three times the
    // target must not do it.
    RenderQuality::Choose("auto", false, true);
    EXPECT_EQ(FramesUntilChange(RenderQuality::TargetFrameTime * 3, 1000), -1) << "fixed frame times";
    engine::Log::SetQuiet(false);
}

}  // namespace
}  // namespace render_test
