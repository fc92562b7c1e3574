// The catalogue download and the advert images against the dev server: merge and ready notification,
// the server's faults, the disk cache across sessions, stale cache files and the size caps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "net/DevServerFixture.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/storage/PreferenceStore.h"
#include "promo/IASFrameLoader.h"
#include "promo/IAS_Manager.h"
#include "services/CrossPlatformManager.h"

namespace {

namespace fs = std::filesystem;
using Size = IAS_Manager::IASAdSize;
using devserver::Fault;
using devserver::FaultKind;

// The adverts catalogue 1 shows with three extra Square positions and one extra Tall one: every
// active advert that is not the game itself.
const std::vector<std::pair<Size, char>> LoadedPositions = {{Size::Square, 'a'}, {Size::Square, 'b'},
                                                            {Size::Square, 'd'}, {Size::Square, 'e'},
                                                            {Size::Tall, 'a'},   {Size::Tall, 'b'}};

// Plays game sessions in one process: NewSession builds a fresh manager, Download or RunSession
// drives it, and EndSession saves the catalogue and destroys the object. The data directory, the
// preference store and the ready count outlive a session, so tests can alter cached files or
// server faults between two of them. Outcomes are read mostly from the log lines that the capture
// sink collects, since these tell when the images have settled. The tests without the fixture
// check cache file names and frame deletion directly on the disk, with no server or session.
class PromotionDownloadTest : public DevServerFixture {
protected:
    void SetUp() override {
        DevServerFixture::SetUp();
        gameDir = dataDir_ + "/game";
        fs::create_directories(gameDir);
        engine::Application::SetPersistentDataPath(gameDir);
        engine::Application::SetIdentity({"Drivora", "Vantic", "com.vantic.drivora", "1.0"});
        engine::PreferenceStore::Install(engine::PreferenceStore::Open(dataDir_ + "/prefs.sqlite"));
        // The sink holds a raw pointer to this fixture, so TearDown has to clear it before the
        // object goes away. Until then the lines of successive sessions land in the same vector,
        // which NewSession empties.
        engine::Log::SetCaptureSink(
            [](engine::Log::Level, std::string_view line, void* self) {
                static_cast<PromotionDownloadTest*>(self)->lines.emplace_back(line);
            },
            this);
        // The event is static and knows nothing of sessions: one listener counts notifications
        // across all the managers a test creates, which is why a second session expects a count of
        // 2.
        readyListener = IAS_Manager::OnIASDataReady.Add([this] { ++readyCount; });
    }
    void TearDown() override {
        IAS_Manager::OnIASDataReady.Remove(readyListener);
        // Ends a session the test left open while the preference store and the log sink are still
        // installed, because ending it saves the catalogue.
        EndSession();
        engine::Log::SetCaptureSink(nullptr, nullptr);
        engine::PreferenceStore::Install(nullptr);
        engine::Application::ResetForTests();
        DevServerFixture::TearDown();
    }

    // A new session's manager for catalogue 1 (Google Play, the maker's own identifier).
    void NewSession() {
        {
            engine::Runtime::AwakeBatch batch;
            object = engine::GameObject::Create("promotion");
            manager = object->AddComponent<IAS_Manager>();
            frames = object->AddComponent<IASFrameLoader>();
        }
        manager->frameLoader = frames;
        manager->advancedLogging = true;
        manager->tallBackscreenAds = 1;
        manager->ChooseCatalogue("GooglePlay", "");
        // Clearing comes last so that setup messages do not count, and so that ImagesSettled
        // cannot be satisfied by lines of the previous session.
        lines.clear();
    }
    void EndSession() {
        // A null manager marks that no session is open. Tests that end their session themselves
        // can therefore leave the second call to TearDown. Only manager is reset, so object and
        // frames must not be used until the next NewSession.
        if (!manager) return;
        // Passing true writes at once instead of counting down frames, which this manager would
        // not live to finish. The next session loads exactly this text.
        manager->SaveIASData(true);
        runtime_.DestroyImmediate(object);
        manager = nullptr;
    }
    // The load runs while the argument is evaluated, before the download sequence starts. When
    // this returns, advertData already holds the stored catalogue, and the load's result tells the
    // download whether there was one.
    void Download() { manager->StartSequence(manager->DownloadIASData(manager->LoadIASData())); }
    // Matches by substring and counts a line once, so a short prefix also finds longer messages
    // that contain it.
    int Count(std::string_view text) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }
    // Every loaded position has either loaded or failed.
    bool ImagesSettled() const {
        // Successes and failures are added up because a fault test expects a mix: four loaded and
        // two failed make the six positions just as six loaded do. The sum is only meaningful if
        // the lines were cleared before the download.
        return Count("Finished loading ad for") + Count("IAS image download error") >=
               static_cast<int>(LoadedPositions.size());
    }
    void RunSession() {
        Download();
        // A fatal assertion leaves only this helper. The calling test goes on after a timeout, and
        // its own expectations then fail with it.
        ASSERT_TRUE(PumpUntil([&] { return ImagesSettled(); })) << Dump();
    }
    const AdData& Ad(Size size, char letter) const {
        const AdData* ad = manager->GetAdDataByChar(size, letter);
        EXPECT_NE(ad, nullptr) << letter;
        // A missing advert is reported as a failure, and the caller gets a default entry instead
        // of a null dereference. It is static because the function returns a reference.
        static const AdData none;
        return ad ? *ad : none;
    }
    bool OnDisk(const std::string& name) const { return fs::exists(fs::path(gameDir) / name); }
    std::string Dump() const {
        std::string all;
        for (const auto& line : lines) all += line + "\n";
        return all;
    }
    void ImageFault(const std::string& image, FaultKind kind, size_t bytes = 0) {
        Fault fault;
        fault.kind = kind;
        // Zero leaves the fault's own default size in place, so only the kinds that need a
        // particular size have to name one.
        if (bytes) fault.bytes = bytes;
        server_->SetFault("/uploads/adverts/" + image, fault);
    }

    std::string gameDir;
    engine::GameObject* object = nullptr;
    IAS_Manager* manager = nullptr;
    IASFrameLoader* frames = nullptr;
    std::vector<std::string> lines;
    int readyCount = 0;
    int readyListener = 0;
};

// Download is not called here: the store event alone has to start the sequence. Nineteen frames
// must leave the flag false and the twentieth must set it, which pins the delay from both sides.
TEST_F(PromotionDownloadTest, StartsTwentyFramesAfterStoreDetectionAndLoadsEveryPositionsImage) {
    NewSession();
    CrossPlatformManager::OnStoreInitializeFinished.Invoke();
    for (int frame = 0; frame < 19; ++frame) runtime_.Frame(0.016f);
    EXPECT_FALSE(manager->hasStartedIASDataDownloadThisSession);
    runtime_.Frame(0.016f);
    EXPECT_TRUE(manager->hasStartedIASDataDownloadThisSession);
    ASSERT_TRUE(PumpUntil([&] { return ImagesSettled(); })) << Dump();

    EXPECT_EQ(readyCount, 1);
    EXPECT_EQ(Count("IAS image download error"), 0) << Dump();
    for (const auto& [size, letter] : LoadedPositions) {
        const AdData& ad = Ad(size, letter);
        SCOPED_TRACE(ad.fileName);
        EXPECT_TRUE(ad.isTextureReady);
        EXPECT_FALSE(ad.isDownloading);
        // The id is used as an index into advertTextures just below, so a negative one has to stop
        // the test before the cast to size_t turns it into a huge index.
        ASSERT_GE(ad.adTextureId, 0);
        EXPECT_NE(manager->advertTextures[static_cast<size_t>(ad.adTextureId)].staticTexture, nullptr);
    }
    // Power-of-two images and animations are cached; other still images are not, so no file claims
    // to be current for them.
    EXPECT_TRUE(Ad(Size::Square, 'e').isTextureFileCached);
    EXPECT_TRUE(OnDisk("IAS_1e.png"));
    EXPECT_TRUE(OnDisk("IAS_1d_animated.png"));  // 200 x 200, animated
    EXPECT_TRUE(OnDisk("IAS_2a_animated.png"));
    EXPECT_FALSE(Ad(Size::Square, 'b').isTextureFileCached);
    EXPECT_FALSE(OnDisk("IAS_1b.png"));
    EXPECT_FALSE(Ad(Size::Tall, 'b').isTextureFileCached);
    EXPECT_FALSE(Ad(Size::Square, 'c').isTextureReady);  // inactive
    EXPECT_FALSE(Ad(Size::Square, 'f').isTextureReady);  // the game itself
    EXPECT_TRUE(manager->GetAdData(Size::Square, 0)->isTextureReady);
}

// Which images come from disk is shown by breaking all of them on the server: 1a, 1d, 1e and 2a
// can then only load from the cache, while 1b and 2b were never written and give the two expected
// errors.
TEST_F(PromotionDownloadTest, CachedImagesLoadFromDiskNextSessionAndNewerOnesAreFetchedAgain) {
    NewSession();
    RunSession();
    EndSession();

    // Second session with every image failing on the server: only the cached ones load.
    for (const char* image : {"square-1-anim.png", "square-2.png", "square-2-anim.png", "square-3.png",
                              "tall-1-anim.png", "tall-2.png"})
        ImageFault(image, FaultKind::Status);
    NewSession();
    RunSession();
    EXPECT_EQ(readyCount, 2);
    EXPECT_TRUE(Ad(Size::Square, 'a').isTextureReady);
    EXPECT_TRUE(Ad(Size::Square, 'd').isTextureReady);
    EXPECT_TRUE(Ad(Size::Square, 'e').isTextureReady);
    EXPECT_TRUE(Ad(Size::Tall, 'a').isTextureReady);
    EXPECT_FALSE(Ad(Size::Square, 'b').isTextureReady);  // never cached: fetched, and failing
    EXPECT_FALSE(Ad(Size::Tall, 'b').isTextureReady);
    EXPECT_EQ(Count("IAS image download error"), 2);
    EndSession();

    // Third session: the catalogue announces newer images, so the cache is not current any more.
    std::ofstream(fs::path(gameDir) / "IAS_1e.png", std::ios::binary | std::ios::trunc) << "older";
    server_->ClearFaults();
    server_->BumpUpdateTime(1);
    NewSession();
    RunSession();
    EXPECT_EQ(Count("IAS image download error"), 0) << Dump();
    EXPECT_TRUE(Ad(Size::Square, 'e').isTextureReady);
    EXPECT_GT(fs::file_size(fs::path(gameDir) / "IAS_1e.png"), 100u);  // overwritten by the download
}

TEST_F(PromotionDownloadTest, AnImageThatIsNotWrittenLeavesNoStaleFileBehind) {
    // An older session cached 1b and 1e; now 1b's image has sides that are not powers of two and
    // 1e's cannot be written (a directory stands in its place).
    NewSession();
    RunSession();
    // A copy is needed because EndSession destroys the manager. It is edited below and handed to
    // the next one.
    AdJsonFileData stored = manager->advertData;
    EndSession();
    for (AdSlotData& slot : stored.slotInts)
        for (AdData& ad : slot.advert) {
            // Both fields together describe an outdated cache: the entry claims a file, but the
            // stamp of 1 lies before the catalogue's, so the image has to be fetched again.
            ad.isTextureFileCached = true;
            ad.lastUpdated = 1;  // older than the catalogue's stamp
        }
    std::ofstream(fs::path(gameDir) / "IAS_1b.png", std::ios::binary) << "older image";
    fs::remove(fs::path(gameDir) / "IAS_1e.png");
    // The inner directory keeps the obstacle non-empty, so a plain remove cannot clear it and the
    // write has to fail.
    fs::create_directories(fs::path(gameDir) / "IAS_1e.png" / "in-the-way");
    NewSession();
    manager->advertData = stored;
    // RunSession loads from the store first and would replace advertData with what EndSession
    // wrote. Saving the edited copy makes that load return it.
    manager->SaveIASData(true);
    RunSession();
    // A failed or skipped write must not cost the image itself: the texture is ready from the
    // download, only the claim to a cached file is dropped, and for 1b the old file goes too.
    EXPECT_TRUE(Ad(Size::Square, 'b').isTextureReady);
    EXPECT_FALSE(Ad(Size::Square, 'b').isTextureFileCached);
    EXPECT_FALSE(OnDisk("IAS_1b.png"));
    EXPECT_TRUE(Ad(Size::Square, 'e').isTextureReady);
    EXPECT_FALSE(Ad(Size::Square, 'e').isTextureFileCached);
    EXPECT_EQ(Count("IAS failed to create cache file - "), 1) << Dump();
    EXPECT_TRUE(Ad(Size::Square, 'a').isTextureFileCached);
}

TEST_F(PromotionDownloadTest, ACachedFileThatDoesNotDecodeIsDownloadedAgain) {
    NewSession();
    RunSession();
    EndSession();
    // The catalogue still calls this file current, so nothing but the failed decode can reveal the
    // damage and trigger the download.
    std::ofstream(fs::path(gameDir) / "IAS_1e.png", std::ios::binary | std::ios::trunc) << "not a png";
    NewSession();
    RunSession();
    EXPECT_EQ(Count("IAS Failed to load cached ad 1e from cache (Corrupted?) - Ad will be re-downloaded"), 1)
        << Dump();
    EXPECT_TRUE(Ad(Size::Square, 'e').isTextureReady);
    EXPECT_TRUE(Ad(Size::Square, 'e').isTextureFileCached);
    EXPECT_GT(fs::file_size(fs::path(gameDir) / "IAS_1e.png"), 100u);
}

TEST_F(PromotionDownloadTest, CatalogueFaultsKeepTheStoredCatalogueAndRaiseNoReadyNotification) {
    // The first session runs without faults to put a good catalogue into the store, which the
    // cases below must find unchanged.
    NewSession();
    RunSession();
    EndSession();
    struct Case {
        FaultKind kind;
        size_t bytes;
        const char* line;
    };
    for (const Case& c : std::vector<Case>{
             {FaultKind::Status, 0, "JSON download error! HTTP/1.1 500"},
             {FaultKind::ErrorText, 0, "JSON download error! Serverside system error!"},
             {FaultKind::Empty, 0, "JSON download error! Empty JSON!"},
             {FaultKind::NoSlots, 0, "Temp advert data has no slots!"},
             {FaultKind::Garbage, 0, "JSON data invalid!"},
             {FaultKind::Truncated, 0, "JSON download error! "},
             {FaultKind::Reset, 0, "JSON download error! "},
             {FaultKind::Oversized, 2u << 20, "JSON download error! "},  // over the 1 MB cap
         }) {
        SCOPED_TRACE(Fault::KindName(c.kind));
        Fault fault;
        fault.kind = c.kind;
        if (c.bytes) fault.bytes = c.bytes;
        server_->SetFault("/ad/1.json", fault);
        // Taken anew for each case, so the comparison asks whether this session added a
        // notification, whatever earlier ones counted.
        const int ready = readyCount;
        NewSession();
        Download();
        // Encoded right after Download returns, before any frame is pumped, so it captures the
        // stored state and not something the answer changed.
        const std::string loaded = manager->EncodeIASData();  // the stored catalogue, as loaded
        ASSERT_EQ(manager->advertData.slotInts.size(), 2u);
        ASSERT_TRUE(PumpUntil([&] { return Count(c.line) > 0; })) << Dump();
        // One more frame after the error line gives a notification or a merge that came late the
        // chance to show up before the checks.
        runtime_.Frame(0.016f);
        EXPECT_EQ(readyCount, ready);
        EXPECT_EQ(manager->EncodeIASData(), loaded);
        EndSession();
    }
    // A catalogue that stops midway (slot id "12b" after good entries) leaves it as well.
    server_->ClearFaults();
    NewSession();
    // Replaces the catalogue NewSession chose, before the download starts. The data loaded from
    // the store is still that of catalogue 1, so a merge of the good entries ahead of the bad id
    // would change the encoded text.
    manager->ChooseCatalogue("UDP", "ONESTORE");
    Download();
    const std::string loaded = manager->EncodeIASData();
    ASSERT_TRUE(PumpUntil([&] { return Count("Failed to parse slot int from '12b'") > 0; })) << Dump();
    EXPECT_EQ(manager->EncodeIASData(), loaded);
}

TEST_F(PromotionDownloadTest, OfflineTheStoredCatalogueServesWithoutARequest) {
    NewSession();
    RunSession();
    EndSession();
    engine::Settings::Override(engine::NetworkSettings::ReachabilityName, "none");
    RestartClient();
    // Should a request go out in spite of the setting, it would meet an error and could not pass
    // for the cached result.
    server_->SetFault("/ad/1.json", Fault{FaultKind::Status});
    NewSession();
    Download();
    // Checked without pumping a frame: offline, the cached path has to finish and notify within
    // the Download call itself.
    EXPECT_EQ(Count("IAS Done (Cached mode)"), 1);
    EXPECT_EQ(readyCount, 2);
    EXPECT_FALSE(manager->hasStartedIASDataDownloadThisSession);
    ASSERT_TRUE(PumpUntil([&] { return Ad(Size::Square, 'e').isTextureReady; })) << Dump();
}

TEST_F(PromotionDownloadTest, ImagesOverTheirCapsOrBrokenOnTheWayAreRefusedAndNotCached) {
    engine::Settings::Override(IAS_Manager::ImageMaxSideSetting, "300");
    ImageFault("square-2-anim.png", FaultKind::Oversized, 5u << 20);  // over the 4 MB cap
    ImageFault("square-1-anim.png", FaultKind::Truncated);
    ImageFault("square-2.png", FaultKind::Garbage);
    NewSession();
    RunSession();
    // 1d over the byte cap, 1a cut short, 1b no image; 1e (512 x 512), 2a (256 x 512) and 2b
    // (240 x 400) over the side cap.
    EXPECT_EQ(Count("IAS image download error"), 6) << Dump();
    EXPECT_EQ(Count("more than 300 px a side"), 3) << Dump();
    for (const auto& [size, letter] : LoadedPositions) {
        EXPECT_FALSE(Ad(size, letter).isTextureReady) << letter;
        EXPECT_FALSE(Ad(size, letter).isTextureFileCached) << letter;
    }
    EXPECT_TRUE(manager->advertTextures.empty());
    EXPECT_TRUE(engine::DataDirectoryFiles(gameDir).List("IAS_").empty());
}

TEST_F(PromotionDownloadTest, StartingOverDropsTheImagesAndDownloadsAgain) {
    NewSession();
    RunSession();
    int resets = 0;
    const int listener = IAS_Manager::OnIASForceReset.Add([&] { ++resets; });
    const int animated = Ad(Size::Square, 'a').adTextureId;
    // Queues an animation so that the reset has pending work in the frame loader to drop. Its
    // texture id would otherwise refer to an entry that no longer exists.
    frames->LoadAnimatedTextures(animated, "IAS_1a_animated.png");
    ASSERT_TRUE(frames->IsQueued(animated));
    manager->ReDownloadIASData();
    // The lambda refers to a local counter, so the listener must be gone before the test returns.
    IAS_Manager::OnIASForceReset.Remove(listener);
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(manager->advertTextures.empty());
    EXPECT_EQ(manager->adTextureInsertId, -1);
    EXPECT_FALSE(frames->IsQueued(animated));
    EXPECT_FALSE(Ad(Size::Square, 'e').isTextureReady);
    // The lines of the first download would satisfy ImagesSettled at once. No Download call
    // follows, as ReDownloadIASData has to start the new one itself.
    lines.clear();
    ASSERT_TRUE(PumpUntil([&] { return ImagesSettled(); })) << Dump();
    EXPECT_EQ(readyCount, 2);
    EXPECT_TRUE(Ad(Size::Square, 'e').isTextureReady);
}

// Accepted names are a number, one letter, an optional _animated and an optional image extension:
// 12z.jpeg passes, while 1ab.png has a letter too many and a.png lacks the number. Path parts and
// other extensions give an empty name, so text from the server cannot steer a write outside the
// cache.
TEST(PromotionCacheNames, OnlyNamesOfTheMergesShapeReachTheDisk) {
    struct Case {
        const char* fileName;
        const char* cacheName;
    };
    for (const Case& c : std::vector<Case>{
             {"1a.png", "IAS_1a.png"},
             {"2b_animated.png", "IAS_2b_animated.png"},
             {"1c", "IAS_1c"},
             {"12z.jpeg", "IAS_12z.jpeg"},
             {"../1a.png", ""},
             {"1a/../../x.png", ""},
             {"1a.sh", ""},
             {"1ab.png", ""},
             {"a.png", ""},
             {"", ""},
         }) {
        AdData ad;
        ad.fileName = c.fileName;
        EXPECT_EQ(IAS_Manager::CacheFileName(ad), c.cacheName) << c.fileName;
    }
}

// The animation's name without .png is the prefix, followed by _frame_, digits and .png. The kept
// names each break one part of this: the animation itself, a letter or nothing for the number, a
// further suffix, and 11a, which must not be taken for 1a.
TEST(PromotionCacheNames, FrameDeletionMatchesTheExactPrefixAndFrameNumbersOnly) {
    const fs::path dir = fs::temp_directory_path() / ("ias-frames-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::vector<std::string> gone = {"IAS_1a_animated_frame_1.png", "IAS_1a_animated_frame_12.png"};
    const std::vector<std::string> kept = {"IAS_1a_animated.png", "IAS_1a_animated_frame_x.png",
                                           "IAS_1a_animated_frame_1.png.tmp", "IAS_11a_animated_frame_1.png",
                                           "IAS_1a_animated_frame_.png"};
    for (const auto& name : gone) std::ofstream(dir / name) << "x";
    for (const auto& name : kept) std::ofstream(dir / name) << "x";
    IAS_Manager::DeleteAnimationFrames(engine::DataDirectoryFiles(dir.string()), "IAS_1a_animated.png");
    for (const auto& name : gone) EXPECT_FALSE(fs::exists(dir / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
    fs::remove_all(dir);
}

}  // namespace
