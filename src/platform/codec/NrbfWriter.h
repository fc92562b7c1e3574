// Writes object graphs in the MS-NRBF format exactly as .NET's BinaryFormatter writes them: the stream
// header, each library record just before its first use, a full class record (member names and types)
// for the first instance of a class and a short record pointing back at it for later ones, value types
// (enumerations) inline inside their owner, every other object after the root in the order it was
// first referenced, runs of null array slots folded into one record, and the end record.
// Object ids follow BinaryFormatter's numbering, which also advances on lookups of known objects.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/codec/CodecResult.h"
#include "platform/codec/NrbfGraph.h"

namespace engine::nrbf {

static_assert(std::endian::native == std::endian::little,
              "the format and the graph store little-endian values");

class Writer {
public:
    struct Written {
        size_t length = 0;          // bytes appended
        size_t bufferCapacity = 0;  // capacity the .NET memory stream holding them would have grown to
    };

    // Appends the serialised graph to `out`. Fails only on an inconsistent graph: a value that does
    // not fit the type declared for it, an index out of range, or value types nested in themselves.
    // A Writer keeps its working storage, so reusing one allocates nothing once it has grown.
    CodecResult<Written> Write(const Graph& graph, std::vector<uint8_t>& out);

private:
    struct Assigned {
        int32_t id;
        bool isNew;
    };

    // Each step answers false on an inconsistent graph; the first reason is kept in error_.
    Assigned AssignId(uint32_t key, bool isValueType);
    bool WriteInstance(uint32_t object, int32_t id, int depth);
    bool WriteMemberValue(const TypeRef& type, const Value& value, int depth);
    void WritePrimitiveArray(uint32_t object, int32_t id);
    bool WriteObjectArray(uint32_t object, int32_t id);
    void WriteLibraryIfNew(uint32_t library);
    int32_t LibraryId(uint32_t library);
    void WriteTypeInfo(const TypeRef& type);
    void FlushNulls(uint32_t& run);
    int32_t Reference(uint32_t object);
    bool Fail(std::string message);

    void Put(const void* data, size_t size) {
        if (size > kSmallWrite) NoteLargeWrite(size);
        if (size_ + size > out_->size()) out_->resize(std::max(size_ + size, out_->size() * 2));
        std::memcpy(out_->data() + size_, data, size);
        size_ += size;
    }
    // The capacity a .NET MemoryStream reaches under the same writes: whenever a write does not
    // fit, the largest of the size needed, 256 bytes and twice the old capacity. A write of at most
    // 256 bytes therefore only ever doubles it (or makes it 256), so only larger writes are noted as
    // they happen; the doublings up to a position are caught up when needed.
    static constexpr size_t kSmallWrite = 256;
    void CatchUpStreamCapacity(size_t position);
    void NoteLargeWrite(size_t size);
    void PutByte(uint8_t byte) { Put(&byte, 1); }
    void PutInt32(int32_t value) { Put(&value, sizeof value); }
    void PutInt64(uint64_t value) { Put(&value, sizeof value); }
    void PutString(std::string_view text);

    const Graph* graph_ = nullptr;
    std::vector<uint8_t>* out_ = nullptr;
    size_t start_ = 0, size_ = 0, capacity_ = 0;

    std::vector<int32_t> objectIds_, libraryIds_, layoutIds_;
    std::vector<uint32_t> queue_;
    int32_t currentId_ = 1;
    uint32_t previousKey_ = kNone;
    int32_t previousId_ = 0;
    std::string error_;
};

}  // namespace engine::nrbf
