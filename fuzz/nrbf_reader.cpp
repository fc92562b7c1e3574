// Untrusted bytes through the object-graph reader, the mapping of both save records and the writer.
// Whatever the input, each stage either succeeds or reports an error; a graph the reader accepts is
// written again and must read back and write to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/AnalyticsStore.h"
#include "core/SettingsStore.h"
#include "platform/codec/NrbfReader.h"
#include "platform/codec/NrbfRecord.h"
#include "platform/codec/NrbfWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::nrbf::Reader reader;
    static engine::nrbf::Writer writer;
    static engine::nrbf::RecordDecoder decoder;
    static engine::nrbf::Graph graph, again;
    if (!reader.Read(std::span<const uint8_t>(data, size), graph)) return 0;

    (void)decoder.Decode<AnalyticsStore>(graph, AnalyticsStore::ClassName);
    (void)decoder.Decode<SettingsStore>(graph, SettingsStore::ClassName);

    std::vector<uint8_t> written;
    if (!writer.Write(graph, written)) return 0;
    if (!reader.Read(written, again)) abort();  // the writer produced something the reader refuses
    std::vector<uint8_t> rewritten;
    if (!writer.Write(again, rewritten) || rewritten != written) abort();
    return 0;
}
