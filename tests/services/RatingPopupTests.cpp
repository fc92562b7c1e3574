// The rating prompt: its two questions and answers, the stars and labels, submitting low and high
// ratings, the in-app review and its failures, and the store links per store.
#include <filesystem>
#include <fstream>

#include "ServicesFixture.h"
#include "core/CashManager.h"
#include "platform/sdk/LocalReviewService.h"
#include "platform/widgets/Sprite.h"
#include "services/CrossPlatformManager.h"
#include "services/RatingPopupManager.h"

namespace services_test {
namespace {

// A review service whose answers the test gives: a request answers a handle, an error or nothing;
// a launch is kept until the test answers it.
class ScriptedReview : public engine::ReviewService {
public:
    // Handle and Error answer inside the request call. Silent matches neither branch below, so the
    // callback is dropped uncalled, like a service that never comes back. A test has to choose the
    // mode before the request goes out.
    enum class Mode { Handle, Error, Silent } request = Mode::Handle;
    std::function<void(ErrorCode)> launch;
    int launches = 0;

    void RequestReviewFlow(std::function<void(ErrorCode, std::optional<Handle>)> answer) override {
        if (request == Mode::Handle) answer(ErrorCode::NoError, Handle{7});
        if (request == Mode::Error) answer(ErrorCode::PlayStoreNotFound, std::nullopt);
    }
    void LaunchReviewFlow(Handle, std::function<void(ErrorCode)> answer) override {
        ++launches;
        // Kept rather than called, so the test decides when the review ends and with which code. A
        // second launch would replace the first one's callback.
        launch = std::move(answer);
    }
};

class RatingTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        engine::ReviewService::Install(&review);
    }
    void TearDown() override {
        // The installed pointer refers to a member of this fixture, so it is taken out before the
        // fixture goes away.
        engine::ReviewService::Install(nullptr);
        ServicesTest::TearDown();
    }
    ScriptedReview review;

    // Builds the services and a fresh rating object for one store. The reference it returns
    // belongs to the current runtime, so it must not be used once runtime_ is replaced; tests that
    // loop call this again for each pass.
    RatingPopupManager& Start(int store = 0, const std::string& udpStore = {}) {
        // The store file is written before the CrossPlatformManager is created. An empty name
        // writes nothing, but it does not remove a file left by an earlier call.
        if (!udpStore.empty()) {
            std::filesystem::create_directories(dir_ / "udp");
            std::ofstream(CrossPlatformManager::StoreInformationPath())
                << R"({"udpStore":")" + udpStore + R"("})";
        }
        StartCore();
        StartFirebase();
        // Lives until this method returns, so the store, the links, the stars, the label and the
        // button are all filled in while the batch is open.
        engine::Runtime::AwakeBatch batch;
        engine::GameObject* object = engine::GameObject::Create("rating");
        object->AddComponent<CrossPlatformManager>()->targetAndroidStore = store;
        rating = object->AddComponent<RatingPopupManager>();
        rating->googlePlayDevUrl = "https://play.example/dev";
        rating->samsungDevUrl = "samsungapps://SellerDetail/maker";
        rating->uptodownDevUrl = "https://maker.uptodown.example";
        rating->uptodownAppUrl = "https://game.uptodown.example";
        for (auto& star : rating->innerFilledStarSprites)
            star = engine::GameObject::Create("star")->AddComponent<engine::Sprite>();
        rating->ratingLabel = engine::GameObject::Create("label")->AddComponent<engine::Label>();
        rating->submitRatingButton = engine::GameObject::Create("submit");
        return *rating;
    }
    // Gives Firebase the frames it needs to become ready. Events logged earlier would wait in the
    // queue, and RatingEvents would not show them.
    void Ready() { Frames(3); }
    // An event reads as its name, a space and its parameter. The name "rating_popup" has 12
    // characters, so cutting 13 also takes the space: "rating_popup is_fun=yes" becomes
    // "is_fun=yes".
    std::vector<std::string> RatingEvents() const {
        std::vector<std::string> events;
        for (const auto& e : analytics.Events())
            if (e.starts_with("rating_popup")) events.push_back(e.substr(13));
        return events;
    }
    RatingPopupManager* rating = nullptr;
};

TEST_F(RatingTest, YesPaysAndSavesTheRewardThenOpensTheScreenInFirstTimeMode) {
    for (bool repeat : {false, true}) {
        RatingPopupManager& manager = Start();
        Ready();
        // The reward is measured from the balance at the start of each pass, since cash saved by
        // the first pass may still be there in the second.
        const int before = save->PlayerAnalytics.PlayerCash;
        manager.ShowRatePrompt(repeat);
        EXPECT_TRUE(manager.hasRatePromptTriggeredThisSession);
        EXPECT_EQ(PopupTitle(), repeat ? "YOU SEEM TO BE HAVING FUN!" : "ENJOYING THE GAME?");
        EXPECT_NE(PopupBody().find("HAVE YOU ENJOYED PLAYING Drivora SO FAR?"), std::string::npos);
        EXPECT_EQ(popup->YesLabel->text(), "Yes!");
        EXPECT_EQ(popup->NoLabel->text(), "No..");
        // This first Yes answers the question, pays 5000 and opens a second prompt on the same
        // popup. The second Yes, further down, leads to the rating screen.
        popup->OnYesClick();
        EXPECT_EQ(PopupTitle(), "WE'RE GLAD YOU'RE HAVING FUN!");
        EXPECT_EQ(save->PlayerAnalytics.PlayerCash, before + 5000);
        // Saved at once: a fresh read of the store has the reward and the prompt flag.
        const AnalyticsStore stored = save->DecryptString(
            engine::PreferenceStore::Get().GetString("SavedData_Analytics"), AnalyticsStore{});
        EXPECT_EQ(stored.PlayerCash, before + 5000);
        EXPECT_TRUE(repeat ? stored.hasHadRepeatedRatePopup : stored.hasHadRatePopup);
        popup->OnYesClick();  // "Take Reward"
        EXPECT_TRUE(manager.isVisible);
        // Holds for the repeated prompt too: a screen reached through either prompt runs in
        // first-time mode, and only ShowRateScreenRepeat gives the repeat_ prefix seen in later
        // events.
        EXPECT_FALSE(manager.activeRatingIsRepeat);
        EXPECT_EQ(RatingEvents().front(), repeat ? "is_fun=repeated_yes" : "is_fun=yes");
        runtime_ = std::make_unique<engine::Runtime>();
        FirebaseManager::ResetForTests();
        // The recorded calls outlive the runtime. Left in place, the first pass's is_fun=yes would
        // still be at the front when the second pass looks for repeated_yes.
        analytics.calls.clear();
    }
}

TEST_F(RatingTest, NoOnlyReports) {
    RatingPopupManager& manager = Start();
    Ready();
    manager.ShowRatePromptRepeated();
    popup->OnNoClick();
    EXPECT_EQ(PopupTitle(), "<none>");
    EXPECT_FALSE(manager.isVisible);
    // The full list is compared, so a No logs one event and nothing about stars or links. The same
    // answer is also stored as a user property, checked next.
    EXPECT_EQ(RatingEvents(), std::vector<std::string>{"is_fun=repeated_no"});
    EXPECT_NE(std::find(analytics.calls.begin(), analytics.calls.end(), "property having_fun=repeated_no"),
              analytics.calls.end());
}

TEST_F(RatingTest, StarsSetTheLabelTheAlphasAndTheSubmitButton) {
    RatingPopupManager& manager = Start();
    // Called without Ready(), since the label, the stars and the button have to work before
    // Firebase is ready.
    manager.ShowRateScreen();
    EXPECT_FALSE(manager.submitRatingButton->activeSelf());
    EXPECT_EQ(manager.ratingLabel->text(), "[FFFFFF]TAP A STAR TO SELECT YOUR RATING![-]");
    const char* labels[] = {"[FF0000]TERRIBLE, I HATED IT![-]", "[FF6600]BAD.. NOT FUN AT ALL![-]",
                            "[FFAA00]MEH.. NOT GOOD.[-]", "[AAFF00]HMM.. THIS GAME IS OK![-]",
                            "[00FF00]THIS GAME IS GOOD![-]"};
    // The order jumps up and down so that stars must be dimmed as well as lit: going from 5 to 1
    // dims four, and 3 then lights two again. For 2 stars, sprites 0 and 1 have alpha 1 and the
    // other three 0.65.
    for (int stars : {4, 2, 5, 1, 3}) {
        manager.SetStarLevel(stars);
        EXPECT_EQ(manager.ratingLabel->text(), labels[stars - 1]);
        EXPECT_TRUE(manager.submitRatingButton->activeSelf());
        for (int i = 0; i < 5; ++i)
            EXPECT_FLOAT_EQ(manager.innerFilledStarSprites[i]->color().a, i < stars ? 1.0f : 0.65f)
                << stars << i;
    }
}

TEST_F(RatingTest, ThreeStarsThankFourInRepeatModeGoToTheReviewWhichThanksAfterwards) {
    RatingPopupManager& manager = Start();
    Ready();
    manager.ShowRateScreen();
    Frames(1);  // the review handle arrives
    EXPECT_TRUE(manager.isAndroidReviewPromptReadyToShow);
    // Three stars is below the mark for a high rating: the player is thanked, the flag stays unset
    // and no store page opens, even though a review handle is ready. Four stars, in the second
    // round, crosses it.
    manager.SetStarLevel(3);
    manager.SubmitRating();
    EXPECT_EQ(PopupTitle(), "THANKS FOR YOUR FEEDBACK!");
    EXPECT_FALSE(save->PlayerAnalytics.hasSubmittedHighRating);
    popup->OnYesClick();
    EXPECT_FALSE(manager.isVisible);
    EXPECT_TRUE(opened.empty());

    manager.ShowRateScreenRepeat();
    Frames(1);
    manager.SetStarLevel(4);
    manager.SubmitRating();
    EXPECT_TRUE(save->PlayerAnalytics.hasSubmittedHighRating);
    EXPECT_FALSE(manager.isVisible);
    EXPECT_EQ(clickLock->activeClickLockCount(), 1);  // "Hold on!" while the review shows
    ASSERT_EQ(review.launches, 1);
    // Ends the review from outside a frame; the thanks popup and the released lock are checked one
    // frame later.
    review.launch(engine::ReviewService::ErrorCode::NoError);
    Frames(1);
    EXPECT_EQ(PopupTitle(), "THANKS FOR YOUR Drivora FEEDBACK!");
    EXPECT_EQ(popup->NoLabel->text(), "OPEN PLAY STORE");
    EXPECT_EQ(clickLock->activeClickLockCount(), 0);
    // The handle is given up once its review is over, so it is not there to be launched a second
    // time.
    EXPECT_FALSE(manager.androidReviewInfo);
    EXPECT_EQ(RatingEvents(),
              (std::vector<std::string>{"rating_submit=3_stars", "rating_submit=repeat_4_stars",
                                        "open_gplay_rate=repeat_4_stars_accept"}));
    // On this popup the No button carries the second choice, so pressing it opens the store page
    // instead of declining.
    popup->OnNoClick();
    EXPECT_EQ(opened,
              std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.vantic.drivora"});
}

TEST_F(RatingTest, AFailedReviewRequestWaitsForTheFlowThenOpensTheStoreLink) {
    // Set before the screen is shown, because showing it is what sends the review request.
    review.request = ScriptedReview::Mode::Error;
    RatingPopupManager& manager = Start();
    Ready();
    manager.ShowRateScreen();
    Frames(1);
    EXPECT_TRUE(log.Saw("PlayStoreNotFound"));
    EXPECT_TRUE(opened.empty()) << "the player is still choosing stars";
    manager.SetStarLevel(5);
    // The failure was only remembered until now. Submitting opens the link within the call, so no
    // frame has to pass, and neither a lock nor a launch is left behind.
    manager.SubmitRating();
    EXPECT_EQ(opened,
              std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.vantic.drivora"});
    EXPECT_EQ(clickLock->activeClickLockCount(), 0);
    EXPECT_EQ(review.launches, 0);
}

TEST_F(RatingTest, ASilentReviewServiceLeavesTheSkippableLockAndALaunchErrorOpensTheLink) {
    review.request = ScriptedReview::Mode::Silent;
    RatingPopupManager& manager = Start();
    Ready();
    manager.ShowRateScreen();
    Frames(1);
    manager.SetStarLevel(5);
    manager.SubmitRating();
    // With neither a handle nor an error there is nothing to act on yet, so the submit waits under
    // the click lock. The test then hides the lock by hand, as a player who skips the wait would.
    EXPECT_TRUE(manager.isWaitingToShowAndroidRatePrompt);
    EXPECT_EQ(clickLock->activeClickLockCount(), 1);
    clickLock->HideClickLock();

    review.request = ScriptedReview::Mode::Handle;
    manager.ShowRateScreen();
    Frames(1);
    // Starts the launch directly, without stars or a submit, so what follows comes from the launch
    // error alone.
    manager.StartReviewFlow();
    ASSERT_EQ(review.launches, 1);
    review.launch(engine::ReviewService::ErrorCode::ErrorLaunchingFlow);
    // A failed launch falls back to the store link and releases the lock, so the player is neither
    // stuck nor left without a way to rate.
    Frames(1);
    EXPECT_TRUE(log.Saw("ErrorLaunchingFlow"));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(clickLock->activeClickLockCount(), 0);
}

TEST_F(RatingTest, StoreLinksPerStore) {
    // Targets 0 and 1 need no store name; for target 2 the name in the store file decides both
    // links. An empty link means there is nothing to open, and the later tests show that the
    // player then gets a hint to search the store.
    const struct {
        int target;
        std::string udpStore;
        std::string rate, moreGames;
    } cases[] = {
        {0, "", "https://play.google.com/store/apps/details?id=com.vantic.drivora",
         "https://play.example/dev"},
        {1, "", "amzn://apps/android?p=com.vantic.drivora",
         "amzn://apps/android?p=com.vantic.drivora&showAll=1"},
        {2, "SAMSUNGGALAXYSTORE", "samsungapps://AppRating/com.vantic.drivora",
         "samsungapps://SellerDetail/maker"},
        {2, "UPTODOWN", "https://game.uptodown.example", "https://maker.uptodown.example"},
        {2, "HUAWEI", "", ""},
    };
    for (const auto& c : cases) {
        // The file does not exist yet in the first case; remove then just returns false, so no
        // check is needed.
        std::filesystem::remove(CrossPlatformManager::StoreInformationPath());
        RatingPopupManager& manager = Start(c.target, c.udpStore);
        EXPECT_EQ(manager.GetRateURL(), c.rate) << c.udpStore;
        EXPECT_EQ(manager.GetMoreGamesURL(), c.moreGames) << c.udpStore;
        runtime_ = std::make_unique<engine::Runtime>();
        FirebaseManager::ResetForTests();
    }
}

TEST_F(RatingTest, OffGooglePlayAHighRatingGoesStraightToTheLinkOrTheSearchHint) {
    RatingPopupManager& amazon = Start(1);
    Ready();
    amazon.ShowRateScreen();
    amazon.SetStarLevel(5);
    amazon.SubmitRating();
    EXPECT_EQ(opened, std::vector<std::string>{"amzn://apps/android?p=com.vantic.drivora"});
    EXPECT_EQ(clickLock->activeClickLockCount(), 0);
    // The scripted service would have given a handle, but only target 0 uses the in-app review;
    // target 1 opens its own link during the submit.
    EXPECT_EQ(review.launches, 0);

    runtime_ = std::make_unique<engine::Runtime>();
    FirebaseManager::ResetForTests();
    // This list belongs to the fixture, not to the runtime, so the link opened in the first half
    // has to be cleared for the emptiness check below.
    opened.clear();
    RatingPopupManager& huawei = Start(2, "HUAWEI");
    Ready();
    huawei.ShowRateScreen();
    huawei.SetStarLevel(4);
    // Four stars counts as a high rating here as well, but this store's rate link is empty, so a
    // popup naming the store to search takes its place.
    huawei.SubmitRating();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(PopupTitle(), "RATE OUR GAME!");
    EXPECT_EQ(
        PopupBody(),
        "SEARCH Drivora ON THE Huawei AppGallery Store TO LEAVE A RATING!\nYOUR RATINGS HELP US OUT A LOT!");
}

TEST_F(RatingTest, MoreGamesWithoutALinkRunsItsFollowUpOnlyOnTheConfirm) {
    RatingPopupManager& manager = Start(2, "TPAY");
    Ready();
    bool quit = false;
    // The follow-up is held until the popup is confirmed. Run at once, it could end the game
    // before the player has read the hint.
    manager.OpenMoreGamesLink([&] { quit = true; });
    EXPECT_EQ(PopupTitle(), "TRY MORE OF OUR GAMES!");
    EXPECT_EQ(PopupBody(), "SEARCH Vantic ON THE TPay Mobile Store TO FIND MORE OF OUR GAMES!");
    EXPECT_FALSE(quit);
    popup->OnYesClick();
    EXPECT_TRUE(quit);
}

}  // namespace
}  // namespace services_test
