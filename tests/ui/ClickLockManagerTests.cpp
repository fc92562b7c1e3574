// The click lock: nested locks, when the skip button shows up, skipping, focus and pause changes, and
// hiding the banner while locked.
#include <gtest/gtest.h>

#include "ads/AdMob_Manager.h"
#include "platform/engine/Runtime.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "ui/ClickLockManager.h"
#include "ui/MessagePopupManager.h"

using engine::GameObject;

namespace {

constexpr float kFrame = 0.1f;

// Builds the lock manager and the popup manager by hand with just the widgets they use here. Both
// containers start inactive, so a test that finds one active knows that its own calls opened it.
class ClickLockTest : public ::testing::Test {
protected:
    ClickLockTest() {
        // Held to the end of the constructor, so the managers' fields are assigned while the batch
        // is still open.
        engine::Runtime::AwakeBatch batch;
        locks = GameObject::Create("click lock manager")->AddComponent<ClickLockManager>();
        locks->container = GameObject::Create("click lock");
        locks->container->SetActive(false);
        locks->centerText =
            GameObject::Create("text", &locks->container->transform())->AddComponent<engine::Label>();
        locks->skipOverlay = GameObject::Create("skip", &locks->container->transform());
        locks->skipOverlay->SetActive(false);
        locks->background =
            GameObject::Create("background", &locks->container->transform())->AddComponent<engine::Sprite>();
        popup = GameObject::Create("popup manager")->AddComponent<MessagePopupManager>();
        popup->Container = GameObject::Create("popup");
        popup->Container->SetActive(false);
        popup->TitleLabel =
            GameObject::Create("title", &popup->Container->transform())->AddComponent<engine::Label>();
    }

    void Run(float seconds) {
        // The small margin keeps a rounding error in t from adding a frame: Run(0.2f) gives 2
        // frames, not 3.
        for (float t = 0; t < seconds - 1e-4f; t += kFrame) runtime.Frame(kFrame);
    }
    bool Shown() const { return locks->container->activeSelf(); }
    bool SkipShown() const { return locks->skipOverlay->activeSelf(); }

    engine::Runtime runtime;
    ClickLockManager* locks = nullptr;
    MessagePopupManager* popup = nullptr;
};

TEST_F(ClickLockTest, NestedLocksComeDownWithTheLast) {
    // The flags after the text are, in order: skipping allowed after the wait, close all previous
    // locks, show skip at once, skip silently, and opaque background.
    locks->ShowClickLock("LOADING", true, false, false, false, true);
    EXPECT_EQ(locks->background->alpha(), 1.0f);
    locks->ShowClickLock("Hold on!", true, false, false, false, false);
    // The newest lock decides the look: the background turns translucent although the opaque lock
    // is still open beneath it.
    EXPECT_FLOAT_EQ(locks->background->alpha(), 0.8f);
    EXPECT_EQ(locks->activeClickLockCount(), 2);
    EXPECT_EQ(locks->centerText->text(), "Hold on!");

    // Takes the count from 2 to 1, so the container has to stay up until the second hide.
    locks->HideClickLock();
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(locks->isVisible);
    EXPECT_EQ(locks->centerText->text(), "Hold on!") << "the text stays the last one shown";
    locks->HideClickLock();
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(locks->isVisible);
    EXPECT_EQ(locks->activeClickLockCount(), 0);

    // closeAllPrevious drops the others.
    locks->ShowClickLock("a", true, false, false, false, false);
    locks->ShowClickLock("b", true, true, false, false, false);
    // Without the flag the count would be 2 here.
    EXPECT_EQ(locks->activeClickLockCount(), 1);
}

TEST_F(ClickLockTest, SkipShowsAfterTwentySecondsOnlyWhereAllowed) {
    locks->ShowClickLock("waiting", true, false, false, false, false);
    // The two runs bracket the 20 second limit: 19.9 s is just short of it and 20.1 s just past
    // it.
    Run(19.9f);
    EXPECT_FALSE(SkipShown());
    Run(0.2f);
    EXPECT_TRUE(SkipShown());

    // This lock replaces the one whose skip button is already showing, so the button has to go
    // away with it.
    locks->ShowClickLock("no skipping", false, true, false, false, false);
    EXPECT_FALSE(SkipShown());
    Run(30);
    EXPECT_FALSE(SkipShown()) << "a lock that does not allow skipping never shows it by time";

    // Showing skip at once works even for a lock that does not allow it by time.
    locks->ShowClickLock("skip now", false, true, true, false, false);
    EXPECT_TRUE(SkipShown());
}

TEST_F(ClickLockTest, HidingTheTopShowsSkipOnlyIfTheLockBelowHasEarnedIt) {
    locks->ShowClickLock("below", true, false, false, false, false);
    // 25 s is past the limit, so the lower lock has earned its button before the new one covers
    // it.
    Run(25);
    locks->ShowClickLock("top", true, false, false, false, false);
    locks->HideClickLock();
    EXPECT_TRUE(SkipShown());

    // Closing all previous locks drops the old one that had earned its button. Both locks left are
    // new and no time passes, so hiding the top must not bring the button back.
    locks->ShowClickLock("fresh", true, true, false, false, false);
    locks->ShowClickLock("top", true, false, false, false, false);
    locks->HideClickLock();
    EXPECT_FALSE(SkipShown());
}

TEST_F(ClickLockTest, LeavingTheAppRestartsTheCount) {
    locks->ShowClickLock("waiting", true, false, false, false, false);
    Run(15);
    runtime.SendApplicationFocus(false);
    Run(30);
    EXPECT_FALSE(SkipShown()) << "time away does not count";
    runtime.SendApplicationFocus(true);
    // Had the first 15 s been kept, this would make 30 s and the button would show. Counting from
    // the return it is 15 s, and the 5.1 s below bring it to 20.1 s.
    Run(15);
    EXPECT_FALSE(SkipShown()) << "the count started again";
    Run(5.1f);
    EXPECT_TRUE(SkipShown());

    // A pause takes away a button that is already showing and also restarts the count, so 19 s
    // after the return it is still hidden.
    runtime.SendApplicationPause(true);
    EXPECT_FALSE(SkipShown());
    runtime.SendApplicationPause(false);
    Run(19);
    EXPECT_FALSE(SkipShown());
}

TEST_F(ClickLockTest, SkipTellsThePlayerUnlessSilent) {
    locks->ShowClickLock("store", true, false, true, false, false);
    locks->SkipClickLock();
    EXPECT_FALSE(Shown());
    ASSERT_TRUE(popup->IsOpen());
    EXPECT_EQ(popup->TitleLabel->text(), "Something went wrong!");
    // Closes the popup, so that the check after the silent skip cannot see this one.
    popup->CleanupStoredFunctions();

    locks->ShowClickLock("consent", true, false, true, true, false);
    locks->SkipClickLock();
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(popup->IsOpen()) << "a silent skip closes the lock without the popup";

    locks->SkipClickLock();  // nothing to skip
    EXPECT_FALSE(popup->IsOpen());
}

TEST_F(ClickLockTest, HidesAWantedBannerWhileLockedAndCountsTheDepth) {
    auto* ads = GameObject::Create("ads")->AddComponent<AdMob_Manager>();
    // Marks the banner as wanted before any lock opens, because the manager looks at this when a
    // lock is shown.
    ads->bannerWantedVisible = {true};
    locks->ShowClickLock("a", true, false, false, false, false);
    locks->ShowClickLock("b", true, false, false, false, false);
    EXPECT_TRUE(locks->wasAdMobBannerVisible);
    // Each lock shown over a wanted banner adds one to the depth and each hide takes one off, so
    // the banner stays hidden until the last lock is gone.
    EXPECT_EQ(locks->adMobBannerHideDepth, 2);
    locks->HideClickLock();
    EXPECT_EQ(locks->adMobBannerHideDepth, 1);
    locks->HideClickLock();
    // One hide more than there were locks: the depth has to stop at 0, or the next lock would
    // start from a wrong count.
    locks->HideClickLock();
    EXPECT_EQ(locks->adMobBannerHideDepth, 0) << "never below 0";

    ads->bannerWantedVisible = {false};
    locks->ShowClickLock("c", true, false, false, false, false);
    EXPECT_FALSE(locks->wasAdMobBannerVisible);
    // With no banner wanted there is nothing to hide, so the depth stays at 0 even while this lock
    // is open.
    EXPECT_EQ(locks->adMobBannerHideDepth, 0);
}

}  // namespace
