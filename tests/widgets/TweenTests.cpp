/*
 * Plays tweens and sprite animations frame by frame and compares the sprite's alpha, colour,
 * scale, position or picture with values worked out by hand. Most runs use frames of 0.1 seconds
 * on tweens one second long, so each frame moves the factor by 0.1. A tween's first frame after a
 * start or reset only starts its clock, which is why counts are written as 1 + n. Setting the time
 * scale to 0 separates game time from real time.
 */
#include <gtest/gtest.h>

#include "WidgetScene.h"
#include "platform/engine/Time.h"

namespace widgets_test {
namespace {

using engine::Tween;

struct TweenScene : WidgetScene {
    // Initialised after the base class has built the root that Add attaches it to.
    engine::Sprite* sprite = Add<engine::Sprite>("Faded", 100, 100);

    // Adds an alpha tween from 0 to 1 to the sprite. The batch stays open until the method
    // returns, so the component has all its settings by the time the batch ends.
    engine::TweenAlpha* Fade(float duration, bool ignoreTimeScale, Tween::Style style = Tween::Style::Once) {
        engine::Runtime::AwakeBatch batch;
        auto* tween = sprite->gameObject().AddComponent<engine::TweenAlpha>();
        tween->from = 0;
        tween->to = 1;
        tween->duration = duration;
        tween->ignoreTimeScale = ignoreTimeScale;
        tween->style = style;
        return tween;
    }
    // Runs `frames` frames of `step` seconds each.
    void Run(int frames, float step = 0.1f) {
        for (int i = 0; i < frames; ++i) Frame(step);
    }
};

TEST(Tweens, PausedGameStopsGameTimeTweensButNotRealTimeOnes) {
    struct Case {
        bool ignoreTimeScale;
        float alphaAfterHalfASecond;
    };
    for (const Case& c : {Case{true, 0.5f}, Case{false, 0}}) {
        TweenScene scene;
        auto* tween = scene.Fade(1, c.ignoreTimeScale);
        scene.Frame(0.1f);  // the tween's first frame only starts it
        engine::Time::SetTimeScale(0);
        scene.Run(5);
        // Five frames make half a second of real time, hence 0.5, while game time stood still and
        // left the other tween at 0.
        EXPECT_NEAR(scene.sprite->alpha(), c.alphaAfterHalfASecond, 1e-4) << c.ignoreTimeScale;
        EXPECT_TRUE(tween->enabled());
        engine::Time::SetTimeScale(1);
        // The real-time tween has half its way left and the paused one all of it. Each gets one
        // frame more than needed, so rounding in the sums cannot leave it just short of the end.
        scene.Run(c.ignoreTimeScale ? 6 : 11);
        EXPECT_FLOAT_EQ(scene.sprite->alpha(), 1);
        EXPECT_FALSE(tween->enabled()) << "a finished one-shot tween disables itself";
    }
}

TEST(Tweens, DelayWaitsOnTheTweensOwnClock) {
    TweenScene scene;
    auto* tween = scene.Fade(1, false);
    tween->delay = 0.45f;
    // Starts the tween afresh with the new delay and puts the sprite at its starting alpha without
    // waiting for a frame.
    tween->ResetToBeginning();
    EXPECT_FLOAT_EQ(scene.sprite->alpha(), 0);
    scene.Frame(0.1f);
    engine::Time::SetTimeScale(0);
    scene.Run(10);  // a second of real time: the game-time delay has not even begun to pass
    EXPECT_FLOAT_EQ(scene.sprite->alpha(), 0);
    engine::Time::SetTimeScale(1);
    // 0.4 seconds of game time, still short of the 0.45 delay.
    scene.Run(4);
    EXPECT_FLOAT_EQ(scene.sprite->alpha(), 0);
    scene.Run(5);
    // The delay runs out during the first of these five frames, and that frame counts in full: 5 *
    // 0.1 is 0.5, not 0.9 - 0.45.
    EXPECT_NEAR(scene.sprite->alpha(), 0.5f, 1e-4);
}

TEST(Tweens, LoopAndPingPongKeepPlaying) {
    {
        TweenScene scene;
        auto* tween = scene.Fade(1, true, Tween::Style::Loop);
        scene.Run(1 + 13);
        // 1.3 durations have passed; a loop drops the whole one and goes on from 0.3.
        EXPECT_NEAR(tween->tweenFactor(), 0.3f, 1e-4);
        EXPECT_TRUE(tween->enabled());
    }
    {
        TweenScene scene;
        auto* tween = scene.Fade(1, true, Tween::Style::PingPong);
        scene.Run(1 + 13);
        // The 0.3 beyond the end is played backwards: 1 - 0.3 = 0.7.
        EXPECT_NEAR(tween->tweenFactor(), 0.7f, 1e-4);
        EXPECT_FALSE(tween->isPlayingForward());
        scene.Run(10);
        // Another second takes 0.7 down to 0 and the remaining 0.3 up again, so the direction has
        // flipped once more.
        EXPECT_NEAR(tween->tweenFactor(), 0.3f, 1e-4);
        EXPECT_TRUE(tween->isPlayingForward());
    }
}

TEST(Tweens, ReverseResetAndReplayOnEnable) {
    TweenScene scene;
    auto* tween = scene.Fade(1, true);
    std::vector<int> finished;
    tween->onFinished.push_back([&] { finished.push_back(1); });
    scene.Run(12);
    EXPECT_EQ(finished.size(), 1u);

    tween->PlayReverse();  // from the end back to `from`
    EXPECT_TRUE(tween->enabled());
    scene.Run(1 + 5);
    EXPECT_NEAR(scene.sprite->alpha(), 0.5f, 1e-4);
    scene.Run(6);
    EXPECT_FLOAT_EQ(scene.sprite->alpha(), 0);
    // Finishing calls the callbacks in either direction, once for each run.
    EXPECT_EQ(finished.size(), 2u);

    // What a replay-on-enable component does: back to the start, then forward.
    tween->PlayForward();
    tween->ResetToBeginning();
    EXPECT_FLOAT_EQ(scene.sprite->alpha(), 0);
    // The reset makes the next frame a starting one again, so four frames give 0.3.
    scene.Run(1 + 3);
    EXPECT_NEAR(scene.sprite->alpha(), 0.3f, 1e-4);
}

TEST(Tweens, ShapeAppliesMethodAndCurve) {
    TweenScene scene;
    auto* tween = scene.Fade(1, true);
    EXPECT_FLOAT_EQ(tween->Shape(0.5f), 0.5f);
    tween->method = Tween::Method::EaseInOut;
    // (1 - cos(pi / 4)) / 2 is 0.1464, a sine-shaped ease.
    EXPECT_NEAR(tween->Shape(0.25f), 0.1464f, 1e-3);
    tween->method = Tween::Method::BounceOut;
    EXPECT_FLOAT_EQ(tween->Shape(1), 1);
    // Back to linear, so the curve alone shapes the result.
    tween->method = Tween::Method::Linear;
    tween->curve = {{0, 0}, {0.5f, 1}, {1, 0}};  // up and back down
    // Halfway between the keys (0, 0) and (0.5, 1). At 1 the curve is back at 0, so a shaped tween
    // need not end at its full value.
    EXPECT_FLOAT_EQ(tween->Shape(0.25f), 0.5f);
    EXPECT_FLOAT_EQ(tween->Shape(1), 0);
}

TEST(Tweens, ColourScaleAndPosition) {
    TweenScene scene;
    engine::GameObject& object = scene.sprite->gameObject();
    engine::TweenColor* colour;
    engine::TweenScale* scale;
    engine::TweenPosition* position;
    {
        // The inner scope closes the batch before any frame runs, with every from and to already
        // set.
        engine::Runtime::AwakeBatch batch;
        colour = object.AddComponent<engine::TweenColor>();
        colour->from = engine::Color::black;
        colour->to = engine::Color::white;
        scale = object.AddComponent<engine::TweenScale>();
        scale->from = {1, 1, 1};
        scale->to = {2, 2, 1};
        position = object.AddComponent<engine::TweenPosition>();
        position->from = {0, 0, 0};
        position->to = {100, 50, 0};
    }
    // No duration is given, so halfway after five counted frames also pins the default at one
    // second.
    scene.Run(1 + 5);
    EXPECT_NEAR(scene.sprite->color().r, 0.5f, 1e-4);
    EXPECT_NEAR(object.transform().localScale().x, 1.5f, 1e-4);
    EXPECT_NEAR(object.transform().localPosition().y, 25, 1e-3);
}

TEST(SpriteAnimations, StepThroughTheirFramesAndReset) {
    TweenScene scene;
    engine::SpriteAnimation* animation;
    {
        engine::Runtime::AwakeBatch batch;
        animation = scene.sprite->gameObject().AddComponent<engine::SpriteAnimation>();
        animation->frames = {"Star", "Trophy", "StuntJump"};
        animation->framesPerSecond = 10;
        animation->loop = false;
    }
    // At 10 pictures a second each frame is one step, with no starting frame as tweens have: two
    // frames go from Star to StuntJump.
    scene.Run(2);
    EXPECT_EQ(scene.sprite->spriteName(), "StuntJump");
    scene.Run(2);
    EXPECT_FALSE(animation->isPlaying());
    // Without looping, the animation stops on its last picture instead of returning to the first.
    EXPECT_EQ(scene.sprite->spriteName(), "StuntJump");

    animation->ResetToBeginning();
    animation->Play();
    // The first picture is back at once, before a frame is run.
    EXPECT_EQ(scene.sprite->spriteName(), "Star");
    engine::Time::SetTimeScale(0);  // real time: the game being paused does not stop it
    scene.Run(1);
    EXPECT_EQ(scene.sprite->spriteName(), "Trophy");
}

}  // namespace
}  // namespace widgets_test
