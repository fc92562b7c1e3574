// The in-game line: the fade timeline, the queue without duplicates, forced lines, and standing still
// while a menu shows.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Runtime.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Widget.h"
#include "ui/IngameMessageManager.h"
#include "ui/ScreenData.h"
#include "ui/ScreenManager.h"

using engine::GameObject;
using ScreenType = ScreenManager::ScreenType;

namespace {

// Small against the fades used here: a fade of 0.5 s takes 10 frames, so each frame moves the
// alpha by about 0.1.
constexpr float kFrame = 0.05f;

// Wires the message line to a screen manager that knows two screens, the in-game one where lines
// advance and the pause menu where they stand still.
class IngameMessageTest : public ::testing::Test {
protected:
    IngameMessageTest() {
        engine::Runtime::AwakeBatch batch;
        screens = GameObject::Create("screens")->AddComponent<ScreenManager>();
        for (ScreenType type : {ScreenType::Ingame, ScreenType::Pause}) {
            ScreenData screen;
            screen.type = type;
            screens->screens.push_back(screen);
        }
        messages = GameObject::Create("messages")->AddComponent<IngameMessageManager>();
        messages->MessageContainer = GameObject::Create("line")->AddComponent<engine::Widget>();
        messages->MessageLabel = GameObject::Create("text")->AddComponent<engine::Label>();
        // The line starts visible and with old text on purpose, so the first test can show that
        // start-up clears both.
        messages->MessageContainer->SetAlpha(1);
        messages->MessageLabel->SetText("left over");
    }

    void Ingame() { screens->SetScreen(ScreenType::Ingame, true, true); }
    void Run(float seconds) {
        // The margin stops a rounding error in t from adding an extra frame.
        for (float t = 0; t < seconds - 1e-4f; t += kFrame) runtime.Frame(kFrame);
    }
    float Alpha() const { return messages->MessageContainer->alpha(); }
    std::string Text() const { return messages->MessageLabel->text(); }

    engine::Runtime runtime;
    ScreenManager* screens = nullptr;
    IngameMessageManager* messages = nullptr;
};

TEST_F(IngameMessageTest, StartsHiddenThenFadesInHoldsAndFadesOut) {
    EXPECT_EQ(Alpha(), 0);
    EXPECT_EQ(Text(), "");
    Ingame();
    // The first number is when the fade out begins, counted from the start and with the fade in
    // included; the second is the length of each fade. So this line fades in until 0.5 s, holds
    // until 2 s and is gone at 2.5 s.
    messages->ShowMessage("+5,000 :credit:", 2, 0.5f, false);
    Run(0.25f);
    // Half of the 0.5 s fade has passed. The tolerance leaves room for two frames of about 0.1
    // each.
    EXPECT_NEAR(Alpha(), 0.5f, 0.21f);
    Run(1.0f);
    EXPECT_GT(Alpha(), 0.85f) << "holding";
    Run(1.0f);  // 2.25 s: half way out
    EXPECT_NEAR(Alpha(), 0.5f, 0.21f);
    Run(0.3f);
    EXPECT_EQ(Alpha(), 0);
    EXPECT_FALSE(messages->IsMessageVisible);
}

TEST_F(IngameMessageTest, QueuesEachTextOnceAndShowsThemInTurn) {
    Ingame();
    messages->ShowMessage("first", 1, 0.2f, false);
    messages->ShowMessage("second", 1, 0.2f, false);
    messages->ShowMessage("second", 1, 0.2f, false);
    messages->ShowMessage("first", 1, 0.2f, false);  // the line showing is not compared
    // The repeated "second" is dropped because it is already waiting, while "first" is queued
    // again although it is on screen.
    ASSERT_EQ(messages->MessageQueue.size(), 2u);
    EXPECT_EQ(messages->MessageQueue[0].Message, "second");
    EXPECT_EQ(messages->MessageQueue[1].Message, "first");

    // Each line lasts 1 s plus its 0.2 s fade out, so 1.25 s is just enough to reach the next one.
    Run(1.25f);
    EXPECT_EQ(Text(), "second");
    Run(1.25f);
    EXPECT_EQ(Text(), "first");
    EXPECT_TRUE(messages->MessageQueue.empty());
}

TEST_F(IngameMessageTest, ForcedLineReplacesTheCurrentOneAndTheQueueResumesAfterIt) {
    Ingame();
    messages->ShowMessage("bonus", 5, 1, false);
    messages->ShowMessage("queued", 5, 1, false);
    // The first line would last 6 s in all, so the forced one cuts it off in the middle of its
    // hold.
    Run(2);
    messages->ShowMessage("CAMERA ANGLE 2", 1, 0.2f, true);
    EXPECT_EQ(Text(), "CAMERA ANGLE 2");
    EXPECT_EQ(Alpha(), 0) << "the forced line starts its own fade in";
    Run(1.25f);
    // The line that was cut off does not come back: after the forced one the next in the queue
    // follows.
    EXPECT_EQ(Text(), "queued");
}

TEST_F(IngameMessageTest, StandsStillWhileAMenuShows) {
    Ingame();
    messages->ShowMessage("line", 1, 0.5f, false);
    // Stops half way through the fade in, where a change in alpha would show if time went on.
    Run(0.25f);
    const float alpha = Alpha();
    screens->SetScreen(ScreenType::Pause, true, true);
    // Far longer than the 1.5 s the whole line lasts, so it would be gone if the menu did not hold
    // it.
    Run(5);
    EXPECT_EQ(Alpha(), alpha);
    EXPECT_TRUE(messages->IsMessageVisible);
    Ingame();
    // With the 0.25 s from before the pause this makes 1.75 s, past the end at 1.5 s, so the line
    // finishes from where it stood.
    Run(1.5f);
    EXPECT_FALSE(messages->IsMessageVisible);
}

}  // namespace
