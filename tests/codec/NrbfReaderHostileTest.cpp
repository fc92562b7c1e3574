// The reader on damaged and hostile input: every case ends in an error message; none reads out of
// bounds or allocates without limit (the sanitizer and fuzz builds hold it to that).
#include <gtest/gtest.h>

#include <random>

#include "codec/SaveRecordFixtures.h"
#include "platform/codec/NrbfReader.h"
#include "platform/codec/NrbfRecord.h"

namespace {

using namespace engine::nrbf;

// Little-endian record bytes, written by hand.
struct Bytes {
    std::vector<uint8_t> data;
    Bytes& u8(uint8_t v) {
        data.push_back(v);
        return *this;
    }
    Bytes& i32(int32_t v) {
        // Writes the low byte first, so 0x10000000 becomes 00 00 00 10. The cast to unsigned comes
        // before the shift, so a negative value is cut up as its two's complement bits: -1 becomes
        // four 0xFF bytes.
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Bytes& str(std::string_view s) {
        // The format stores a string length in groups of seven bits, so this single byte is a
        // valid length only for strings below 128 bytes. The cases that need longer or malformed
        // lengths write those bytes themselves.
        u8(static_cast<uint8_t>(s.size()));
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    // Record type 0, then the root id, the header id and version 1.0, 17 bytes in all. A test that
    // names another root must also write an object with that id, or the graph has no root.
    Bytes& header(int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
    // The default id 2 is the library that recordWithArray refers to, so this record has to come
    // before it.
    Bytes& library(int32_t id = 2) { return u8(12).i32(id).str("Lib"); }
    // ClassWithMembersAndTypes `Rec` with one member `items` declared as an Int32 primitive array.
    Bytes& recordWithArray(int32_t id = 1) {
        // Stops after the library id, before the value of `items`. The caller appends that value
        // as a record of its own: 9 and an id for a reference, or 10 for null.
        return u8(5).i32(id).str("Rec").i32(1).str("items").u8(7).u8(8).i32(2);
    }
    Bytes& end() { return u8(11); }
};

struct Loose {  // accepts the analytics record's lists under any of their names
    std::vector<bool> collectables;
    std::vector<std::vector<int32_t>> ownedStatUpgradeTier;
    std::vector<int32_t> equippedPaintId;
    template <typename Self, typename Visitor>
    static void VisitMembers(Self& self, Visitor& visit) {
        visit("collectables", self.collectables);
        visit("ownedStatUpgradeTier", self.ownedStatUpgradeTier);
        visit("equippedPaintId", self.equippedPaintId);
    }
};

// An empty result means the stream was read without error. No expected text can be found in it, so
// a case that is wrongly accepted fails its check.
std::string ReadError(const std::vector<uint8_t>& bytes) {
    Graph graph;
    const auto read = Reader().Read(bytes, graph);
    return read.ok() ? std::string() : read.error();
}

TEST(NrbfReaderHostile, CraftedStreamsEndInAClearError) {
    // Each case is a label, the bytes and a fragment the error must contain. In the null run case,
    // array 3 has 4 slots and record 13 claims 5 nulls. In the huge array case, record 14 covers
    // 0x7fffffff slots in a few bytes, so the size of the data cannot bound the allocation. The
    // overlong length has five groups of seven bits, more than 32 bits can hold; 0x80 0x01 is 128
    // with one byte behind it. In the last case the 10 is consumed as the Boolean's value, not as
    // a null record.
    const std::pair<const char*, std::pair<Bytes, const char*>> cases[] = {
        {"empty", {Bytes{}, "ends early"}},
        {"no header", {Bytes{}.u8(5), "stream header"}},
        {"wrong version", {Bytes{}.u8(0).i32(1).i32(-1).i32(2).i32(0), "version 2.0"}},
        {"no end record", {Bytes{}.header().library(), "ends early"}},
        {"unsupported record", {Bytes{}.header().u8(6).i32(1).str("text").end(), "string record"}},
        {"unknown record", {Bytes{}.header().u8(99), "unknown record"}},
        {"huge member count",
         {Bytes{}.header().library().u8(5).i32(1).str("Rec").i32(0x7fffffff), "ends early"}},
        {"negative member count", {Bytes{}.header().library().u8(5).i32(1).str("Rec").i32(-1), "negative"}},
        {"undefined library", {Bytes{}.header().recordWithArray().u8(9).i32(3).end(), "library 2"}},
        {"undefined metadata", {Bytes{}.header().u8(1).i32(1).i32(7).end(), "metadata 7"}},
        {"missing reference", {Bytes{}.header().library().recordWithArray().u8(9).i32(3).end(), "object 3"}},
        {"missing root", {Bytes{}.header(4).library().recordWithArray().u8(10).end(), "root object 4"}},
        {"duplicate id",
         {Bytes{}.header().library().recordWithArray().u8(10).u8(15).i32(1).i32(0).u8(8).end(),
          "appears twice"}},
        {"primitive array beyond the data",
         {Bytes{}.header().library().recordWithArray().u8(9).i32(3).u8(15).i32(3).i32(0x10000000).u8(8),
          "ends early"}},
        {"negative array length",
         {Bytes{}.header().library().recordWithArray().u8(9).i32(3).u8(15).i32(3).i32(-4).u8(8), "negative"}},
        {"unsupported primitive",
         {Bytes{}.header().library().recordWithArray().u8(9).i32(3).u8(15).i32(3).i32(1).u8(18),
          "primitive type 18"}},
        {"null run past the array",
         {Bytes{}
              .header()
              .library()
              .u8(5)
              .i32(1)
              .str("Rec")
              .i32(1)
              .str("a")
              .u8(3)
              .str("X[]")
              .i32(2)
              .u8(9)
              .i32(3)
              .u8(7)
              .i32(3)
              .u8(0)
              .i32(1)
              .i32(4)
              .u8(3)
              .str("X")
              .u8(13)
              .u8(5)
              .end(),
          "does not fit"}},
        {"huge object array of nulls",
         {Bytes{}
              .header()
              .library()
              .u8(5)
              .i32(1)
              .str("Rec")
              .i32(1)
              .str("a")
              .u8(3)
              .str("X[]")
              .i32(2)
              .u8(9)
              .i32(3)
              .u8(7)
              .i32(3)
              .u8(0)
              .i32(1)
              .i32(0x7fffffff)
              .u8(3)
              .str("X")
              .u8(14)
              .i32(0x7fffffff)
              .end(),
          "slots"}},
        {"jagged array",
         {Bytes{}.header().library().recordWithArray().u8(9).i32(3).u8(7).i32(3).u8(1).i32(1),
          "single-dimensional"}},
        {"string member type",
         {Bytes{}.header().library().u8(5).i32(1).str("Rec").i32(1).str("s").u8(1).i32(2), "member type 1"}},
        {"overlong string length",
         {Bytes{}.header().u8(12).i32(2).u8(0xff).u8(0xff).u8(0xff).u8(0xff).u8(0x7f), "out of range"}},
        {"string beyond the data", {Bytes{}.header().u8(12).i32(2).u8(0x80).u8(0x01).u8('a'), "ends early"}},
        {"a primitive member takes its raw bytes",
         {Bytes{}.header().library().u8(5).i32(1).str("Rec").i32(1).str("b").u8(0).u8(1).i32(2).u8(10),
          "ends early"}},
    };
    for (const auto& [name, entry] : cases) {
        const std::string error = ReadError(entry.first.data);
        EXPECT_NE(error.find(entry.second), std::string::npos) << name << " -> '" << error << "'";
    }
}

TEST(NrbfReaderHostile, DeeplyNestedValueTypesAreRefused) {
    // A value type whose only member is the same value type, inline, two hundred levels deep.
    Bytes bytes;
    // The root is the outermost value, id -1, which is also the object whose metadata the inner
    // levels reuse.
    bytes.header(-1).library();
    for (int depth = 0; depth < 200; ++depth) {
        if (depth == 0) {
            // Only the outermost level spells out the class: one member of type 4, a class `V`
            // from library 2.
            bytes.u8(5).i32(-1).str("V").i32(1).str("v").u8(4).str("V").i32(2).i32(2);
        } else {
            // Record 1 gives a new id and borrows the metadata of object -1, so depth 1 has id -2
            // and depth 199 has id -200.
            bytes.u8(1).i32(-1 - depth).i32(-1);
        }
    }
    // The bytes stop inside the innermost value. The depth error therefore has to come before the
    // reader runs out of data, or the message would be a different one.
    const std::string error = ReadError(bytes.data);
    EXPECT_NE(error.find("nest too deeply"), std::string::npos) << error;
}

TEST(NrbfReaderHostile, EveryTruncationOfARealRecordFails) {
    const auto cases = testing_fixtures::LoadSaveRecordCases();
    // The loader returns an empty list when the fixture file cannot be parsed; without this check
    // the loops below would pass without testing anything.
    ASSERT_FALSE(cases.empty());
    // One reader and one graph serve all the cuts, so each read starts from whatever the failed
    // read before it left behind.
    Reader reader;
    Graph graph;
    for (const auto& item : cases) {
        // Runs from no bytes at all to one byte short of the record. The last cut removes only the
        // end record and must fail too.
        for (size_t length = 0; length < item.graph.size(); ++length) {
            const std::span<const uint8_t> prefix(item.graph.data(), length);
            ASSERT_FALSE(reader.Read(prefix, graph).ok()) << item.name << " cut at " << length;
        }
    }
}

TEST(NrbfReaderHostile, CorruptedRecordsNeverCrashTheReaderOrTheMapping) {
    // Deterministic byte mutations of both real records, through reader and record mapping.
    const auto cases = testing_fixtures::LoadSaveRecordCases();
    // The round number is taken modulo the number of cases below, so an empty list would also
    // divide by zero.
    ASSERT_FALSE(cases.empty());
    // The standard fixes this generator's sequence for a given seed, so a failing round can be
    // repeated on any platform.
    std::mt19937 random(1234);
    Reader reader;
    Graph graph;
    size_t decoded = 0;
    for (int round = 0; round < 20000; ++round) {
        // A fresh copy each round, taking the records in turn, so edits do not pile up from one
        // round to the next.
        std::vector<uint8_t> bytes = cases[round % cases.size()].graph;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < edits; ++i) {
            const size_t at = random() % bytes.size();
            // About a third of the edits write 0xFF, which turns a count negative when it lands in
            // its top byte; the others write a random byte.
            bytes[at] = static_cast<uint8_t>(random() % 3 == 0 ? 0xFF : random());
        }
        // Only a graph that was read goes on to the mapping. Either outcome is accepted there,
        // since an edit may change a plain value and leave a valid record; the test asks only that
        // both steps return.
        if (reader.Read(bytes, graph).ok()) {
            decoded += RecordDecoder().Decode<Loose>(graph, "AnalyticsStore").ok() ? 1 : 0;
        }
    }
    SUCCEED() << decoded << " mutated records still decoded";
}

}  // namespace
