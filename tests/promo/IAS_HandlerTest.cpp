// Advert views against the dev server: what a view shows, one impression per advert and session, the
// animation clock, and taps that ping a click and open the link once the pings are out.
#include "promo/IAS_Handler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "net/DevServerFixture.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/widgets/Sprite.h"
#include "promo/IASAdvertQueries.h"
#include "promo/IASFrameLoader.h"
#include "promo/IASLinkOpener.h"
#include "promo/IAS_Manager.h"

namespace {

using devserver::HostRole;
using Kind = devserver::PingLog::Kind;
using IASAdSize = IAS_Manager::IASAdSize;

std::shared_ptr<engine::Texture2D> StillImage() {
    return std::make_shared<engine::Texture2D>(4, 4, engine::Texture2D::Format::RGBA32, false);
}

// Builds an active advert whose package name, link and default file name carry its letter, so
// Advert('a', 101) gets the file 1a.png and can be told from b. It has no picture until LoadImage
// gives it one.
AdData Advert(char letter, int id, std::string fileName = "") {
    AdData ad;
    ad.slotChar = static_cast<char16_t>(letter);
    ad.adUniqueId = id;
    ad.isActive = true;
    ad.packageName = std::string("com.vantic.game") + letter;
    ad.adUrl = std::string("https://play.example/store/apps/details?id=com.vantic.game") + letter;
    ad.fileName = fileName.empty() ? std::string("1") + letter + ".png" : fileName;
    return ad;
}

// Puts a real manager, frame loader and link opener on one object and writes the slot data by
// hand, so no catalogue has to be downloaded. The dev server of the base fixture counts the pings,
// and the opened list records links in place of a browser.
class AdvertViewTest : public DevServerFixture {
protected:
    void SetUp() override {
        DevServerFixture::SetUp();
        gameDir = dataDir_ + "-game";
        std::filesystem::create_directories(gameDir);
        engine::Application::SetPersistentDataPath(gameDir);
        engine::Application::SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        engine::Runtime::AwakeBatch batch;
        engine::GameObject* object = engine::GameObject::Create("IAS_Manager");
        manager = object->AddComponent<IAS_Manager>();
        frames = object->AddComponent<IASFrameLoader>();
        links = object->AddComponent<IASLinkOpener>();
        manager->storeSupportsIAS = true;
        manager->activeSlotId = 1;
        AdSlotData square;
        square.slotInt = 1;
        square.lastSlotId = -1;  // the main position shows "a"
        square.advert = {Advert('a', 101), Advert('b', 102)};
        manager->advertData.slotInts = {square, AdSlotData{2, {}, 0, 0}};
    }
    void TearDown() override {
        engine::Application::ResetForTests();
        std::filesystem::remove_all(gameDir);
        DevServerFixture::TearDown();
    }

    // Marks the advert of letter `letter` loaded, as the image download does, and announces it.
    void LoadImage(char letter) {
        // The letter gives the index: 'b' minus 'a' is 1. This holds as long as SetUp lists the
        // adverts of slot 1 in letter order from a.
        AdData& ad = manager->advertData.slotInts[0].advert[static_cast<size_t>(letter - 'a')];
        // The id is the index the new texture is about to take, so the size has to be read before
        // push_back. With one texture stored, the next id is 1.
        ad.adTextureId = static_cast<int>(manager->advertTextures.size());
        ad.isTextureReady = true;
        manager->advertTextures.push_back({StillImage()});
        // The announcement comes last because views fill in during this call: the first test finds
        // its texture assigned without running a frame in between.
        IAS_Manager::OnIASImageDownloaded.Invoke(IASAdSize::Square);
    }

    IAS_Handler* NewView(int offset = 0) {
        // The batch closes when the function returns, by which time the offset, the frame loader,
        // the link opener and the decorations have been set on the view.
        engine::Runtime::AwakeBatch batch;
        engine::GameObject* object = engine::GameObject::Create("Advert");
        object->AddComponent<engine::TextureWidget>();
        engine::GameObject* frameObject = engine::GameObject::Create("Frame");
        frameObject->transform().SetParent(&object->transform());
        auto* frame = frameObject->AddComponent<engine::Sprite>();
        auto* view = object->AddComponent<IAS_Handler>();
        view->adOffset = offset;
        view->frameLoader = frames;
        view->linkOpener = links;
        view->shownWithAdvert = {frame};
        return view;
    }

    // Whether the view's decorations are on screen.
    static bool Shown(const IAS_Handler& view) { return view.shownWithAdvert[0]->alpha() > 0.5f; }
    int Pings(Kind kind, int adId) { return server_->pings().CountOf(HostRole::Primary, kind, 1, adId); }
    // Waits until no ping is in flight, so that counts read afterwards are final. On a timeout the
    // ASSERT leaves just this helper; the calling test goes on with a recorded failure.
    void Settle() {
        ASSERT_TRUE(PumpUntil([&] { return manager->activePings == 0; }));
    }

    IAS_Manager* manager = nullptr;
    IASFrameLoader* frames = nullptr;
    std::string gameDir;
    IASLinkOpener* links = nullptr;
    std::vector<std::string> opened;
};

TEST_F(AdvertViewTest, AViewFillsInWhenItsSlotIsReadyAndReportsOneImpressionPerAdvert) {
    IAS_Handler* pause = NewView();
    EXPECT_FALSE(pause->isTextureAssigned);
    EXPECT_FALSE(Shown(*pause));  // nothing on screen without an advert

    LoadImage('a');
    EXPECT_TRUE(pause->isTextureAssigned);
    EXPECT_TRUE(pause->selfTexture->mainTexture());
    EXPECT_TRUE(Shown(*pause));
    EXPECT_EQ(pause->activeId, 101);
    EXPECT_EQ(pause->activeUrl, manager->advertData.slotInts[0].advert[0].adUrl);

    // The same advert on a second screen, and the first shown again: still one impression.
    IAS_Handler* loading = NewView();
    pause->gameObject().SetActive(false);
    pause->gameObject().SetActive(true);
    EXPECT_TRUE(loading->isTextureAssigned);
    Settle();
    EXPECT_EQ(Pings(Kind::Impression, 101), 1);

    // A slot told to change drops its advert and takes the slot's current one.
    LoadImage('b');
    // Moves the slot on from a at index 0 to b at index 1. The image of b was loaded just before,
    // so the view can switch within the call. Two views now stand at offset 0, yet advert 102 must
    // still give one impression.
    IAS_Manager::RefreshBanners(IASAdSize::Square, true);
    EXPECT_EQ(pause->activeId, 102);
    Settle();
    EXPECT_EQ(Pings(Kind::Impression, 102), 1);

    IAS_Manager::OnIASForceReset.Invoke();
    EXPECT_FALSE(pause->selfTexture->mainTexture());
    EXPECT_FALSE(Shown(*pause));
}

TEST_F(AdvertViewTest, ViewsStayEmptyWithoutACatalogueForTheStore) {
    manager->storeSupportsIAS = false;
    IAS_Handler* view = NewView();
    LoadImage('a');
    EXPECT_FALSE(view->isTextureAssigned);
    EXPECT_FALSE(view->selfTexture->mainTexture());
    view->OnClick();
    // A link is opened in a later frame than its tap, so a check straight after OnClick would pass
    // whatever the view did. These frames give an unwanted link time to show up.
    for (int i = 0; i < 3; ++i) runtime_.Frame(0.016f);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(manager->activePings, 0);
}

TEST_F(AdvertViewTest, AnAnimatedAdvertShowsEachFrameForItsOwnTime) {
    AdData& ad = manager->advertData.slotInts[0].advert[0];
    ad.hasAnimatedImage = true;
    ad.fileName = "1a_animated.png";
    std::filesystem::copy_file("tests/codec/fixtures/apng/a/anim.png", gameDir + "/IAS_1a_animated.png");
    IAS_Handler* view = NewView();
    LoadImage('a');
    ASSERT_TRUE(PumpUntil([&] { return view->isActiveTextureAnimated; }));
    const auto& list = frames->GetAnimation(view->activeAdTextureId)->animatedTextureFrames;
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(view->selfTexture->mainTexture(), list[0].texture);

    // Frames of 0.1 s, stepped in 0.06 s: frame 0 again at once, then one frame every second step.
    std::vector<size_t> shown;
    // The first step shows frame 0 and restarts its time. One step later 0.06 s have passed, which
    // is too little; after two it is 0.12 s, and frame 1 comes. The 0.02 s left over is not
    // carried on: if it were, the eighth step, 0.42 s after the first, would already show frame 4
    // instead of 3.
    for (int step = 0; step < 8; ++step) {
        runtime_.Frame(0.06f);
        // Finds the frame on screen by its texture object, not its pixels. A step that showed the
        // still image would add no entry, and the list would come out shorter than eight.
        for (size_t k = 0; k < list.size(); ++k)
            if (view->selfTexture->mainTexture() == list[k].texture) shown.push_back(k);
    }
    EXPECT_EQ(shown, (std::vector<size_t>{0, 0, 1, 1, 2, 2, 3, 3}));
}

TEST_F(AdvertViewTest, AStoredFileNameOfAnotherShapeNamesNoFileForTheFrameLoader) {
    // The catalogue on disk may have been edited: the name a view hands the frame loader is checked
    // again, so a stored name never walks out of the data directory.
    const std::pair<const char*, const char*> cases[] = {
        {"1a_animated.png", "IAS_1a_animated.png"},
        {"1a.png", "IAS_1a.png"},
        {"1a/../../../etc/passwd", ""},
        {"../1a_animated.png", ""},
        {"1a_animated.png/../../x.png", ""},
    };
    for (const auto& [stored, expected] : cases) {
        // Writes the stored field directly, past the merge that normally builds file names. The
        // query then reads it through position 0, which is advert a because lastSlotId is -1.
        manager->advertData.slotInts[0].advert[0].fileName = stored;
        EXPECT_EQ(IASAdvertQueries::GetAdFilename(IASAdSize::Square, 0), expected) << stored;
    }
}

TEST_F(AdvertViewTest, AnAnimationWithoutFramesKeepsTheStillImage) {
    AdData& ad = manager->advertData.slotInts[0].advert[0];
    ad.hasAnimatedImage = true;
    std::filesystem::copy_file("tests/codec/fixtures/apng/a/frame1.png", gameDir + "/IAS_1a.png");
    IAS_Handler* view = NewView();
    LoadImage('a');
    const auto still = view->selfTexture->mainTexture();
    bool answered = false;
    // An answer with no frames changes nothing on the view, so the loader's own event is what the
    // test can wait for. The listener captures a local by reference and has to be removed before
    // the test returns.
    const int listener = IASFrameLoader::OnAnimatedTexturesReady.Add([&](int) { answered = true; });
    ASSERT_TRUE(PumpUntil([&] { return answered; }));
    IASFrameLoader::OnAnimatedTexturesReady.Remove(listener);
    for (int i = 0; i < 5; ++i) runtime_.Frame(0.1f);
    EXPECT_FALSE(view->isActiveTextureAnimated);
    EXPECT_EQ(view->selfTexture->mainTexture(), still);
}

TEST_F(AdvertViewTest, ATapPingsOneClickAndOpensTheLinkOnceThePingsAreOut) {
    IAS_Handler* view = NewView();
    LoadImage('a');
    // The impression ping has to be out of the way first, so that the click is the one ping the
    // link waits for.
    Settle();
    const std::string link = view->activeUrl;

    view->OnClick();
    EXPECT_TRUE(opened.empty());  // not in the frame of the tap
    ASSERT_TRUE(PumpUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(manager->activePings, 0);  // the click ping went first
    EXPECT_EQ(Pings(Kind::Click, 101), 1);

    // A second tap (by controller this time) opens the link again without a second click.
    view->OnControllerSelect();
    ASSERT_TRUE(PumpUntil([&] { return opened.size() == 2; }));
    EXPECT_EQ(opened, (std::vector<std::string>{link, link}));
    Settle();
    EXPECT_EQ(Pings(Kind::Click, 101), 1);
}

TEST_F(AdvertViewTest, AStuckPingHoldsTheLinkForTwoSecondsAtMost) {
    IAS_Handler* view = NewView();
    LoadImage('a');
    Settle();
    devserver::Fault hang;
    hang.kind = devserver::FaultKind::Hang;
    // The fault covers the click path of advert 101 alone and is set after the impression has
    // settled, so exactly one ping stays in flight.
    server_->SetFault("/click/1/101", hang);
    view->OnClick();
    float waited = 0;
    while (opened.empty() && waited < 5) {
        runtime_.Frame(0.1f);
        waited += 0.1f;
    }
    EXPECT_EQ(manager->activePings, 1);
    // With steps of 0.1 s the range from 2.04 to 2.26 accepts 2.1 and 2.2 but neither 2.0 nor 2.3.
    // The count of 1 above shows that the link went out on the time limit, not because the ping
    // had ended.
    EXPECT_NEAR(waited, 2.15f, 0.11f);  // one frame, then two seconds of pings in flight
}

TEST_F(AdvertViewTest, OnlyHttpsAndStoreLinksAreOpened) {
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://play.example/store/apps/details?id=a", true},
        {"market://details?id=com.vantic.a", true},
        {"amzn://apps/android?p=com.vantic.a", true},
        {"samsungapps://ProductDetail/com.vantic.a", true},
        {"javascript://alert(1)", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"intent://scan/#Intent;end", false},
        {"https://", false},
        {"", false},
    };
    // A plain-http link goes over https.
    links->OpenURL("http://play.example/a");
    runtime_.Frame(0.016f);
    runtime_.Frame(0.016f);
    EXPECT_EQ(opened, std::vector<std::string>{"https://play.example/a"});
    // Runs each link through the check and through the opener, so the two can't drift apart. A
    // scheme alone is not enough: https with nothing behind it is refused. The list is cleared per
    // case because it would otherwise still hold the link before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(IASLinkOpener::IsAllowedLink(c.url), c.opens);
        opened.clear();
        links->OpenURL(c.url);
        runtime_.Frame(0.016f);
        runtime_.Frame(0.016f);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
    }
}

}  // namespace
