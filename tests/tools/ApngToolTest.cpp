// drivora-apng writes the frames of an animation under the game's frame file names and says why it
// refuses a file.
#include "ApngTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Calls the tool's Run on a six-frame animation, a still image and an argument list without an
// output directory, expecting 0, 1 and 2 in turn.
TEST(ApngTool, WritesEveryFrameUnderTheGamesNamesAndExplainsARefusal) {
    const fs::path dir = fs::temp_directory_path() / ("apngtool-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, since copy_file fails on an
    // existing target.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path input = dir / "IAS_1a_animated.png";
    fs::copy_file("tests/codec/fixtures/apng/b/anim.png", input);

    std::ostringstream out, err;
    ASSERT_EQ(apngtool::Run({input.string(), (dir / "frames").string()}, out, err), 0) << err.str();
    for (int k = 1; k <= 6; ++k)
        EXPECT_TRUE(fs::exists(dir / "frames" / ("IAS_1a_animated_frame_" + std::to_string(k) + ".png")))
            << k;
    // Frames count from 1, so a file numbered 7 would mean one frame too many.
    EXPECT_FALSE(fs::exists(dir / "frames" / "IAS_1a_animated_frame_7.png"));

    const fs::path still = dir / "still.png";
    fs::copy_file("tests/codec/fixtures/apng/b/frame1.png", still);
    std::ostringstream out2, err2;
    EXPECT_EQ(apngtool::Run({still.string(), dir.string()}, out2, err2), 1);
    EXPECT_NE(err2.str().find("refused: APNG: fcTL information missing"), std::string::npos) << err2.str();

    std::ostringstream out3, err3;
    // Only the input is given here, which is a usage error rather than a refused file.
    EXPECT_EQ(apngtool::Run({input.string()}, out3, err3), 2);
    fs::remove_all(dir);
}

}  // namespace
