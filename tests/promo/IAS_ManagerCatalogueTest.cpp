// The cross-promotion catalogue: which catalogue a store gets, merging a downloaded catalogue into the
// stored one, the installed games, and which advert each slot position shows as the slot advances.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Settings.h"
#include "platform/net/NetworkSettings.h"
#include "promo/IAS_Manager.h"

namespace {

using Size = IAS_Manager::IASAdSize;

// Builds one catalogue entry as JSON text. The values go in unescaped, so they must not contain
// quotes. The plain-http image address, its version query and the language parameter behind the
// package name are there for the merge to deal with: it has to switch to https and end the package
// name at the ampersand.
std::string Entry(const std::string& slotid, int adid, const std::string& package, bool active = true,
                  long long updatetime = 100, const std::string& animated = "") {
    return R"({"slotid":")" + slotid + R"(","adid":)" + std::to_string(adid) + R"(,"updatetime":)" +
           std::to_string(updatetime) + R"(,"active":)" + (active ? "true" : "false") +
           R"(,"adurl":"https://play.example/store/apps/details?id=)" + package +
           R"(&hl=en","imgurl":"http://cdn.example/uploads/adverts/)" + slotid +
           R"(.png?v=3","animated_imgurl":")" + animated + R"("})";
}

std::string Catalogue(const std::vector<std::string>& entries) {
    std::string body = R"({"slots":[)";
    for (size_t i = 0; i < entries.size(); ++i) body += (i ? "," : "") + entries[i];
    return body + "]}";
}

class CatalogueTest : public ::testing::Test {
protected:
    CatalogueTest() {
        {
            engine::Runtime::AwakeBatch batch;
            manager = engine::GameObject::Create("promotion")->AddComponent<IAS_Manager>();
        }
        manager->bundleId = "com.vantic.drivora";
        engine::Settings::Override(engine::NetworkSettings::PrimaryPromotionHostName, "primary.test");
        engine::Settings::Override(engine::NetworkSettings::SecondaryPromotionHostName, "secondary.test");
    }
    ~CatalogueTest() override { engine::Settings::ResetForTests(); }
    // Merges a body, optionally against a cached catalogue, and keeps the outcome for the test. A
    // refusal may explain itself in the report or in the line, so error takes the report and falls
    // back to the line when that is empty. anyNew describes the latest merge.
    bool Merge(const std::string& body, const std::optional<AdJsonFileData>& cached = std::nullopt) {
        const IAS_Manager::MergeOutcome outcome = manager->MergeCatalogue(body, cached, true);
        error = outcome.report.empty() ? outcome.line : outcome.report;
        anyNew = outcome.anyNew;
        return outcome.kind == IAS_Manager::MergeOutcome::Kind::Merged;
    }
    // Spells out what the positions show, from the main one at offset 0 up to and including the
    // given offset, so 4 gives five characters. A position without an advert answers 0 and appears
    // as a dash.
    std::string Letters(Size size, int offsets) {
        std::string out;
        for (int k = 0; k <= offsets; ++k)
            out += manager->GetSlotChar(size, k) ? manager->GetSlotChar(size, k) : '-';
        return out;
    }

    engine::Runtime runtime;
    IAS_Manager* manager = nullptr;
    std::string error;
    bool anyNew = false;
};

TEST_F(CatalogueTest, EachStoreGetsItsCatalogueOrNone) {
    struct Case {
        const char* store;
        const char* udp;
        const char* bundle;
        IAS_Manager::Platform platform;
        const char* url;  // empty: no catalogue
        int number;
    };
    const auto tv = IAS_Manager::Platform::TV, standard = IAS_Manager::Platform::Standard;
    // On Google Play the package prefix picks the host and the platform picks the number:
    // com.vantic gets 1 or, on TV, 6 from the primary host, other packages 4 or 8 from the
    // secondary. Amazon stays on the primary host even for another prefix, and UDP goes by its own
    // store name. One manager serves the whole list, so the rows without a catalogue also prove
    // that the address and flag of the row before are cleared.
    for (const Case& c : std::vector<Case>{
             {"GooglePlay", "", "com.vantic.drivora", standard, "https://primary.test/ad/1.json", 1},
             {"GooglePlay", "", "com.vantic.drivora", tv, "https://primary.test/ad/6.json", 6},
             {"GooglePlay", "", "com.other.drivora", standard, "https://secondary.test/ad/4.json", 4},
             {"GooglePlay", "", "com.other.drivora", tv, "https://secondary.test/ad/8.json", 8},
             {"Amazon", "", "com.other.drivora", tv, "https://primary.test/ad/2.json", 2},
             {"UDP", "XIAOMISTORECN", "x", standard, "https://primary.test/ad/13.json", 13},
             {"UDP", "JIO", "x", standard, "https://primary.test/ad/16.json", 16},
             {"UDP", "SOMEOTHERSTORE", "x", standard, "", 0},
             {"Unknown", "", "com.vantic.drivora", standard, "", 0},
         }) {
        SCOPED_TRACE(std::string(c.store) + " " + c.udp + " " + c.bundle);
        manager->bundleId = c.bundle;
        manager->platform = c.platform;
        manager->ChooseCatalogue(c.store, c.udp);
        EXPECT_EQ(manager->activeJsonURL, c.url);
        EXPECT_EQ(manager->storeSupportsIAS, c.number != 0);
        if (c.number) {
            EXPECT_EQ(manager->activeSlotId, c.number);
        }
    }
}

TEST_F(CatalogueTest, MergesEntriesIntoTheirSlotsAndLetters) {
    // The entries come out of order on purpose: slot 2 is listed first, yet slotInts must end up
    // with slot 1 at index 0. 1b promotes the fixture's own bundleId and so has to be marked as
    // this game.
    ASSERT_TRUE(Merge(Catalogue(
        {Entry("2b", 7, "com.vantic.tall"), Entry("1a", 1, "com.vantic.old"),
         Entry("1b", 2, "com.vantic.drivora"), Entry("1a", 3, "com.vantic.first"),
         Entry("1c", 4, "com.vantic.anim", true, 100, "http://cdn.example/uploads/adverts/1c_anim.png")})))
        << error;
    EXPECT_TRUE(anyNew);
    ASSERT_EQ(manager->advertData.slotInts.size(), 2u);
    const AdSlotData& square = manager->advertData.slotInts[0];
    ASSERT_EQ(square.advert.size(), 3u);
    const AdData& first = square.advert[0];  // the later "1a" entry wins
    EXPECT_EQ(first.adUniqueId, 3);
    EXPECT_EQ(first.packageName, "com.vantic.first");
    EXPECT_EQ(first.imgUrl, "https://cdn.example/uploads/adverts/1a.png?v=3");
    EXPECT_EQ(first.fileName, "1a.png");
    EXPECT_EQ(first.newUpdateTime, 100);
    EXPECT_EQ(first.adTextureId, -1);
    EXPECT_TRUE(square.advert[1].isSelf);
    // An animated address replaces the still one as the image to download. The local name is still
    // built from slot and letter, so 1c_anim on the server becomes 1c_animated on disk.
    EXPECT_TRUE(square.advert[2].hasAnimatedImage);
    EXPECT_EQ(square.advert[2].fileName, "1c_animated.png");
    EXPECT_EQ(square.advert[2].imgUrl, "https://cdn.example/uploads/adverts/1c_anim.png");
    ASSERT_EQ(manager->advertData.slotInts[1].advert.size(), 1u);
    EXPECT_EQ(manager->advertData.slotInts[1].advert[0].slotChar, u'b');

    // An entry without its values is skipped; the merge goes on.
    ASSERT_TRUE(Merge(Catalogue({R"({"adid":5})", Entry("1a", 1, "com.vantic.a")}))) << error;
    // The three adverts of the first merge are gone: a merge replaces a slot's list and does not
    // add to it.
    EXPECT_EQ(manager->advertData.slotInts[0].advert.size(), 1u);
}

TEST_F(CatalogueTest, RefusedBodiesAndMalformedSlotIdsLeaveTheStoredCatalogueAsItWas) {
    ASSERT_TRUE(Merge(Catalogue({Entry("1a", 1, "com.vantic.a")})));
    struct Case {
        std::string body;
        const char* reason;
    };
    // A merge takes effect whole or not at all. Two bodies start with a valid 2a before the bad
    // id, and slot 2 must still be empty afterwards. Slot ids fail on a number of two digits, two
    // letters, a zero, a number too large for an int, or no number. Reasons are matched as part of
    // the text, since details may follow them.
    for (const Case& c : std::vector<Case>{
             {"", "Empty JSON!"},
             {"<html>There was an error</html>", "Serverside system error!"},
             {"{\"slots\":[", "IAS JSON data invalid - "},
             {"null", "IAS temp advert data null!"},
             {R"({"slots":[]})", "IAS temp advert data no slots!"},
             {Catalogue({Entry("2a", 9, "b"), Entry("12b", 2, "c")}), "Failed to parse slot int from '12b'"},
             {Catalogue({Entry("2a", 9, "b"), Entry("1ab", 2, "c")}), "Failed to parse slot char from '1ab'"},
             {Catalogue({Entry("0a", 2, "c")}), "slot int"},
             {Catalogue({Entry("99999999999a", 2, "c")}), "slot int"},
             {Catalogue({Entry("a", 2, "c")}), "slot int"},
         }) {
        SCOPED_TRACE(c.body);
        EXPECT_FALSE(Merge(c.body));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        ASSERT_EQ(manager->advertData.slotInts[0].advert.size(), 1u);
        EXPECT_EQ(manager->advertData.slotInts[0].advert[0].adUniqueId, 1);
        EXPECT_TRUE(manager->advertData.slotInts[1].advert.empty());
    }
}

TEST_F(CatalogueTest, CacheFileNamesComeOnlyFromTheSlotNumberLetterAndAnAllowedExtension) {
    const std::string hostile = R"({"slotid":"../../1a","adid":1,"active":true,"adurl":"id=x",)"
                                R"("imgurl":"https://cdn/uploads/adverts/a.sh/../../x"})";
    ASSERT_TRUE(Merge(Catalogue({hostile}))) << error;
    // The path characters in the slot id are dropped, which leaves slot 1 and letter a, and the
    // address ends in no accepted image extension. The entry is kept, with a name that has no
    // extension.
    EXPECT_EQ(manager->advertData.slotInts[0].advert[0].fileName, "1a");
    EXPECT_EQ(IAS_Manager::ImageExtension("https://cdn/uploads/adverts/banner.png?v=3"), ".png");
    EXPECT_EQ(IAS_Manager::ImageExtension("https://cdn/uploads/adverts/banner.JPG"), ".jpg");
    // This address differs from the accepted ones by lacking the uploads/adverts folder, without
    // which no extension is taken.
    EXPECT_EQ(IAS_Manager::ImageExtension("https://cdn/banner.png"), "");
}

TEST_F(CatalogueTest, CachedImagesCarryOverUnlessTheCatalogueAnnouncesANewerOne) {
    ASSERT_TRUE(Merge(Catalogue({Entry("1a", 1, "a", true, 100), Entry("1b", 2, "b", true, 100)})));
    AdJsonFileData cached = manager->advertData;
    for (AdData& ad : cached.slotInts[0].advert) {
        ad.lastUpdated = 100;
        ad.isTextureFileCached = true;
    }
    cached.slotInts[0].lastSlotId = 1;
    cached.slotInts[0].lastBackscreenId = 0;
    // The cache holds both images as of time 100. 1a is announced with 100 again and keeps its
    // file; 1b comes with 101, which is newer, so its cached flag is dropped and the image has to
    // be fetched again.
    ASSERT_TRUE(Merge(Catalogue({Entry("1a", 1, "a", true, 100), Entry("1b", 2, "b", true, 101)}), cached));
    // A newer image of a known advert does not count as new; an advert absent from the cache, such
    // as 1c below, does.
    EXPECT_FALSE(anyNew);
    EXPECT_TRUE(manager->advertData.slotInts[0].advert[0].isTextureFileCached);
    EXPECT_FALSE(manager->advertData.slotInts[0].advert[1].isTextureFileCached);
    EXPECT_EQ(manager->advertData.slotInts[0].lastSlotId, 1);
    ASSERT_TRUE(Merge(Catalogue({Entry("1a", 1, "a"), Entry("1b", 2, "b"), Entry("1c", 3, "c")}), cached));
    EXPECT_TRUE(anyNew);
}

TEST_F(CatalogueTest, InstalledGamesComeFromBothPackageListsAndFallBackWhenTooFewRemain) {
    // The two lists are joined in order, trimmed and put in lower case, and the empty pieces left
    // by trailing commas are dropped.
    EXPECT_EQ(IAS_Manager::ParsePackageList(" com.vantic.A, com.vantic.b,", "com.korvashgames.C,"),
              (std::vector<std::string>{"com.vantic.a", "com.vantic.b", "com.korvashgames.c"}));
    EXPECT_EQ(IAS_Manager::ParsePackageList(",", "com.korvashgames.c,"),
              (std::vector<std::string>{"com.korvashgames.c"}));
    EXPECT_TRUE(IAS_Manager::ParsePackageList("", "").empty());

    manager->installedApps = {"com.vantic.b"};
    // The match ignores case and accepts a longer name: the installed com.vantic.b also covers its
    // .pro variant.
    EXPECT_TRUE(manager->IsPackageInstalled("COM.VANTIC.B.pro"));
    EXPECT_FALSE(manager->IsPackageInstalled("com.vantic.c"));

    // Three uninstalled games and one installed: the main position keeps to uninstalled games, the
    // extra positions need four candidates and so take installed games as well.
    ASSERT_TRUE(Merge(Catalogue({Entry("1a", 1, "com.vantic.a"), Entry("1b", 2, "com.vantic.b"),
                                 Entry("1c", 3, "com.vantic.c"), Entry("1d", 4, "com.vantic.d")})));
    EXPECT_TRUE(manager->advertData.slotInts[0].advert[1].isInstalled);
    EXPECT_EQ(manager->GetSlotChar(Size::Square, 0), 'c');  // lastSlotId 0: the search starts at "b"
    EXPECT_EQ(Letters(Size::Square, 4), "cbcd-");  // the extra positions take the second pass, from "a"
    manager->squareBackscreenAds = 2;
    // Offset 0 has its own search, which starts at b, skips it as installed and finds c. The other
    // offsets index the candidate list from a. With a, c, d, offset 1 is c, offset 2 is d and
    // offset 3 runs past the end. Before, with b included, offset 1 was b.
    EXPECT_EQ(Letters(Size::Square, 3), "ccd-");  // three uninstalled suffice now: a, c, d
}

TEST_F(CatalogueTest, SlotsAdvanceOverShowableAdvertsOnlyAndBlacklistedSlotsStay) {
    ASSERT_TRUE(Merge(Catalogue({Entry("1a", 1, "com.vantic.a"), Entry("1b", 2, "com.vantic.drivora"),
                                 Entry("1c", 3, "com.vantic.c", false), Entry("1d", 4, "com.vantic.d"),
                                 Entry("1e", 5, "com.vantic.a")})));
    manager->storeSupportsIAS = true;
    std::string shown;
    // The search starts behind the advert shown last and wraps round. From index 0 it passes b and
    // c and finds d at index 3, then e at 4, then a at 0, then d again. Whichever of a and e comes
    // first in that search stands for their shared game.
    for (int i = 0; i < 5; ++i) {
        shown += manager->GetSlotChar(Size::Square, 0);
        IAS_Manager::RefreshBanners(Size::Square, false);
    }
    // b is this game and c inactive; e promotes the same game as a, so only one of them is a candidate.
    EXPECT_EQ(shown, "deade");
    EXPECT_EQ(manager->GetSlotChar(Size::Square, 2), 0);  // only two distinct candidates
    EXPECT_EQ(manager->GetAdData(Size::Square, 2), nullptr);

    manager->blacklistedSlots = {Size::Square};
    const int before = manager->advertData.slotInts[0].lastSlotId;
    IAS_Manager::RefreshBanners(Size::Square, false);
    EXPECT_EQ(manager->advertData.slotInts[0].lastSlotId, before);
    EXPECT_EQ(manager->GetSlotChar(Size::Tall, 0), 0);  // an empty slot shows nothing
}

TEST_F(CatalogueTest, RandomStartsComeFromTheSeededSourceAndStayInsideTheSlot) {
    ASSERT_TRUE(Merge(
        Catalogue({Entry("1a", 1, "a"), Entry("1b", 2, "b"), Entry("1c", 3, "c"), Entry("2a", 4, "d")})));
    // Seeding inside the lambda makes both runs draw the same numbers. The second run works on
    // slots the first has already changed, so equal results also show that the old positions have
    // no influence.
    auto starts = [&] {
        engine::Random::InitState(42);
        manager->RandomizeAdSlots(manager->advertData);
        const auto& slots = manager->advertData.slotInts;
        return std::vector<int>{slots[0].lastSlotId, slots[0].lastBackscreenId, slots[1].lastSlotId,
                                slots[1].lastBackscreenId};
    };
    const std::vector<int> first = starts();
    EXPECT_EQ(starts(), first);
    EXPECT_GE(first[0], 0);
    // With three adverts the start is 0 or 1. The extra positions start one further on, at 1 or 2,
    // which is still inside the slot; a start of 2 would push them past its end.
    EXPECT_LT(first[0], 2);  // below the advert count - 1
    EXPECT_EQ(first[1], first[0] + 1);
    EXPECT_EQ(first[2], 0);  // a single advert: always the first, extra positions from the start
    EXPECT_EQ(first[3], 0);
}

}  // namespace
