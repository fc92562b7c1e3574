// Graphs read from BinaryFormatter's own output and written again come back byte for byte: the reader
// keeps everything the writer needs, and the writer numbers, orders and folds records as .NET does.
#include <gtest/gtest.h>

#include "codec/SaveRecordFixtures.h"
#include "platform/codec/NrbfReader.h"
#include "platform/codec/NrbfRecord.h"
#include "platform/codec/NrbfWriter.h"

namespace {

using namespace engine::nrbf;

class NrbfFixtures : public ::testing::Test {
protected:
    void SetUp() override {
        cases_ = testing_fixtures::LoadSaveRecordCases();
        ASSERT_EQ(cases_.size(), 2u) << "fixtures not found under DRIVORA_SOURCE_DIR";
    }
    std::vector<testing_fixtures::SaveRecordCase> cases_;
};

TEST_F(NrbfFixtures, ReadThenWriteGivesTheSameBytes) {
    Reader reader;
    Writer writer;
    Graph graph;
    for (const auto& item : cases_) {
        const auto read = reader.Read(item.graph, graph);
        ASSERT_TRUE(read.ok()) << item.name << ": " << read.error();
        EXPECT_EQ(*read, item.graph.size());
        // A graph read from bytes does not know which objects were value types unless they were
        // written inline, and it was: the enumeration of the settings record.
        std::vector<uint8_t> out;
        const auto written = writer.Write(graph, out);
        ASSERT_TRUE(written.ok()) << written.error();
        EXPECT_EQ(out, item.graph) << item.name;
        EXPECT_EQ(written->length, item.graph.size());
    }
}

TEST_F(NrbfFixtures, TheWriterReportsTheDotNetStreamCapacity) {
    // 262 bytes grow a .NET memory stream to 512, 3,988 bytes to 4,096.
    Reader reader;
    Writer writer;
    Graph graph;
    std::vector<size_t> capacities;
    for (const auto& item : cases_) {
        ASSERT_TRUE(reader.Read(item.graph, graph).ok());
        std::vector<uint8_t> out;
        capacities.push_back(writer.Write(graph, out)->bufferCapacity);
    }
    EXPECT_EQ(capacities, (std::vector<size_t>{512, 4096}));
}

TEST_F(NrbfFixtures, TheReaderIgnoresBytesAfterTheEndRecord) {
    Reader reader;
    Graph graph;
    std::vector<uint8_t> padded = cases_[1].graph;
    padded.resize(4096, 0);
    padded.push_back(0xFF);
    const auto read = reader.Read(padded, graph);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(*read, cases_[1].graph.size());
}

TEST_F(NrbfFixtures, ReaderSeesTheRecordStructure) {
    Reader reader;
    Graph graph;
    ASSERT_TRUE(reader.Read(cases_[1].graph, graph).ok());
    ASSERT_EQ(graph.libraries.size(), 1u);
    EXPECT_EQ(graph.libraries[0], "Drivora, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
    const ClassLayout& root = graph.classes[graph.objects[graph.root].layout];
    EXPECT_EQ(root.name, "AnalyticsStore");
    EXPECT_EQ(root.memberCount, 34u);
    EXPECT_NE(graph.FindClass(ListClass::Boolean), kNone);
    EXPECT_NE(graph.FindClass(ListClass::Int32), kNone);
    EXPECT_NE(graph.FindClass(ListClass::Int32List), kNone);
    EXPECT_EQ(graph.classes.size(), 4u);
}

}  // namespace
