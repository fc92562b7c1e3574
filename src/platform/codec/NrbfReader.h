// Reads MS-NRBF object graphs from untrusted bytes. Only what plain serialisable classes need is
// understood (the stream header, libraries, classes with typed members, value types inline, arrays
// of primitives, arrays of objects, references, nulls and runs of nulls, the end record); anything
// else is an error. Every count is checked against the bytes that remain and against fixed limits,
// so truncated, oversized, cyclic or hostile input ends in an error message, never in a read out of
// bounds or an unbounded allocation. Bytes after the end record are ignored.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/codec/CodecResult.h"
#include "platform/codec/NrbfGraph.h"

namespace engine::nrbf {

struct ReaderLimits {
    uint32_t maxObjects = 1u << 16;
    uint32_t maxSlots = 1u << 20;  // member values and object-array slots, all objects together
    uint32_t maxClasses = 256;
    uint32_t maxLibraries = 64;
    int maxInlineDepth = 16;  // value types inside value types
};

class Reader {
public:
    explicit Reader(ReaderLimits limits = {}) : limits_(limits) {}

    // Replaces `graph` with the graph in `bytes` and answers the number of bytes up to and including
    // the end record. The graph's names point into `bytes`. A Reader keeps its working storage.
    CodecResult<size_t> Read(std::span<const uint8_t> bytes, Graph& graph);
    // Why a graph this big would be refused when read back (objects, slots, classes, libraries);
    // empty when it is within the limits. Writers check this before they write.
    std::string ExceedsLimits(const Graph& graph) const;

private:
    // Each step answers false once the input is found wanting; the first reason is kept in error_.
    bool ReadRecord(uint8_t type, bool& ended);
    bool ReadLibrary();
    bool ReadInstance(uint8_t type, int depth, uint32_t& object);
    bool ReadClassLayout(bool isSystem, uint32_t& layout);
    bool ReadTypeInfo(TypeRef& type);
    // One member or array slot that holds an object: null, a reference, or a value type inline.
    bool ReadObjectSlot(uint8_t record, int depth, uint32_t valueIndex);
    bool ReadPrimitiveArray();
    bool ReadObjectArray();
    bool ResolveReferences();
    uint32_t FindSorted(int32_t id) const;
    bool ReserveSlots(uint64_t count);
    bool AddObject(int32_t id);  // checks the object limit for the object about to be added

    bool Fail(std::string message);
    bool Truncated();
    bool Has(size_t size) const { return bytes_.size() - at_ >= size; }
    bool ReadByte(uint8_t& value) {
        if (!Has(1)) return Truncated();
        value = bytes_[at_++];
        return true;
    }
    bool ReadInt32(int32_t& value) {
        if (!Has(4)) return Truncated();
        std::memcpy(&value, bytes_.data() + at_, 4);
        at_ += 4;
        return true;
    }
    bool ReadCount(int32_t& count, const char* what);
    // Length in bytes as a 7-bit varint of at most five bytes, then the bytes. Inline, so that the
    // view stays in registers on its way into the graph's tables.
    bool ReadString(std::string_view& text) {
        uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            uint8_t byte = 0;
            if (!ReadByte(byte)) return false;
            if (shift == 28 && byte > 0x07) return Fail("a string length is out of range");
            length |= uint32_t{byte & 0x7Fu} << shift;
            if (!(byte & 0x80)) break;
        }
        if (!Has(length)) return Truncated();
        text = {reinterpret_cast<const char*>(bytes_.data() + at_), length};
        at_ += length;
        return true;
    }

    ReaderLimits limits_;
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
    Graph* graph_ = nullptr;
    uint64_t slots_ = 0;

    std::vector<std::pair<int32_t, uint32_t>> objectIds_;   // id -> object index
    std::vector<std::pair<int32_t, uint32_t>> layoutIds_;   // id of the defining object -> layout
    std::vector<std::pair<int32_t, uint32_t>> libraryIds_;  // id -> library index
    std::vector<uint32_t> unresolved_;  // value indices holding an NRBF id still to be resolved
    std::vector<uint32_t> byId_;        // object index by id - lowest id, for dense ids
    int32_t rootId_ = 0;
    uint32_t rootObject_ = kNone;
    std::string error_;
};

}  // namespace engine::nrbf
