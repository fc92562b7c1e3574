// The stored text of a save record, from the record outwards: the record's object graph in the
// binary format of .NET's BinaryFormatter, padded with zero bytes to the capacity of the .NET memory
// stream it would have been written into, Base64, an XOR pass over the Base64 text's UTF-16 code units
// with the encryption key, and URL escaping of the result's UTF-8 bytes. Reading reverses every layer
// and ignores what follows the graph's end record.
//
// The key is a setting; it is validated when the codec is made and never appears in a message.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codec/CodecResult.h"
#include "platform/codec/NrbfGraph.h"
#include "platform/codec/NrbfReader.h"
#include "platform/codec/NrbfRecord.h"
#include "platform/codec/NrbfWriter.h"

class StoredRecordCodec {
public:
    // The library the record classes are written in, unless configured otherwise.
    static constexpr std::string_view DefaultLibraryName =
        "Drivora, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    static constexpr size_t KeyLength = 14;
    // The longest stored text the game reads, and so the longest it writes: far above any real record
    // (a few kilobytes), far below what hurts.
    static constexpr size_t MaxTextBytes = size_t{32} << 20;

    // Refuses a key that is not 14 UTF-16 code units with codes below 256, and an iteration limit
    // below 1. `encryptionKey` is UTF-8 text.
    static engine::CodecResult<StoredRecordCodec> Create(
        std::string_view encryptionKey, int iterationLimit = 500,
        std::string libraryName = std::string(DefaultLibraryName));

    // ---- stored text
    // Refuses a record the reader would refuse: lists, objects or text beyond the reader's limits.
    template <typename Record>
    engine::CodecResult<std::string> EncodeText(const Record& record);
    // Nothing when the text holds no record (the empty text of a missing key).
    template <typename Record>
    engine::CodecResult<std::optional<Record>> DecodeText(std::string_view text);

    // ---- the object graph alone (no padding, Base64 or masking)
    // Refuses a record whose graph the reader would refuse.
    template <typename Record>
    engine::CodecResult<std::vector<uint8_t>> EncodeGraph(const Record& record);
    template <typename Record>
    engine::CodecResult<Record> DecodeGraph(std::span<const uint8_t> bytes);

    // The XOR pass over UTF-16 code units, its own inverse. A text shorter than `iterationLimit` units
    // is masked at every unit; a longer one at every s-th unit from 0, s = length / iterationLimit.
    static void XorPass(std::u16string& text, std::u16string_view key, int iterationLimit);

private:
    StoredRecordCodec(std::u16string key, int iterationLimit, std::string libraryName);

    // Serialised graph (written into `bytes_`, `length` bytes, of a stream grown to `capacity`) to text.
    engine::CodecResult<std::string> TextFromGraph(size_t length, size_t capacity);
    // Stored text to the serialised bytes in `bytes_`; false in `hasRecord` when the text is empty.
    engine::CodecResult<bool> GraphFromText(std::string_view text);
    // Writes graph_ into bytes_ once it is found within the reader's limits.
    engine::CodecResult<size_t> WriteGraph();

    std::u16string key_;
    int iterationLimit_ = 500;
    std::string libraryName_;
    engine::nrbf::Graph graph_;
    engine::nrbf::RecordEncoder encoder_;
    engine::nrbf::RecordDecoder decoder_;
    engine::nrbf::Writer writer_;
    engine::nrbf::Reader reader_;
    std::vector<uint8_t> bytes_;
    size_t capacity_ = 0;
};

template <typename Record>
engine::CodecResult<std::vector<uint8_t>> StoredRecordCodec::EncodeGraph(const Record& record) {
    encoder_.Encode(record, Record::ClassName, libraryName_, graph_);
    const auto written = WriteGraph();
    if (!written) return engine::CodecError{written.error()};
    return std::vector<uint8_t>(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(*written));
}

template <typename Record>
engine::CodecResult<std::string> StoredRecordCodec::EncodeText(const Record& record) {
    encoder_.Encode(record, Record::ClassName, libraryName_, graph_);
    const auto written = WriteGraph();
    if (!written) return engine::CodecError{written.error()};
    return TextFromGraph(*written, capacity_);
}

template <typename Record>
engine::CodecResult<Record> StoredRecordCodec::DecodeGraph(std::span<const uint8_t> bytes) {
    const auto read = reader_.Read(bytes, graph_);
    if (!read) return engine::CodecError{read.error()};
    return decoder_.Decode<Record>(graph_, Record::ClassName);
}

template <typename Record>
engine::CodecResult<std::optional<Record>> StoredRecordCodec::DecodeText(std::string_view text) {
    const auto hasRecord = GraphFromText(text);
    if (!hasRecord) return engine::CodecError{hasRecord.error()};
    if (!*hasRecord) return std::optional<Record>();
    auto record = DecodeGraph<Record>(bytes_);
    if (!record) return engine::CodecError{record.error()};
    return std::optional<Record>(std::move(*record));
}
