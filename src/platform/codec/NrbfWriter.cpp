/*
 * Serialises a graph in two layers: Write drains a queue of objects, and the WriteInstance and
 * WriteMemberValue pair emits one object with the value types nested in it. Other objects met as
 * members or slots are written as references, and Reference queues them on first sight, so their
 * bytes follow later. Ids come from one counter in AssignId that even repeated lookups can move,
 * so the order of the lookups is as much part of the output as the order of the bytes. Put appends
 * to the caller's buffer and tracks the modelled stream capacity on the way.
 */
#include "platform/codec/NrbfWriter.h"

#include <fmt/format.h>

#include "platform/codec/NrbfRecordType.h"

namespace engine::nrbf {
namespace {

// BinaryFormatter hands primitive arrays to the stream in pieces of this size.
constexpr size_t kArrayChunk = 4096;
// .NET's MemoryStream grows to at least this many bytes.
constexpr size_t kMinimumStreamCapacity = 256;
// Keys of libraries share the id lookup with objects, as BinaryFormatter's library names do.
constexpr uint32_t kLibraryKey = 0x80000000u;
// Bounds the recursion of inline value types, which are not queued and so would never end if one
// contained itself. Depth 0 is a queued object; 32 levels below it are written and the next is
// refused.
constexpr int kMaxInlineDepth = 32;

}  // namespace

CodecResult<Writer::Written> Writer::Write(const Graph& graph, std::vector<uint8_t>& out) {
    if (graph.root >= graph.objects.size() ||
        graph.objects[graph.root].kind != ObjectRecord::Kind::Instance) {
        return CodecError{"the graph has no root instance"};
    }
    graph_ = &graph;
    out_ = &out;
    // size_ is the logical end of the output. The vector's own size is only working room until the
    // final resize, so nothing may take out.size() for the bytes written.
    start_ = size_ = out.size();
    // Work in whatever room the buffer already has, so a reused buffer is not grown again.
    out.resize(std::max(out.capacity(), start_ + 256));
    capacity_ = 0;
    // Zero marks a key that has no id yet, which works because the counter starts at 1.
    objectIds_.assign(graph.objects.size(), 0);
    libraryIds_.assign(graph.libraries.size(), 0);
    layoutIds_.assign(graph.classes.size(), 0);
    queue_.clear();
    currentId_ = 1;
    previousKey_ = kNone;
    previousId_ = 0;
    error_.clear();

    // The first lookup on a fresh counter, so the root gets id 1 and the counter stands at 2.
    const int32_t rootId = AssignId(graph.root, false).id;
    PutByte(RecordType::SerializedStreamHeader);
    PutInt32(rootId);
    PutInt32(-1);  // header id
    PutInt32(1);   // major version
    PutInt32(0);   // minor version

    queue_.push_back(graph.root);
    bool ok = true;
    // Writing an object can append to queue_, so the loop goes by index and reads the size again
    // each time; iterators would be invalidated.
    for (size_t next = 0; next < queue_.size() && ok; ++next) {
        const uint32_t object = queue_[next];
        // Set when the object was queued; asking AssignId again here could advance the counter and
        // shift later ids.
        const int32_t id = objectIds_[object];
        switch (graph.objects[object].kind) {
            case ObjectRecord::Kind::Instance:
                ok = WriteInstance(object, id, 0);
                break;
            case ObjectRecord::Kind::PrimitiveArray:
                WritePrimitiveArray(object, id);
                break;
            case ObjectRecord::Kind::ObjectArray:
                ok = WriteObjectArray(object, id);
                break;
        }
    }
    PutByte(RecordType::MessageEnd);
    CatchUpStreamCapacity(size_ - start_);
    // On failure the buffer is cut back to its original length, which drops the partial output and
    // the end record.
    out.resize(ok ? size_ : start_);
    if (!ok) return CodecError{error_};
    return Written{size_ - start_, capacity_};
}

bool Writer::Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
}

Writer::Assigned Writer::AssignId(uint32_t key, bool isValueType) {
    // BinaryFormatter's numbering: a value type is boxed anew each time and takes the negated
    // counter without advancing it; a repeat of the previous lookup is answered from a one-entry
    // cache; every other lookup advances the counter, and a new object takes the counter's old value.
    if (isValueType) return {-currentId_, true};
    // A hit leaves the counter alone. A class whose library was the last lookup can therefore name
    // it again in its record without using up a number.
    if (key == previousKey_) return {previousId_, false};
    ++currentId_;
    int32_t& id = (key & kLibraryKey) ? libraryIds_[key & ~kLibraryKey] : objectIds_[key];
    const bool isNew = id == 0;
    // The counter has already moved, hence the minus one. With the counter at 2, a new key gets id
    // 2 and leaves 3; looking up another known key then leaves 4, so the next new object is 4 and
    // id 3 is never used.
    if (isNew) id = currentId_ - 1;
    previousKey_ = key;
    previousId_ = id;
    return {id, isNew};
}

void Writer::WriteLibraryIfNew(uint32_t library) {
    const Assigned assigned = AssignId(kLibraryKey | library, false);
    if (!assigned.isNew) return;
    PutByte(RecordType::BinaryLibrary);
    PutInt32(assigned.id);
    PutString(graph_->libraries[library]);
}

int32_t Writer::LibraryId(uint32_t library) {
    return AssignId(kLibraryKey | library, false).id;
}

int32_t Writer::Reference(uint32_t object) {
    const Assigned assigned = AssignId(object, false);
    // Queued only on first sight, so an object shared by several owners is written once and cycles
    // end.
    if (assigned.isNew) queue_.push_back(object);
    return assigned.id;
}

// Writes the extra data that follows a member's type byte. Types of the remaining kinds add no
// bytes.
void Writer::WriteTypeInfo(const TypeRef& type) {
    switch (type.binaryType) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray:
            PutByte(static_cast<uint8_t>(type.primitive));
            break;
        case BinaryType::SystemClass:
            PutString(type.className);
            break;
        case BinaryType::Class:
            PutString(type.className);
            // This lookup can advance the counter, so it has to happen at this point in the record
            // and not be gathered beforehand.
            PutInt32(LibraryId(type.library));
            break;
    }
}

bool Writer::WriteInstance(uint32_t object, int32_t id, int depth) {
    const Graph& graph = *graph_;
    const ObjectRecord& record = graph.objects[object];
    if (record.layout >= graph.classes.size())
        return Fail(fmt::format("object {} has no class layout", object));
    const ClassLayout& layout = graph.classes[record.layout];
    const bool isSystem = layout.library == kNone;
    if (!isSystem) {
        if (layout.library >= graph.libraries.size()) {
            return Fail(fmt::format("class {} names a missing library", layout.name));
        }
        WriteLibraryIfNew(layout.library);
    }
    const TypeRef* types = graph.memberTypes.data() + layout.firstMember;
    const std::string_view* names = graph.memberNames.data() + layout.firstMember;

    // Holds the id of the instance that carried the full class record, or 0 before there is one.
    // For a value type that id is negative, and later short records point back at the negative
    // number.
    int32_t& layoutId = layoutIds_[record.layout];
    if (layoutId != 0) {
        PutByte(RecordType::ClassWithId);
        PutInt32(id);
        PutInt32(layoutId);
    } else {
        layoutId = id;
        // Library records cannot stand inside a class record, so the libraries that the member
        // types name go out before it starts.
        for (uint32_t i = 0; i < layout.memberCount; ++i) {
            if (types[i].binaryType != BinaryType::Class) continue;
            if (types[i].library >= graph.libraries.size()) {
                return Fail(fmt::format("member {} of {} names a missing library", names[i], layout.name));
            }
            WriteLibraryIfNew(types[i].library);
        }
        PutByte(isSystem ? RecordType::SystemClassWithMembersAndTypes : RecordType::ClassWithMembersAndTypes);
        PutInt32(id);
        PutString(layout.name);
        PutInt32(static_cast<int32_t>(layout.memberCount));
        // The format wants three separate runs, all names, all type bytes, then all extra type
        // data, so these loops cannot be merged.
        for (uint32_t i = 0; i < layout.memberCount; ++i) PutString(names[i]);
        for (uint32_t i = 0; i < layout.memberCount; ++i) PutByte(static_cast<uint8_t>(types[i].binaryType));
        for (uint32_t i = 0; i < layout.memberCount; ++i) WriteTypeInfo(types[i]);
        if (!isSystem) PutInt32(LibraryId(layout.library));
    }

    const std::span<const Value> members = graph.Slots(object);
    for (uint32_t i = 0; i < layout.memberCount; ++i) {
        if (!WriteMemberValue(types[i], members[i], depth)) {
            // Each level puts its own member in front as the failure travels outwards, giving a
            // path such as "Outer.field: Inner.value: reason".
            error_ = fmt::format("{}.{}: {}", layout.name, names[i], error_);
            return false;
        }
    }
    return true;
}

bool Writer::WriteMemberValue(const TypeRef& type, const Value& value, int depth) {
    const Graph& graph = *graph_;
    if (type.binaryType == BinaryType::Primitive) {
        if (!value.IsPrimitive(type.primitive))
            return Fail("the value does not match the declared primitive type");
        // Little-endian: the low bytes of the payload are the value's bytes.
        switch (PrimitiveSize(type.primitive)) {
            case 1:
                PutByte(static_cast<uint8_t>(value.bits));
                break;
            case 4:
                // Keeps the low 32 bits unchanged, so 0xFFFFFFFF goes out as four FF bytes.
                PutInt32(static_cast<int32_t>(static_cast<uint32_t>(value.bits)));
                break;
            default:
                PutInt64(value.bits);
                break;
        }
        return true;
    }
    if (value.kind == Value::Kind::Null) {
        PutByte(RecordType::ObjectNull);
        return true;
    }
    if (value.kind != Value::Kind::Object || value.object >= graph.objects.size()) {
        return Fail("an object member holds a primitive or a missing object");
    }
    const ObjectRecord& target = graph.objects[value.object];
    const bool inlineValue = target.kind == ObjectRecord::Kind::Instance &&
                             target.layout < graph.classes.size() && graph.classes[target.layout].isValueType;
    if (inlineValue) {
        if (depth >= kMaxInlineDepth) return Fail("value types nest too deeply");
        // The id is taken before WriteInstance looks up the value type's library, since that
        // lookup may advance the counter.
        return WriteInstance(value.object, AssignId(value.object, true).id, depth + 1);
    }
    PutByte(RecordType::MemberReference);
    PutInt32(Reference(value.object));
    return true;
}

void Writer::WritePrimitiveArray(uint32_t object, int32_t id) {
    const ObjectRecord& record = graph_->objects[object];
    const std::span<const uint8_t> bytes = graph_->PrimitiveBytes(object);
    PutByte(RecordType::ArraySinglePrimitive);
    PutInt32(id);
    PutInt32(static_cast<int32_t>(record.count));
    PutByte(static_cast<uint8_t>(record.elementType.primitive));
    // The piece size does not change the bytes, but it does change the modelled capacity. 10000
    // bytes go out as 4096, 4096 and 1808.
    for (size_t at = 0; at < bytes.size(); at += kArrayChunk) {
        Put(bytes.data() + at, std::min(kArrayChunk, bytes.size() - at));
    }
}

bool Writer::WriteObjectArray(uint32_t object, int32_t id) {
    const Graph& graph = *graph_;
    const ObjectRecord& record = graph.objects[object];
    const TypeRef& element = record.elementType;
    if (element.binaryType != BinaryType::SystemClass && element.binaryType != BinaryType::Class) {
        return Fail("object arrays hold classes only");
    }
    if (element.binaryType == BinaryType::Class) {
        if (element.library >= graph.libraries.size()) {
            return Fail("an array's element class names a missing library");
        }
        WriteLibraryIfNew(element.library);
    }
    PutByte(RecordType::BinaryArray);
    PutInt32(id);
    PutByte(0);   // single-dimensional, zero-based
    PutInt32(1);  // rank
    PutInt32(static_cast<int32_t>(record.count));
    PutByte(static_cast<uint8_t>(element.binaryType));
    WriteTypeInfo(element);

    uint32_t nullRun = 0;
    for (const Value& slot : graph.Slots(object)) {
        if (slot.kind == Value::Kind::Null) {
            ++nullRun;
            continue;
        }
        if (slot.kind != Value::Kind::Object || slot.object >= graph.objects.size()) {
            return Fail("an object array slot holds a primitive or a missing object");
        }
        // Pending nulls must go out before the reference, or the slots after them would shift.
        FlushNulls(nullRun);
        PutByte(RecordType::MemberReference);
        PutInt32(Reference(slot.object));
    }
    FlushNulls(nullRun);
    return true;
}

// Picks the shortest record for the run: one null takes 1 byte, 5 take 2 bytes and 300 take 5
// bytes. A run of zero writes nothing, so callers need not test for it, and the reset starts the
// next run.
void Writer::FlushNulls(uint32_t& run) {
    if (run == 1) {
        PutByte(RecordType::ObjectNull);
    } else if (run > 1 && run < 256) {
        PutByte(RecordType::ObjectNullMultiple256);
        PutByte(static_cast<uint8_t>(run));
    } else if (run >= 256) {
        PutByte(RecordType::ObjectNullMultiple);
        PutInt32(static_cast<int32_t>(run));
    }
    run = 0;
}

// Repeats the doublings that small writes would have caused: position 1000 takes the capacity from
// 0 through 256 and 512 to 1024.
void Writer::CatchUpStreamCapacity(size_t position) {
    while (capacity_ < position) capacity_ = capacity_ == 0 ? kMinimumStreamCapacity : capacity_ * 2;
}

void Writer::NoteLargeWrite(size_t size) {
    const size_t position = size_ - start_;
    // Must come first, because the doubling below starts from the capacity that earlier small
    // writes reached. At position 600 with 4096 bytes to come, it rises to 1024, and then to 4696,
    // which is more than twice 1024.
    CatchUpStreamCapacity(position);
    const size_t needed = position + size;
    if (needed > capacity_) capacity_ = std::max({needed, kMinimumStreamCapacity, capacity_ * 2});
}

void Writer::PutString(std::string_view text) {
    // Length in bytes as a 7-bit varint, one byte per write, then the bytes in one write.
    auto length = static_cast<uint32_t>(text.size());
    // Seven bits at a time, lowest first, with the top bit set while more follow: 300 becomes AC
    // 02.
    while (length >= 0x80) {
        PutByte(static_cast<uint8_t>(length | 0x80));
        length >>= 7;
    }
    PutByte(static_cast<uint8_t>(length));
    Put(text.data(), text.size());
}

}  // namespace engine::nrbf
