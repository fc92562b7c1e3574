// The catalogue kept between sessions: what a save writes and a load restores, the deferred save, the
// writes at pause and quit, and stored text the game cannot use.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/codec/Base64.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/storage/PreferenceStore.h"
#include "promo/IASAdvertDataCodec.h"
#include "promo/IAS_Manager.h"

namespace {

namespace fs = std::filesystem;

// Round-trips a hand-built catalogue through a preference store in a temporary directory, with no
// server involved. The constructor fills the manager with distinctive values; the tests then save,
// load, corrupt the stored text or advance frames, and compare the store with the manager. The
// directory and the runtime are members with initialisers, so both exist before the constructor
// body opens the store and creates the object.
class StoredCatalogueTest : public ::testing::Test {
protected:
    StoredCatalogueTest() {
        fs::create_directories(dir);
        engine::PreferenceStore::Install(engine::PreferenceStore::Open((dir / "prefs.sqlite").string()));
        engine::Runtime::AwakeBatch batch;
        manager = engine::GameObject::Create("promotion")->AddComponent<IAS_Manager>();
        manager->storeSupportsIAS = true;
        AdData ad;
        ad.adUniqueId = 7;
        ad.slotChar = u'b';
        ad.fileName = "1b_animated.png";
        // Five flags start true, but only three may survive a load: ready and downloading describe
        // the running session. isInstalled and isSelf keep their defaults, so a codec that mixed
        // up flags would be noticed.
        ad.hasAnimatedImage = ad.isTextureFileCached = ad.isTextureReady = ad.isActive = ad.isDownloading =
            true;
        // Too large for 32 bits, while the next value is negative, so a narrowed or unsigned field
        // would not come back intact.
        ad.lastUpdated = 1700000000123;
        ad.newUpdateTime = -5;
        ad.imgUrl = "https://cdn/uploads/adverts/1b.png";
        ad.adUrl = "https://store/details?id=com.vantic.b";
        ad.packageName = "com.vantic.b";
        ad.adTextureId = 3;
        // The second slot has no adverts, which makes the round trip cover an empty list as well.
        manager->advertData.slotInts = {AdSlotData{1, {ad}, 4, 2}, AdSlotData{2, {}, 0, 0}};
    }
    ~StoredCatalogueTest() override {
        engine::PreferenceStore::Install(nullptr);
        fs::remove_all(dir);
    }
    std::string Stored() const { return engine::PreferenceStore::Get().GetString("IASAdvertData"); }

    fs::path dir = fs::temp_directory_path() / ("ias-store-" + std::to_string(::getpid()));
    engine::Runtime runtime;
    IAS_Manager* manager = nullptr;
};

TEST_F(StoredCatalogueTest, ALoadRestoresEveryFieldButTheImagesInMemory) {
    manager->SaveIASData(true);
    // Emptied so that whatever is found after the load must have come from the store.
    manager->advertData = {};
    ASSERT_TRUE(manager->LoadIASData());
    ASSERT_EQ(manager->advertData.slotInts.size(), 2u);
    const AdSlotData& slot = manager->advertData.slotInts[0];
    EXPECT_EQ(slot.lastSlotId, 4);
    EXPECT_EQ(slot.lastBackscreenId, 2);
    ASSERT_EQ(slot.advert.size(), 1u);
    const AdData& ad = slot.advert[0];
    EXPECT_EQ(ad.adUniqueId, 7);
    EXPECT_EQ(ad.slotChar, u'b');
    EXPECT_EQ(ad.fileName, "1b_animated.png");
    EXPECT_TRUE(ad.hasAnimatedImage && ad.isTextureFileCached && ad.isActive);
    EXPECT_FALSE(ad.isInstalled || ad.isSelf);
    EXPECT_EQ(ad.lastUpdated, 1700000000123);
    EXPECT_EQ(ad.newUpdateTime, -5);
    EXPECT_EQ(ad.packageName, "com.vantic.b");
    EXPECT_EQ(ad.adUrl, "https://store/details?id=com.vantic.b");
    // Images are never in memory at load.
    EXPECT_EQ(ad.adTextureId, -1);
    EXPECT_FALSE(ad.isTextureReady || ad.isDownloading);
}

TEST_F(StoredCatalogueTest, UnusableStoredTextStartsAnEmptyCatalogue) {
    const std::vector<uint8_t> bytes = IASAdvertDataCodec::Write(manager->advertData);
    // One copy is three bytes short and one gets a byte too many: the decoder has to consume the
    // data exactly, not just read enough of it.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 3), longer = bytes, huge = bytes;
    longer.push_back(0);
    huge[4 + 23] = 0xff;  // the slot count, far beyond what the data holds
    // With the byte set above, the count's four bytes are ff 00 00 7f, low byte first
    // 2,130,706,687 slots. It must be refused, not used to size anything.
    huge[4 + 23 + 3] = 0x7f;
    for (const std::string& text :
         {std::string("*** not base64 ***"), engine::Base64::Encode(cut), engine::Base64::Encode(longer),
          engine::Base64::Encode(huge), engine::Base64::Encode(std::vector<uint8_t>{1, 2, 3})}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(IAS_Manager::DecodeIASData(text));
        engine::PreferenceStore::Get().SetString("IASAdvertData", text);
        EXPECT_FALSE(manager->LoadIASData());
        // On the first pass the manager still holds the constructor's two slots, so a failed load
        // has to clear them.
        EXPECT_TRUE(manager->advertData.slotInts.empty());
    }
}

TEST_F(StoredCatalogueTest, ADeferredSaveWritesOnceAfter200FramesAndPauseOrQuitWriteAtOnce) {
    manager->SaveIASData(false);
    // Frame 199 must still find the store empty and frame 200 must write. The countdown then rests
    // at -1, meaning no save is pending.
    for (int frame = 0; frame < 199; ++frame) runtime.Frame(0.02f);
    EXPECT_EQ(Stored(), "");
    runtime.Frame(0.02f);
    EXPECT_EQ(Stored(), manager->EncodeIASData());
    EXPECT_EQ(manager->framesUntilIASSave, -1);

    // No save is requested after this change or the next, so the new values can reach the store
    // only through the pause and quit handlers.
    manager->advertData.slotInts[0].lastSlotId = 9;
    runtime.SendApplicationPause(true);
    EXPECT_EQ(IAS_Manager::DecodeIASData(Stored())->slotInts[0].lastSlotId, 9);
    manager->advertData.slotInts[0].lastSlotId = 10;
    runtime.SendApplicationPause(false);
    runtime.SendApplicationQuit();  // resumed since: the quit writes again
    EXPECT_EQ(IAS_Manager::DecodeIASData(Stored())->slotInts[0].lastSlotId, 10);
}

}  // namespace
