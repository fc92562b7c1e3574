// Encoding and decoding the default progress record (first launch, extended to a full catalogue):
// the object graph alone, which is what .NET's serialiser does in about 65 us here (the aim is at
// least 20 times faster), and the whole stored text with its Base64, masking and escaping layers.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/AnalyticsStore.h"
#include "core/StoredRecordCodec.h"
#include "platform/codec/NrbfReader.h"
#include "platform/codec/NrbfRecord.h"
#include "platform/codec/NrbfWriter.h"

namespace {

// A catalogue the size of the game's: 7 bikes, 5 riders, 4 stat groups of 3 tiers, 145 collectables.
AnalyticsStore DefaultProgressRecord() {
    static const std::vector<int32_t> groups = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    AnalyticsStore record;
    record.ExtendToContent({.bikes = 7, .riders = 5, .collectables = 145, .statUpgradeGroupIds = groups});
    record.HasMergedBackToSaveDataManager = true;
    return record;
}

constexpr std::string_view kLibrary = StoredRecordCodec::DefaultLibraryName;

void BM_EncodeProgressGraph(benchmark::State& state) {
    const AnalyticsStore record = DefaultProgressRecord();
    engine::nrbf::RecordEncoder encoder;
    engine::nrbf::Writer writer;
    engine::nrbf::Graph graph;
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        encoder.Encode(record, AnalyticsStore::ClassName, kLibrary, graph);
        bytes.clear();
        benchmark::DoNotOptimize(writer.Write(graph, bytes).ok());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_EncodeProgressGraph)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DecodeProgressGraph(benchmark::State& state) {
    engine::nrbf::RecordEncoder encoder;
    engine::nrbf::Writer writer;
    engine::nrbf::Graph graph;
    std::vector<uint8_t> bytes;
    encoder.Encode(DefaultProgressRecord(), AnalyticsStore::ClassName, kLibrary, graph);
    (void)writer.Write(graph, bytes);
    engine::nrbf::Reader reader;
    engine::nrbf::RecordDecoder decoder;
    for (auto _ : state) {
        (void)reader.Read(bytes, graph);
        auto record = decoder.Decode<AnalyticsStore>(graph, AnalyticsStore::ClassName);
        benchmark::DoNotOptimize(record.ok());
    }
}
BENCHMARK(BM_DecodeProgressGraph)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_EncodeProgressStoredText(benchmark::State& state) {
    const AnalyticsStore record = DefaultProgressRecord();
    auto codec = StoredRecordCodec::Create("Kq7#mZ2!pX9&vR");
    for (auto _ : state) benchmark::DoNotOptimize(codec->EncodeText(record).ok());
}
BENCHMARK(BM_EncodeProgressStoredText)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DecodeProgressStoredText(benchmark::State& state) {
    auto codec = StoredRecordCodec::Create("Kq7#mZ2!pX9&vR");
    const std::string text = *codec->EncodeText(DefaultProgressRecord());
    for (auto _ : state) benchmark::DoNotOptimize(codec->DecodeText<AnalyticsStore>(text).ok());
    state.counters["chars"] = static_cast<double>(text.size());
}
BENCHMARK(BM_DecodeProgressStoredText)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
