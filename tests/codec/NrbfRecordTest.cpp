// Records mapped to graphs and back, through the writer and the reader.
#include <gtest/gtest.h>

#include <algorithm>

#include "codec/SaveRecordFixtures.h"
#include "platform/codec/NrbfReader.h"
#include "platform/codec/NrbfRecord.h"
#include "platform/codec/NrbfWriter.h"

namespace {

using namespace engine::nrbf;

enum class Mode : int32_t { First = 0, Second = 1 };

// Has every kind of field the mapping supports.
struct Sample {
    bool flag = true;
    int32_t count = -7;
    int64_t stamp = -1;
    float seconds = 0.25f;
    Mode mode = Mode::Second;
    std::vector<bool> flags;
    std::vector<int32_t> numbers;
    std::vector<std::vector<int32_t>> tiers;
    std::vector<bool> moreFlags;

    template <typename Self, typename Visitor>
    static void VisitMembers(Self& self, Visitor& visit) {
        visit("flag", self.flag);
        visit("count", self.count);
        visit("stamp", self.stamp);
        visit("seconds", self.seconds);
        visit("mode", self.mode, "Owner+Mode");
        visit("flags", self.flags);
        visit("numbers", self.numbers);
        visit("tiers", self.tiers);
        visit("moreFlags", self.moreFlags);
    }
    bool operator==(const Sample&) const = default;
};

// The settings record's shape, to hold the mapping against BinaryFormatter's bytes.
struct SettingsShape {
    bool SoundEnabled = true;
    bool MusicEnabled = true;
    Mode ControlMethod = Mode::First;
    bool IsRightHanded = true;

    template <typename Self, typename Visitor>
    static void VisitMembers(Self& self, Visitor& visit) {
        visit("SoundEnabled", self.SoundEnabled);
        visit("MusicEnabled", self.MusicEnabled);
        visit("ControlMethod", self.ControlMethod, "GameManager+ControlMethods");
        visit("IsRightHanded", self.IsRightHanded);
    }
};

// A member stored with another type than the record's.
struct Retyped {
    int32_t flag = 1;
    template <typename Self, typename Visitor>
    static void VisitMembers(Self& self, Visitor& visit) {
        visit("flag", self.flag);
    }
};

// A type the record does not use, anywhere in the graph.
struct Foreign {
    bool flag = false;
    Mode mode = Mode::First;
    template <typename Self, typename Visitor>
    static void VisitMembers(Self& self, Visitor& visit) {
        visit("flag", self.flag);
        visit("mode", self.mode, "System.Diagnostics.Process");
    }
};

struct Older {
    bool flag = false;
    int32_t retired = 99;
    template <typename Self, typename Visitor>
    static void VisitMembers(Self& self, Visitor& visit) {
        visit("flag", self.flag);
        visit("retired", self.retired);
    }
};

constexpr std::string_view kLibrary = "Test, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

std::vector<uint8_t> EncodeBytes(const auto& record, std::string_view className,
                                 std::string_view library = kLibrary) {
    Graph graph;
    RecordEncoder().Encode(record, className, library, graph);
    std::vector<uint8_t> out;
    EXPECT_TRUE(Writer().Write(graph, out).ok());
    return out;
}

template <typename Record>
engine::CodecResult<Record> DecodeBytes(const std::vector<uint8_t>& bytes, std::string_view className) {
    Graph graph;
    const auto read = Reader().Read(bytes, graph);
    if (!read) return engine::CodecError{read.error()};
    return RecordDecoder().Decode<Record>(graph, className);
}

TEST(NrbfRecord, EncodesTheSettingsShapeExactlyAsBinaryFormatter) {
    const auto cases = testing_fixtures::LoadSaveRecordCases();
    ASSERT_FALSE(cases.empty());
    EXPECT_EQ(EncodeBytes(SettingsShape{}, "SettingsStore", cases[0].library), cases[0].graph);
}

TEST(NrbfRecord, RoundTripsEveryFieldKind) {
    Sample sample;
    sample.flags = {true, false, true, true, false};
    sample.numbers = {1, -2, 2147483647, -2147483647 - 1};
    sample.tiers = {{0, 1, 2}, {}, {5}};
    sample.seconds = -1.5e-7f;
    sample.stamp = 1766400000123;
    const auto decoded = DecodeBytes<Sample>(EncodeBytes(sample, "Sample"), "Sample");
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(*decoded, sample);
}

TEST(NrbfRecord, EmptyListsShareOneEmptyArrayPerElementType) {
    Graph graph;
    RecordEncoder().Encode(Sample{}, "Sample", kLibrary, graph);
    size_t booleanArrays = 0;
    for (const ObjectRecord& object : graph.objects) {
        if (object.kind == ObjectRecord::Kind::PrimitiveArray &&
            object.elementType.primitive == PrimitiveType::Boolean) {
            ++booleanArrays;
            EXPECT_EQ(object.count, 0u);
        }
    }
    EXPECT_EQ(booleanArrays, 1u);
    const auto decoded = DecodeBytes<Sample>(EncodeBytes(Sample{}, "Sample"), "Sample");
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(*decoded, Sample{});
}

TEST(NrbfRecord, ListsGrowLikeDotNetLists) {
    const std::pair<size_t, uint32_t> cases[] = {{0, 0},   {1, 4},   {4, 4},   {5, 8},
                                                 {40, 64}, {64, 64}, {65, 128}};
    for (const auto& [count, capacity] : cases) EXPECT_EQ(ListCapacity(count), capacity) << count;
}

TEST(NrbfRecord, AWriteLargerThanTheStreamGrowsItToTheSizeNeeded) {
    // The 8,192-byte item array goes to the stream in two 4,096-byte writes. The first is more than
    // the stream can double into, so the stream grows to exactly what it needs; the second doubles.
    Sample sample;
    sample.flags.assign(8000, true);
    Graph graph;
    RecordEncoder().Encode(sample, "Sample", kLibrary, graph);
    std::vector<uint8_t> bytes;
    const auto written = Writer().Write(graph, bytes);
    ASSERT_TRUE(written.ok());

    // The body follows the array record's element type, Boolean (1): a run of 8,001 ones.
    const auto run = std::search_n(bytes.begin(), bytes.end(), 8001, uint8_t{1});
    ASSERT_NE(run, bytes.end());
    const auto before = static_cast<size_t>(run - bytes.begin()) + 1;
    ASSERT_GT(before, 1024u);
    ASSERT_LE(before, 2048u);  // the stream has doubled to 2,048 when the array body starts
    const size_t afterFirst = before + 4096;
    ASSERT_GT(afterFirst, 2 * 2048u);
    const size_t capacity = std::max(before + 8192, 2 * afterFirst);
    EXPECT_EQ(written->bufferCapacity, bytes.size() > capacity ? 2 * capacity : capacity);
}

TEST(NrbfRecord, RefusesOtherRecordsAndTypes) {
    // Another root class.
    auto wrongRoot = DecodeBytes<Sample>(EncodeBytes(Sample{}, "Other"), "Sample");
    ASSERT_FALSE(wrongRoot.ok());
    EXPECT_NE(wrongRoot.error().find("of type Other, not Sample"), std::string::npos);

    // A member stored with another type than the record's.
    auto retyped = DecodeBytes<Sample>(EncodeBytes(Retyped{}, "Sample"), "Sample");
    ASSERT_FALSE(retyped.ok());
    EXPECT_NE(retyped.error().find("flag"), std::string::npos);

    // A type the record does not use, anywhere in the graph.
    auto foreign = DecodeBytes<Sample>(EncodeBytes(Foreign{}, "Sample"), "Sample");
    ASSERT_FALSE(foreign.ok());
    EXPECT_NE(foreign.error().find("System.Diagnostics.Process"), std::string::npos);
}

TEST(NrbfRecord, MissingMembersKeepDefaultsAndUnknownPrimitivesAreSkipped) {
    const auto decoded = DecodeBytes<Sample>(EncodeBytes(Older{}, "Sample"), "Sample");
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    Sample expected;
    expected.flag = false;
    EXPECT_EQ(*decoded, expected);
}

TEST(NrbfRecord, RefusesListsWhoseSizeExceedsTheirItems) {
    Sample sample;
    sample.numbers = {1, 2, 3};
    Graph graph;
    RecordEncoder().Encode(sample, "Sample", kLibrary, graph);
    // Claim 5 items in the 4-slot array of `numbers`.
    const uint32_t numbers = graph.Slots(graph.root)[6].object;
    graph.SetValue(numbers, 1, Value::Int32(5));
    const auto decoded = RecordDecoder().Decode<Sample>(graph, "Sample");
    ASSERT_FALSE(decoded.ok());
    EXPECT_NE(decoded.error().find("claims 5 items but holds 4"), std::string::npos);
}

TEST(NrbfRecord, ASelfReferencingListIsRefusedNotFollowed) {
    Sample sample;
    sample.tiers = {{1}};
    Graph graph;
    RecordEncoder().Encode(sample, "Sample", kLibrary, graph);
    // Point the outer list's item array slot back at the outer list itself.
    const uint32_t outer = graph.Slots(graph.root)[7].object;
    const uint32_t items = graph.Slots(outer)[0].object;
    graph.SetValue(items, 0, Value::Object(outer));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Writer().Write(graph, bytes).ok());
    const auto decoded = DecodeBytes<Sample>(bytes, "Sample");
    ASSERT_FALSE(decoded.ok());
    EXPECT_NE(decoded.error().find("tiers"), std::string::npos);
}

}  // namespace
