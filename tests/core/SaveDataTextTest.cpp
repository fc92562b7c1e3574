// The text layers of the stored records and the text utilities of the server-time service.
#include <gtest/gtest.h>

#include "core/SaveDataFixture.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Random.h"

namespace {

using save_test::SaveDataTest;

// Positions of `text` that the XOR pass changed.
std::vector<size_t> MaskedPositions(size_t length) {
    const std::u16string original(length, u'A');
    std::u16string text = original;
    StoredRecordCodec::XorPass(text, u"Kq7#mZ2!pX9&vR", 500);
    std::vector<size_t> masked;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] != original[i]) masked.push_back(i);
    }
    StoredRecordCodec::XorPass(text, u"Kq7#mZ2!pX9&vR", 500);
    EXPECT_EQ(text, original) << "the pass is its own inverse";
    return masked;
}

std::vector<size_t> EveryNth(size_t step, size_t count) {
    std::vector<size_t> positions;
    for (size_t i = 0; i < count; ++i) positions.push_back(i * step);
    return positions;
}

TEST(XorPass, MasksEveryUnitBelowTheLimitAndThinsOutAbove) {
    EXPECT_EQ(MaskedPositions(0), std::vector<size_t>{});
    EXPECT_EQ(MaskedPositions(499), EveryNth(1, 499));
    EXPECT_EQ(MaskedPositions(500), EveryNth(1, 500));
    EXPECT_EQ(MaskedPositions(1000), EveryNth(2, 500));
    const std::vector<size_t> long1499 = MaskedPositions(1499);
    EXPECT_EQ(long1499, EveryNth(2, 749));
    EXPECT_EQ(long1499.back(), 1496u) << "the last unit, 1498, stays unmasked";
}

TEST(XorPass, KeyCharactersAboveAsciiGiveEscapedStoredText) {
    // With a Latin-1 key the masked Base64 text leaves ASCII; the stored text carries its UTF-8 bytes
    // escaped and still reads back.
    auto codec = StoredRecordCodec::Create(
        "\xc3\xa9\xc3\xbf"
        "abcdefghijkl");
    ASSERT_TRUE(codec.ok()) << codec.error();
    SettingsStore settings(false, true, GameManager::ControlMethods::Tilt);
    const auto text = codec->EncodeText(settings);
    ASSERT_TRUE(text.ok());
    EXPECT_NE(text->find("%c2"), std::string::npos);
    const auto back = codec->DecodeText<SettingsStore>(*text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(**back, settings);
}

TEST(StoredText, RoundTripsAndIgnoresTrailingZeroBytes) {
    auto codec = StoredRecordCodec::Create(save_test::kKey);
    AnalyticsStore progress;
    progress.collectables.assign(300, true);
    progress.ownedStatUpgradeTier = {{1, 2}, {}, {3}};
    progress.TotalPlayTime = 0.1f;
    const auto text = codec->EncodeText(progress);
    ASSERT_TRUE(text.ok());
    const auto back = codec->DecodeText<AnalyticsStore>(*text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(**back, progress);

    std::vector<uint8_t> padded = *codec->EncodeGraph(progress);
    padded.resize(padded.size() + 700, 0);
    const auto fromPadded = codec->DecodeGraph<AnalyticsStore>(padded);
    ASSERT_TRUE(fromPadded.ok()) << fromPadded.error();
    EXPECT_EQ(*fromPadded, progress);
}

TEST(StoredText, TheWriterRefusesWhatTheReaderWouldRefuse) {
    auto codec = StoredRecordCodec::Create(save_test::kKey);
    ASSERT_TRUE(codec);
    // Five million collected flags: more list entries than the reader takes.
    AnalyticsStore tooMany;
    tooMany.collectables.assign(5'000'000, true);
    const auto refused = codec->EncodeText(tooMany);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("the game reads at most 4194304"), std::string::npos) << refused.error();
    EXPECT_FALSE(codec->EncodeGraph(tooMany));

    // Just within every limit, the text is written and reads back.
    AnalyticsStore largest;
    largest.collectables.assign(engine::nrbf::kMaxRecordListEntries - 20, true);
    const auto text = codec->EncodeText(largest);
    ASSERT_TRUE(text) << text.error();
    const auto back = codec->DecodeText<AnalyticsStore>(*text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ((*back)->collectables.size(), largest.collectables.size());

    // Many small lists: within the entry count, beyond the reader's objects.
    AnalyticsStore manyLists;
    manyLists.ownedStatUpgradeTier.assign(40'000, std::vector<int32_t>{1});
    const auto lists = codec->EncodeText(manyLists);
    ASSERT_FALSE(lists);
    EXPECT_NE(lists.error().find("objects; at most"), std::string::npos) << lists.error();

    // A text longer than the reader's cap is refused before it is unescaped.
    const auto tooLong =
        codec->DecodeText<AnalyticsStore>(std::string(StoredRecordCodec::MaxTextBytes + 1, '%'));
    ASSERT_FALSE(tooLong);
    EXPECT_NE(tooLong.error().find("at most"), std::string::npos);
}

TEST_F(SaveDataTest, TheGamesOwnSaveOfATooLargeRecordFailsWithTheWritersMessage) {
    SaveDataManager& save = Start();
    save.SaveSingle(SaveDataManager::SaveDataTypes::SavedData_Analytics);
    const std::string before = store().GetString("SavedData_Analytics");
    save.PlayerAnalytics.collectables.assign(5'000'000, false);
    save.SaveSingle(SaveDataManager::SaveDataTypes::SavedData_Analytics);
    EXPECT_TRUE(Logged("Save data serialization failed! Reason: the record's lists hold"));
    EXPECT_EQ(store().GetString("SavedData_Analytics"), before);
}

TEST(StoredText, EmptyTextMeansNothingStored) {
    auto codec = StoredRecordCodec::Create(save_test::kKey);
    const auto nothing = codec->DecodeText<SettingsStore>("");
    ASSERT_TRUE(nothing.ok());
    EXPECT_FALSE(nothing->has_value());
}

TEST_F(SaveDataTest, XorStringReplacesMaskedCharactersByADigit) {
    SaveDataManager& save = Start();
    EXPECT_EQ(save.XORString("", "key"), "");
    EXPECT_EQ(save.XORString("hello", "hello"), "00000");
    // Bytes that differ in the two lowest bits only: 'a' ^ 'b' = 3.
    EXPECT_EQ(save.XORString("aaaa", "b"), "3333");
    // 'A' ^ 'z' = 59: the first digit.
    EXPECT_EQ(save.XORString("A", "z"), "5");
    // The first UTF-8 byte of 'é' is 0xC3; 0xC3 ^ 'a' = 162.
    EXPECT_EQ(save.XORString("\xc3\xa9", "a"), "1");
    // An empty key means the encryption key: 'K' ^ 'K' = 0.
    EXPECT_EQ(save.XORString("K", ""), "0");

    // From 500 characters on, only every s-th character (s = floor(n / 500)) is replaced.
    const std::string input(1001, 'x');
    const std::string output = save.XORString(input, std::string(1001, 'x'));
    for (size_t i = 0; i < output.size(); ++i) EXPECT_EQ(output[i], i % 2 == 0 ? '0' : 'x') << i;
}

TEST_F(SaveDataTest, Utf16ToUtf8GivesTheBytes) {
    EXPECT_EQ(SaveDataManager::Utf16ToUtf8(u'A'), "A");
    EXPECT_EQ(SaveDataManager::Utf16ToUtf8(u'\u00e9'), "\xc3\xa9");
    EXPECT_EQ(SaveDataManager::Utf16ToUtf8(u"\u20ac1"),
              "\xe2\x82\xac"
              "1");
}

TEST_F(SaveDataTest, RandomTokensUseTheAlphabetAndLeaveTheSharedRandomSourceAlone) {
    SaveDataManager& save = Start();
    engine::ManualClock clock;
    engine::Clock::Set(&clock);
    engine::Random::InitState(5);
    const float expected = engine::Random::Value();
    engine::Random::InitState(5);
    const std::string first = save.GenerateRandomToken(32);
    const std::string again = save.GenerateRandomToken(32);
    EXPECT_EQ(engine::Random::Value(), expected) << "a token neither reseeds nor draws from the game's source";
    engine::Clock::Set(nullptr);

    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos);
    EXPECT_NE(first, again) << "not derived from the clock, which stood still";
    EXPECT_EQ(save.GenerateRandomToken(0), "");
}

}  // namespace
