// The script player in the frame loop: when events reach the input source, how holds, taps and drags
// play out over frames, and how wait and expect lines hold the script or stop the run.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/KeyCode.h"
#include "platform/input/ScriptPlayer.h"
#include "platform/input/ScriptedInputSource.h"

namespace {

using engine::ScriptPlayer;

// Frames of 1/8 s, so that every script time below is exact in binary.
constexpr double kFrame = 0.125;

// A runtime with a scripted input system and a player for one script.
class ScriptRig {
public:
    explicit ScriptRig(std::string_view text) {
        auto parsed = engine::InputScript::Parse(text);
        EXPECT_TRUE(std::holds_alternative<engine::InputScript>(parsed))
            << std::get<engine::ScriptError>(parsed).Describe();
        auto source = std::make_unique<engine::ScriptedInputSource>();
        source_ = source.get();
        input_ = std::make_unique<engine::InputSystem>(std::move(source), engine::InputAxes());
        player_ =
            std::make_unique<ScriptPlayer>(std::get<engine::InputScript>(parsed).events, *source_, loop_);
    }
    // One frame of the loop, as FrameLoop::Run turns it.
    void Frame() {
        player_->BeforeFrame(kFrame);
        runtime_.Frame(static_cast<float>(kFrame));
        player_->AfterFrame();
    }
    int RunLoop(double seconds) {
        struct Headless : engine::FrameLoop::Host {
        } host;
        loop_.AddObserver(*player_);
        return loop_.Run(host, {.seconds = seconds, .frameTime = kFrame});
    }
    ScriptPlayer& player() { return *player_; }
    engine::FrameLoop& loop() { return loop_; }

private:
    engine::Runtime runtime_;
    engine::ScriptedInputSource* source_ = nullptr;
    std::unique_ptr<engine::InputSystem> input_;
    engine::FrameLoop loop_{runtime_};
    std::unique_ptr<ScriptPlayer> player_;
};

TEST(ScriptPlayer, AnEventIsSeenInTheFirstFrameAtOrPastItsTime) {
    ScriptRig rig("at 0.25 key a down\nat 0.3 key a up\nat 0.5 hold b 0.25\n");
    rig.Frame();  // t 0.125
    EXPECT_FALSE(engine::Input::GetKey(engine::KeyCode::Alpha('a')));
    rig.Frame();  // t 0.25: at its time
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::KeyCode::Alpha('a')));
    rig.Frame();  // t 0.375: past 0.3
    EXPECT_TRUE(engine::Input::GetKeyUp(engine::KeyCode::Alpha('a')));
    rig.Frame();  // t 0.5: the hold begins
    EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::Alpha('b')));
    rig.Frame();
    EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::Alpha('b')));
    EXPECT_FALSE(rig.player().finished());
    rig.Frame();  // t 0.75: let go
    EXPECT_TRUE(engine::Input::GetKeyUp(engine::KeyCode::Alpha('b')));
    EXPECT_TRUE(rig.player().finished());
}

TEST(ScriptPlayer, TapsAndDragsAreTouchesAtTopLeftPixels) {
    engine::Screen::SetSize(1280, 720);
    ScriptRig rig("at 0 tap 100 20\nat 0.5 drag 0 700 400 300 0.25\n");
    rig.Frame();
    ASSERT_EQ(engine::Input::touchCount(), 1);
    EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::Touch::Phase::Began);
    EXPECT_EQ(engine::Input::GetTouch(0).position, engine::Vector2(100, 700))
        << "the input system counts from the bottom";
    rig.Frame();
    ASSERT_EQ(engine::Input::touchCount(), 1);
    EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::Touch::Phase::Ended)
        << "a tap lifts in the next frame";
    rig.Frame();
    rig.Frame();  // t 0.5: the drag goes down at its start
    ASSERT_EQ(engine::Input::touchCount(), 1);
    EXPECT_EQ(engine::Input::GetTouch(0).position, engine::Vector2(0, 20));
    rig.Frame();  // half way
    EXPECT_EQ(engine::Input::GetTouch(0).position, engine::Vector2(200, 220));
    rig.Frame();  // there
    EXPECT_EQ(engine::Input::GetTouch(0).position, engine::Vector2(400, 420));
    EXPECT_FALSE(rig.player().finished());
    rig.Frame();
    EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::Touch::Phase::Ended);
    EXPECT_TRUE(rig.player().finished());
}

TEST(ScriptPlayer, AWaitHoldsTheScriptClockUntilItsConditionHolds) {
    // The wait is due in frame 1 and holds until the end of frame 8; the script's 0.5 s (4 frames)
    // then come 3 frames after it, in frame 11.
    ScriptRig rig("wait frame >= 8 5\nat 0.5 expect frame = 11\nat 0.5 key z down\n");
    for (int i = 0; i < 10; ++i) rig.Frame();
    EXPECT_FALSE(engine::Input::GetKey(engine::KeyCode::Alpha('z')));
    rig.Frame();
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::KeyCode::Alpha('z')));
    EXPECT_EQ(rig.player().failure(), "");
    EXPECT_FALSE(rig.loop().stopped());
}

TEST(ScriptPlayer, AFailedExpectOrAWaitThatRunsOutStopsTheLoopNamingItsLine) {
    const struct {
        const char* script;
        int status;
        const char* says;
    } cases[] = {
        {"at 0.25 expect frame = 3\n", ScriptPlayer::kExpectFailed,
         "line 1: expected frame = 3, but it is 2"},
        {"\nwait frame > 100 0.5\n", ScriptPlayer::kWaitTimedOut, "line 2: waited 0.5 s for frame > 100"},
        {"at 0.25 expect frame = 2\n", 0, ""},
    };
    for (const auto& c : cases) {
        ScriptRig rig(c.script);
        EXPECT_EQ(rig.RunLoop(1), c.status) << c.script;
        EXPECT_NE(rig.player().failure().find(c.says), std::string::npos) << rig.player().failure();
    }
}

TEST(ScriptPlayer, ConditionsOnUnknownKeysAreRefusedBeforeTheRun) {
    ScriptRig rig("at 1 key a down\nat 2 expect nothing_here 1\n");
    const auto error = rig.player().Validate();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line, 2);
    EXPECT_NE(error->message.find("no key 'nothing_here'"), std::string::npos) << error->message;
}

}  // namespace
