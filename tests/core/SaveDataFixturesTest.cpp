// The records BinaryFormatter wrote: decoding gives exactly their fields, encoding their fields gives
// exactly their bytes and their stored text.
#include <gtest/gtest.h>

#include "codec/SaveRecordFixtures.h"
#include "core/AnalyticsStore.h"
#include "core/SettingsStore.h"
#include "core/StoredRecordCodec.h"
#include "platform/codec/RecordJson.h"

namespace {

using testing_fixtures::SaveRecordCase;

class SaveRecordFixtures : public ::testing::Test {
protected:
    void SetUp() override {
        cases_ = testing_fixtures::LoadSaveRecordCases();
        // The tests index cases_[0] and cases_[1] directly. A fatal failure in SetUp keeps the
        // test body from running on a shorter list.
        ASSERT_EQ(cases_.size(), 2u);
    }

    // Checks both directions against the recorded bytes and text. Decoding starts from the fixture
    // and not from what was just encoded, so an error made alike in both directions cannot cancel
    // itself out.
    template <typename Record>
    void Check(const SaveRecordCase& item) {
        auto codec = StoredRecordCodec::Create(item.key, 500, item.library);
        ASSERT_TRUE(codec.ok()) << codec.error();

        // Fields -> record -> exact graph bytes and exact stored text.
        const auto record = engine::RecordJson::FromJson<Record>(item.fields);
        ASSERT_TRUE(record.ok()) << record.error();
        const auto graph = codec->EncodeGraph(*record);
        ASSERT_TRUE(graph.ok()) << graph.error();
        EXPECT_EQ(*graph, item.graph) << item.name;
        const auto text = codec->EncodeText(*record);
        ASSERT_TRUE(text.ok()) << text.error();
        EXPECT_EQ(*text, item.storedText) << item.name;

        // Stored text and graph -> exactly the fields.
        const auto fromText = codec->template DecodeText<Record>(item.storedText);
        ASSERT_TRUE(fromText.ok()) << fromText.error();
        // There are two layers to open, the result and the optional record inside it, which is why
        // the next line dereferences twice.
        ASSERT_TRUE(fromText->has_value());
        EXPECT_EQ(engine::RecordJson::ToJson(**fromText), item.fields) << item.name;
        const auto fromGraph = codec->template DecodeGraph<Record>(item.graph);
        ASSERT_TRUE(fromGraph.ok()) << fromGraph.error();
        EXPECT_EQ(*fromGraph, *record);
    }

    std::vector<SaveRecordCase> cases_;
};

TEST_F(SaveRecordFixtures, SettingsRecord) {
    Check<SettingsStore>(cases_[0]);
}

TEST_F(SaveRecordFixtures, ProgressRecord) {
    Check<AnalyticsStore>(cases_[1]);
}

TEST_F(SaveRecordFixtures, AnotherLibraryNameStillReads) {
    // Written in another library, the class records still name the expected record type.
    auto other = StoredRecordCodec::Create(cases_[1].key, 500,
                                           "Other, Version=2.0.0.0, Culture=neutral, PublicKeyToken=null");
    ASSERT_TRUE(other.ok());
    const auto text = other->EncodeText(*engine::RecordJson::FromJson<AnalyticsStore>(cases_[1].fields));
    ASSERT_TRUE(text.ok());
    // Created without a library name, so it differs from the one the text was written with.
    // Decoding must go by the record type's name and not by the library around it.
    auto codec = StoredRecordCodec::Create(cases_[1].key);
    const auto decoded = codec->DecodeText<AnalyticsStore>(*text);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(engine::RecordJson::ToJson(**decoded), cases_[1].fields);
}

TEST_F(SaveRecordFixtures, TheOtherRecordTypeIsRefused) {
    // The key is the right one for this text, so the refusal comes from the record type. The error
    // must name the type that was found, SettingsStore, and not just the one asked for.
    auto codec = StoredRecordCodec::Create(cases_[0].key);
    const auto decoded = codec->DecodeText<AnalyticsStore>(cases_[0].storedText);
    ASSERT_FALSE(decoded.ok());
    EXPECT_NE(decoded.error().find("SettingsStore"), std::string::npos);
}

}  // namespace
