// Where banner adverts go on screen: the smart banner's strips with their placeholder, the pause
// screen's advert area (slot 1), the medium-rectangle frame, and the full-screen advert's countdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdMob_Manager.h"
#include "ads/DisplayGoogleBannerSelfPos.h"
#include "ads/DisplaySquareGoogleBannerSelfPos.h"
#include "ads/SmartBannerFenraSizeMatch.h"
#include "core/GameManager.h"
#include "core/SaveDataManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Screen.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Overlay.h"
#include "platform/widgets/Panel.h"
#include "scene/MainSceneFixture.h"

namespace {

using engine::LocalAdNetwork;
using testing_support::MainSceneFixture;
using Square = DisplaySquareGoogleBannerSelfPos;
using Pivot = engine::Widget::Pivot;

// A widget's area in screen pixels from the top-left, as the overlay measures banners.
engine::Rect ScreenRectOf(const engine::Widget& widget) {
    // The corners run from the bottom left (0) through the top left (1) to the top right (2), so
    // two opposite ones are enough for the whole rectangle.
    engine::WidgetRoot* root = widget.root();
    const auto corners = widget.worldCorners();
    const engine::Vector2 bottomLeft = root->WorldToScreen(corners[0]);
    const engine::Vector2 topRight = root->WorldToScreen(corners[2]);
    const float height = static_cast<float>(engine::Screen::height());
    // World-to-screen y grows upwards, while the overlay counts from the top, so the top edge is
    // the screen height minus the upper corner. On a screen 1080 pixels tall, a strip from 918 to
    // 1080 becomes y 0 and height 162.
    return {bottomLeft.x, height - topRight.y, topRight.x - bottomLeft.x, topRight.y - bottomLeft.y};
}

// The margin of 1.5 pixels absorbs rounding to whole pixels, while an edge that is 2 pixels off
// still fails.
void ExpectSameRect(const engine::Rect& actual, const engine::Rect& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1.5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1.5f) << what;
    EXPECT_NEAR(actual.width, expected.width, 1.5f) << what;
    EXPECT_NEAR(actual.height, expected.height, 1.5f) << what;
}

class Banners : public MainSceneFixture {
protected:
    // Adverts are switched on before a test boots the scene. A test that wants them off overrides
    // the setting again after this and before its own boot.
    void SetUp() override {
        MainSceneFixture::SetUp();
        engine::Settings::Override("ads.enabled", "true");
    }
    static AdMob_Manager& Manager() { return *AdMob_Manager::instance; }
    static LocalAdNetwork& Network() { return LocalAdNetwork::Get(); }
    // The handle is read afresh on each poll, so a banner that is created or replaced during the
    // wait is picked up. An empty slot counts as not showing.
    bool BannerShows(int slot) {
        return RunUntil(
            [slot] {
                const auto view = AdMob_Manager::instance->adMobBanner[slot];
                return view && LocalAdNetwork::Get().IsBannerShowing(view);
            },
            3);
    }
    // The slot must hold a banner already, so tests call this after BannerShows has succeeded.
    static engine::Rect BannerRect(int slot) {
        return engine::Overlay::Get().GetScreenRect(Network().OverlayItemOf(Manager().adMobBanner[slot]));
    }
    // The strips hang below the scene root and not below a screen; the garage screen serves only
    // as a way up to that root. The lookup also has to reach inactive strips, because tests ask
    // for the one that is switched off.
    static engine::GameObject& Strip(const char* name) {
        engine::Transform* found =
            ScreenRoot(Screen::BikeSelect).transform().root()->Find(std::string("Banner Strips/") + name);
        EXPECT_NE(found, nullptr) << name;
        return found->gameObject();
    }
    static engine::Widget& StripWidget(const char* name) {
        return *Strip(name).GetComponent<engine::Widget>();
    }
    static engine::GameObject& Placeholder(const char* name) {
        return Strip(name).transform().Find("Offline Ad")->gameObject();
    }
    // Plays into the first city and opens the pause screen.
    void PauseInCity() {
        BootToGarage();
        SaveDataManager::Instance->PlayerAnalytics.HasSelectedControls = true;
        // Entering the game passes through other screens, so the wait is for the in-game screen
        // itself before the pause screen is opened over it.
        GameManager::Instance->EnterGame(0);
        ASSERT_TRUE(RunUntil([] { return ScreenManager::instance->activeScreen == Screen::Ingame; }, 8));
        ScreenManager::instance->SetScreen(Screen::Pause, true, true);
        // The pause screen gets one frame to run before a test looks at its advert area.
        Frame();
    }
    static engine::Widget& AdvertArea() {
        return *Find(Screen::Pause, "Advert Frame/Advert Area")->GetComponent<engine::Widget>();
    }
};

// ---- the smart banner's strip -------------------------------------------------------------------

TEST(SmartBannerStrip, IsFifteenPercentOfTheScreenClampedToFiftyAndNinetyDp) {
    // At 640 dp, 15 % would be 96 dp, so the cap of 90 applies; at 320 dp it would be 48, so the
    // floor of 50 applies. At 400 dp the 60 dp lie between the limits and the fraction stays 0.15.
    // At 1000 dp the cap holds again, giving 90 / 1000.
    struct Case {
        float screenHeightDp, fraction;
    } cases[] = {{640, 90.0f / 640}, {320, 50.0f / 320}, {400, 0.15f}, {1000, 0.09f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SmartBannerFenraSizeMatch::BannerHeightFraction(c.screenHeightDp), c.fraction)
            << c.screenHeightDp << " dp";
    EXPECT_NEAR(SmartBannerFenraSizeMatch::BannerHeightFraction(1920.0f * 160 / 480), 90.0f / 640, 1e-6f)
        << "1080 x 1920 px at density 480 is 640 dp tall";
}

TEST_F(Banners, TheMenusKeepClearOfATopStripAsTallAsTheBannerWithThePlaceholderUntilItShows) {
    // Size and density are set before the boot, so the strip is laid out for them from the start.
    // 1080 pixels at density 420 are about 411 dp, and 15 % of that is 61.7 dp. This lies inside
    // the clamp, so the strip is 162 pixels tall.
    engine::Screen::SetSize(2400, 1080);
    engine::Screen::SetDpi(420);
    BootToGarage();
    engine::Widget& strip = StripWidget("Top Banner Strip");
    ASSERT_TRUE(strip.gameObject().activeInHierarchy());
    EXPECT_FALSE(Strip("Bottom Banner Strip").activeInHierarchy());
    const engine::Rect area = ScreenRectOf(strip);
    EXPECT_NEAR(area.y, 0, 1);
    EXPECT_NEAR(area.height, 1080 * 0.15f, 1.5f) << "411 dp tall: 15 %";
    EXPECT_TRUE(Placeholder("Top Banner Strip").activeSelf()) << "no advert yet";

    // The garage's own widgets start below the strip.
    auto* screenPanel = ScreenRoot(Screen::BikeSelect).GetComponent<engine::Panel>();
    const auto corners = screenPanel->worldCorners();
    // Corner 1 is the panel's top left. Its height from the bottom is turned into a distance from
    // the top, which must equal the strip's height if the menu starts right below it.
    const float screenTop = 1080 - strip.root()->WorldToScreen(corners[1]).y;
    EXPECT_NEAR(screenTop, area.height, 1.5f);

    ASSERT_TRUE(BannerShows(0));
    // The strip needs one more frame after the banner appears to notice it and switch its
    // placeholder off.
    Frame();
    EXPECT_FALSE(Placeholder("Top Banner Strip").activeSelf()) << "the advert has come";
    // The banner is a whole number of dp tall: it fills the strip to within one dp.
    const engine::Rect banner = BannerRect(0);
    EXPECT_NEAR(banner.y, area.y, 1);
    EXPECT_NEAR(banner.width, area.width, 1);
    // One dp is 2.625 pixels at this density. A banner of 61 dp is about 160.1 pixels tall against
    // the strip's 162, which is within that margin.
    EXPECT_NEAR(banner.height, area.height, engine::Overlay::DpToPixels(1));
}

TEST_F(Banners, TheStripCollapsesWithoutPlaceholderOnATvBuildAndWithAdvertsOff) {
    for (const bool tv : {true, false}) {
        SCOPED_TRACE(tv ? "TV build" : "adverts off");
        // The test framework has already called SetUp and will call TearDown at the end. Calling
        // them in this order gives each round a fresh scene and keeps the pairs balanced.
        TearDown();
        SetUp();
        engine::Application::SetTVBuild(tv);
        // In the second round the TV flag is false, so the setting alone has to collapse the
        // strip. Both switches are set before the boot because the strip is examined straight
        // after it.
        if (!tv) engine::Settings::Override("ads.enabled", "false");
        BootToGarage();
        engine::Widget& strip = StripWidget("Top Banner Strip");
        // A collapsed strip may keep a sliver of up to 2.5 pixels, so the check is for almost
        // nothing and not for exactly zero.
        EXPECT_LE(ScreenRectOf(strip).height, 2.5f);
        EXPECT_FALSE(Placeholder("Top Banner Strip").activeSelf());
    }
}

TEST_F(Banners, AStripAskedForAnotherPositionThanTopOrBottomBecomesATopStrip) {
    Boot();
    auto* object = engine::GameObject::Create("Strip");
    // The object stays inactive while the component is added and given its position, so the check
    // that runs on activation meets Center and not the default.
    object->SetActive(false);
    auto* strip = object->AddComponent<SmartBannerFenraSizeMatch>();
    strip->adPosition = AdMob_Manager::AdPosition::Center;
    object->SetActive(true);
    EXPECT_EQ(strip->adPosition, AdMob_Manager::AdPosition::Top);
    EXPECT_TRUE(
        Logged("Invalid smart banner ad position for Fenra size match! Must be either top or bottom"));
}

TEST_F(Banners, TheOutOfFuelScreenMovesTheSameBannerToTheBottomStripWithoutANewLoad) {
    BootToGarage();
    ASSERT_TRUE(BannerShows(0));
    // The handle is kept to tell a move from a reload: a newly loaded banner would have another
    // one.
    const auto view = Manager().adMobBanner[0];
    ScreenManager::instance->SetScreen(Screen::OutOfFuel, true, true);
    // The screen change needs a few frames to switch the strips and move the banner.
    Run(0.2f);
    EXPECT_EQ(Manager().adMobBanner[0], view) << "moved, not reloaded";
    engine::Widget& strip = StripWidget("Bottom Banner Strip");
    ASSERT_TRUE(strip.gameObject().activeInHierarchy());
    EXPECT_FALSE(Strip("Top Banner Strip").activeInHierarchy());
    ExpectSameRect(BannerRect(0), ScreenRectOf(strip), "the banner sits in the bottom strip");
}

TEST_F(Banners, ABannerReloadedForANewSizeStaysHiddenWhenTheNextScreenHidesItDuringTheWait) {
    BootToGarage();
    ASSERT_TRUE(BannerShows(0));
    // This asks for another size and for the banner to be shown once it has loaded. The hide below
    // has to win over that earlier wish to show.
    Manager().LoadBannerAd(AdMob_Manager::AdSize::Banner, AdMob_Manager::AdPosition::Top, true, 0);
    // Three frames put the screen change inside the wait for the load, neither before the request
    // nor after its result.
    for (int frame = 0; frame < 3; ++frame) Frame();
    ScreenManager::instance->SetScreen(Screen::Loading, true, true);  // no banner on this screen
    ASSERT_TRUE(RunUntil([] { return AdMob_Manager::instance->bannerIsReady[0]; }, 2));
    // Extra time after the load, so that a show that comes late would be caught by the checks
    // below.
    Run(0.2f);
    // Without this check the test would also pass if the reload had not happened and the old
    // banner had simply been hidden.
    EXPECT_EQ(Manager().bannerInMemorySize[0], AdMob_Manager::AdSize::Banner) << "the new size loaded";
    EXPECT_FALSE(Manager().bannerIsVisible[0]);
    EXPECT_FALSE(Network().IsBannerShowing(Manager().adMobBanner[0]));
}

// ---- the pause screen's advert area (slot 1) ----------------------------------------------------

TEST_F(Banners, ThePauseScreenShowsTheLargestBannerThatFitsInSlotOneExactlyOverItsArea) {
    PauseInCity();
    ASSERT_TRUE(BannerShows(1));
    EXPECT_EQ(Manager().activeBannerRefId, 1);
    // The sizes of banners in memory are in dp. The medium rectangle is the largest standard size
    // that the area holds on the default screen.
    EXPECT_EQ(Manager().bannerInMemorySize[1], (AdMob_Manager::AdSize{300, 250, false}));
    EXPECT_FALSE(Manager().bannerIsVisible[0]) << "one banner at a time";
    // One frame lets the banner's position settle on the laid-out area before the two rectangles
    // are compared.
    Frame();
    ExpectSameRect(BannerRect(1), ScreenRectOf(AdvertArea()), "the advert covers the area's widget");

    // Resuming hides it; pausing again shows the same advert again, without a new load.
    const auto view = Manager().adMobBanner[1];
    ScreenManager::instance->SetScreen(Screen::Ingame, true, true);
    Frame();
    EXPECT_FALSE(Network().IsBannerShowing(view));
    ScreenManager::instance->SetScreen(Screen::Pause, true, true);
    // BannerShows reads whatever handle the slot holds now, so the comparison after it is what
    // proves that the first advert came back.
    ASSERT_TRUE(BannerShows(1));
    EXPECT_EQ(Manager().adMobBanner[1], view);
}

TEST_F(Banners, TheQuitDialogOverThePauseScreenHidesItsSquareAdvertUntilItCloses) {
    PauseInCity();
    ASSERT_TRUE(BannerShows(1));
    const auto view = Manager().adMobBanner[1];
    // The dialog opens without a change of screen, so the advert area has to react to the dialog
    // itself and not to leaving the pause screen.
    GameManager::Instance->SetBackscreenState(true);
    Frame();
    EXPECT_FALSE(Network().IsBannerShowing(view)) << "the advert would cover the dialog";
    GameManager::Instance->SetBackscreenState(false);
    ASSERT_TRUE(BannerShows(1));
    EXPECT_EQ(Manager().adMobBanner[1], view) << "shown again, not reloaded";
}

TEST_F(Banners, ACutOutNarrowsTheAdvertAreaByItsInset) {
    // The area is 520 units wide on a 1280-pixel screen: a 300-pixel cut-out leaves 220 pixels, too
    // narrow for every standard size, so the advert fills what is left.
    engine::Screen::SetSafeArea({300, 0, 980, 720});
    PauseInCity();
    Run(0.5f);
    // The 220 pixels left appear unchanged as 220 dp, since a pixel is one dp at this density. The
    // inset takes nothing from the height.
    EXPECT_EQ(Manager().bannerInMemorySize[1].width, 220);
    EXPECT_EQ(Manager().bannerInMemorySize[1].height, 440);
}

TEST_F(Banners, TheAdvertAreaSizeFollowsTheStandardSizesAndFallsBackToTheSpaceLeft) {
    Boot();
    auto* object = engine::GameObject::Create("Area");
    // The object is left inactive for the whole test: the sizing is called directly with made-up
    // spaces and needs no layout.
    object->SetActive(false);
    Square& square = *object->AddComponent<Square>();
    square.dpi = 320;  // 2 pixels per dp
    struct Case {
        const char* name;
        Square::BannerSizeType type;
        bool fallback;
        int width, height;  // available pixels
        int expectedWidth, expectedHeight;
        Square::BannerSizeType typeAfter;
    };
    using Type = Square::BannerSizeType;
    // The first spaces sit on or just under a limit. 600 x 500 pixels are exactly 300 x 250 dp,
    // 499 is one pixel short of the 500 that 250 dp need, and 199 is one short of the 200 for 100
    // dp. With 301 x 81 nothing fits, and 150.5 x 40.5 dp round to the even 150 x 40. A forced
    // size without fall-back is returned although it is larger than the space. An unknown type
    // fills the space, which here happens to measure 300 x 250 dp.
    const Case cases[] = {
        {"medium rectangle fits", Type::LargestStandardBannerWhichFits, true, 600, 500, 300, 250,
         Type::LargestStandardBannerWhichFits},
        {"large banner next", Type::LargestStandardBannerWhichFits, true, 640, 499, 320, 100,
         Type::LargestStandardBannerWhichFits},
        {"banner next", Type::LargestStandardBannerWhichFits, true, 640, 199, 320, 50,
         Type::LargestStandardBannerWhichFits},
        {"nothing fits", Type::LargestStandardBannerWhichFits, true, 301, 81, 150, 40,
         Type::DynamicFillAvailableSpace},
        {"forced leaderboard, no fall-back", Type::ForceLEADERBOARD, false, 300, 80, 728, 90,
         Type::ForceLEADERBOARD},
        {"forced leaderboard that does not fit", Type::ForceLEADERBOARD, true, 300, 80, 150, 40,
         Type::DynamicFillAvailableSpace},
        {"forced full banner", Type::ForceFULL_BANNER, true, 936, 120, 468, 60, Type::ForceFULL_BANNER},
        {"an unknown size", static_cast<Type>(9), true, 600, 500, 300, 250, Type::DynamicFillAvailableSpace},
    };
    for (const Case& c : cases) {
        // GetAdSize writes the type back when it falls back, so type and flag are set again for
        // each case; otherwise one fall-back would carry over into the next.
        square.bannerSizeType = c.type;
        square.fallbackToDynamicIfNoFit = c.fallback;
        int width = 0, height = 0;
        square.GetAdSize(c.width, c.height, width, height);
        EXPECT_EQ(width, c.expectedWidth) << c.name;
        EXPECT_EQ(height, c.expectedHeight) << c.name;
        EXPECT_EQ(square.bannerSizeType, c.typeAfter) << c.name;
    }
    // Once it has fallen back, the area keeps filling the space even where a standard size fits.
    square.bannerSizeType = Type::LargestStandardBannerWhichFits;
    int width = 0, height = 0;
    square.GetAdSize(100, 100, width, height);
    square.GetAdSize(600, 500, width, height);
    // The type is the telling check here: filling 600 x 500 pixels gives 300 x 250 dp, the same
    // numbers as the medium rectangle.
    EXPECT_EQ(square.bannerSizeType, Type::DynamicFillAvailableSpace);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 250);
    EXPECT_EQ(square.PxToDp(3), 2) << "1.5 dp: halves go to the even neighbour";
    EXPECT_EQ(square.DpToPx(3), 6);
}

TEST_F(Banners, TheAdvertSitsInItsAreaByTheAlignment) {
    Boot();
    auto* object = engine::GameObject::Create("Area");
    object->SetActive(false);
    Square& square = *object->AddComponent<Square>();
    // The last two numbers are the area's width 0.4 and height 0.5. An advert of 0.2 by 0.1 leaves
    // 0.2 free across and 0.4 down. Left and top take none of the free space, the centre takes
    // half and right and bottom take all of it. The area's own position, 0.1 and 0.2, does not
    // enter, because the offsets count from its corner.
    square.originalScaledAnchors = {0.1f, 0.2f, 0.4f, 0.5f};
    struct Case {
        Pivot pivot;
        float top, left;
    } cases[] = {{Pivot::TopLeft, 0, 0},       {Pivot::Top, 0, 0.1f},       {Pivot::TopRight, 0, 0.2f},
                 {Pivot::Left, 0.2f, 0},       {Pivot::Center, 0.2f, 0.1f}, {Pivot::Right, 0.2f, 0.2f},
                 {Pivot::BottomLeft, 0.4f, 0}, {Pivot::Bottom, 0.4f, 0.1f}, {Pivot::BottomRight, 0.4f, 0.2f}};
    for (const Case& c : cases) {
        square.adAlignment = c.pivot;
        // The start values of -1 match no expected offset, so an alignment that leaves an output
        // unset fails even where 0 is expected.
        float top = -1, left = -1;
        square.GetPivotOffsets(0.2f, 0.1f, top, left);
        EXPECT_NEAR(top, c.top, 1e-6f) << static_cast<int>(c.pivot);
        EXPECT_NEAR(left, c.left, 1e-6f) << static_cast<int>(c.pivot);
    }
}

// ---- the medium-rectangle frame -----------------------------------------------------------------

TEST_F(Banners, TheMediumRectangleFrameTakesThreeHundredByTwoFiftyDpThenShowsTheActiveBanner) {
    // At density 320 one dp is 2 pixels, so the frame's 300 x 250 dp become 600 x 500.
    engine::Screen::SetDpi(320);
    BootToGarage();
    Run(0.5f);
    // The garage has asked for its own banner by now. Hiding it clears the wanted flag, so that a
    // later true can come only from the frame.
    Manager().HideBannerAd(false);
    engine::Transform& screen = ScreenRoot(Screen::BikeSelect).transform();
    auto* object = engine::GameObject::Create("Frame", &screen);
    object->SetActive(false);
    auto* widget = object->AddComponent<engine::Widget>();
    widget->SetPivot(Pivot::TopLeft);
    // The left edge is 40 units in from the screen's left side and the top edge 120 units below
    // its top. With the pivot at the top left, the frame grows right and down from there when it
    // takes its size.
    widget->leftAnchor.Set(&screen, 0, 40);
    widget->topAnchor.Set(&screen, 1, -120);
    auto* frame = object->AddComponent<DisplayGoogleBannerSelfPos>();
    // The widget is handed over before activation, because the frame resizes it as soon as it
    // becomes active.
    frame->SelfWidget = widget;
    object->SetActive(true);
    EXPECT_EQ(widget->width(), 600);
    EXPECT_EQ(widget->height(), 500);
    EXPECT_FALSE(Manager().bannerWantedVisible[0]) << "not before the frame is laid out";
    Run(0.1f);
    // The wanted flag records the request and the visible flag its result; both are checked, since
    // a banner can be wanted while it is still loading.
    EXPECT_TRUE(Manager().bannerWantedVisible[0]);
    EXPECT_TRUE(Manager().bannerIsVisible[0]);
}

// ---- the full-screen test advert ----------------------------------------------------------------

std::string CountdownText() {
    // The countdown has no name to look up, so it is found by its wording among the overlay's
    // labels. With no advert on screen nothing matches and the result is empty.
    std::vector<engine::Label*> labels;
    engine::Overlay::Get().gameObject().GetComponentsInChildren(labels);
    for (const engine::Label* label : labels) {
        const std::string& text = label->text();
        if (text.starts_with("Advert ends") || text.starts_with("Reward in") || text == "Advert finished")
            return text;
    }
    return "";
}

TEST_F(Banners, AFullScreenTestAdvertCountsDownBesideItsCloseButton) {
    // The length is set before the boot, so the advert loaded at start-up already lasts 3 seconds.
    engine::Settings::Override("ads.advert_seconds", "3");
    BootToGarage();
    ASSERT_TRUE(RunUntil([] { return AdMob_Manager::instance->intIsReady[0]; }, 3));
    Manager().ShowInterstitialAd(false, 0);
    ASSERT_TRUE(RunUntil([] { return LocalAdNetwork::Get().showingAd() != 0; }, 1));
    EXPECT_EQ(CountdownText(), "Advert ends in 3 s");
    // After 1.1 seconds 1.9 are left, and the text rounds up to 2. Stopping at exactly 1 second
    // would sit on the edge between 3 and 2.
    Run(1.1f);
    EXPECT_EQ(CountdownText(), "Advert ends in 2 s");
    // 3.1 seconds have passed in all, just beyond the advert's length.
    Run(2);
    EXPECT_EQ(CountdownText(), "Advert finished");
    Network().PressClose();
    Frame();
    EXPECT_EQ(CountdownText(), "") << "gone with the advert";
}

}  // namespace
