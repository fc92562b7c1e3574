// The --start route on the main scene: it arrives by tapping the buttons where they are drawn, and a
// step whose button cannot be tapped ends the run after 30 s, naming the screen that did not come.
#include <gtest/gtest.h>

#include "app/StartRoute.h"
#include "platform/engine/FrameLoop.h"
#include "platform/input/ScriptPlayer.h"
#include "scene/MainSceneFixture.h"

namespace {

using testing_support::MainSceneFixture;

class StartRouteTest : public MainSceneFixture {
protected:
    // Frames of the loop until it stops or `seconds` have run.
    void RunRoute(app::StartRoute& route, engine::ScriptPlayer& player, engine::FrameLoop& loop,
                  float seconds) {
        constexpr float step = 0.1f;
        for (float elapsed = 0; elapsed < seconds && !loop.stopped(); elapsed += step) {
            player.BeforeFrame(step);
            Frame(step);
            player.AfterFrame();
            route.AfterFrame();
        }
    }
};

TEST_F(StartRouteTest, AStepThatCannotGoOnEndsTheRunNamingTheScreenThatDidNotCome) {
    BootToGarage();
    // The garage's way on is gone: the workshop can never come.
    Find(Screen::BikeSelect, "Continue")->SetActive(false);
    engine::FrameLoop loop(engine::Runtime::Current());
    engine::ScriptPlayer player({}, *keys, loop);
    app::StartRoute route({app::StartRoute::Place::Workshop}, player, loop);
    RunRoute(route, player, loop, 29);
    EXPECT_FALSE(loop.stopped()) << "a step has 30 s";
    RunRoute(route, player, loop, 2);
    ASSERT_TRUE(loop.stopped());
    EXPECT_FALSE(route.arrived());
    EXPECT_EQ(route.failure(),
              "--start: the BikeCustomise screen did not come within 30 s (still on BikeSelect)");
}

TEST_F(StartRouteTest, TheRouteArrivesByTappingTheButtonsWhereTheyAreDrawn) {
    BootToGarage();
    engine::FrameLoop loop(engine::Runtime::Current());
    engine::ScriptPlayer player({}, *keys, loop);
    app::StartRoute route({app::StartRoute::Place::LevelSelect}, player, loop);
    RunRoute(route, player, loop, 5);
    EXPECT_TRUE(route.arrived()) << route.failure();
    EXPECT_EQ(ScreenManager::instance->activeScreen, Screen::LevelSelect);
}

}  // namespace
