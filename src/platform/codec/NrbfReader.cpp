/*
 * Parses a serialised object stream in one forward pass into a Graph and then links its
 * references. Read checks the header and passes each top-level record to ReadRecord, while
 * ReadInstance and ReadObjectSlot call each other for values nested inline. Tables from stream ids
 * to graph indices are filled on the way; a reference may point forward, so its slot waits in
 * unresolved_ until ResolveReferences runs after the end record. The cursor, the tables and the
 * first error are members, so a Reader handles one stream at a time.
 */
#include "platform/codec/NrbfReader.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "platform/codec/NrbfRecordType.h"

namespace engine::nrbf {
namespace {

// Serves error messages only. It takes the raw byte, since the byte may match no known record
// type.
const char* RecordName(uint8_t type) {
    switch (type) {
        case RecordType::SerializedStreamHeader:
            return "a stream header";
        case RecordType::ClassWithId:
            return "a class record";
        case RecordType::SystemClassWithMembers:
            return "an untyped system class record";
        case RecordType::ClassWithMembers:
            return "an untyped class record";
        case RecordType::SystemClassWithMembersAndTypes:
            return "a system class record";
        case RecordType::ClassWithMembersAndTypes:
            return "a class record";
        case RecordType::BinaryObjectString:
            return "a string record";
        case RecordType::BinaryArray:
            return "an array record";
        case RecordType::MemberPrimitiveTyped:
            return "a typed primitive record";
        case RecordType::MemberReference:
            return "a reference";
        case RecordType::ObjectNull:
            return "a null record";
        case RecordType::MessageEnd:
            return "the end record";
        case RecordType::BinaryLibrary:
            return "a library record";
        case RecordType::ObjectNullMultiple256:
        case RecordType::ObjectNullMultiple:
            return "a run of nulls";
        case RecordType::ArraySinglePrimitive:
            return "a primitive array record";
        default:
            return "an unknown record type";
    }
}

// The records ReadInstance accepts: two that define a class along with the object, and
// ClassWithId, which reuses a layout defined earlier.
bool IsInstanceRecord(uint8_t type) {
    return type == RecordType::ClassWithId || type == RecordType::SystemClassWithMembersAndTypes ||
           type == RecordType::ClassWithMembersAndTypes;
}

// A linear search, for the layout and library tables, whose sizes the limits cap. With equal ids
// the first entry wins; a repeated layout id is caught later, because it is also an object id and
// ResolveReferences refuses duplicates.
uint32_t FindId(const std::vector<std::pair<int32_t, uint32_t>>& table, int32_t id) {
    for (const auto& [key, index] : table) {
        if (key == id) return index;
    }
    return kNone;
}

}  // namespace

// Clears what an earlier run left behind, so a Reader can be used again after success or failure.
// Success answers the number of bytes up to and including the end record, so data may follow it;
// failure leaves the graph empty.
CodecResult<size_t> Reader::Read(std::span<const uint8_t> bytes, Graph& graph) {
    graph.Clear();
    bytes_ = bytes;
    at_ = 0;
    graph_ = &graph;
    slots_ = 0;
    objectIds_.clear();
    layoutIds_.clear();
    libraryIds_.clear();
    unresolved_.clear();
    error_.clear();
    rootObject_ = kNone;
    // The graph stores 32-bit positions. Primitive array bytes are copied one for one from the
    // stream, so this bound keeps their offsets in range.
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) return CodecError{"the stream is too large"};

    uint8_t type = 0;
    int32_t rootId = 0, headerId = 0, major = 0, minor = 0;
    // The chain stops at the first false. Fail answers false, so a condition joined to it by ||
    // sets a message only when the condition does not hold. The header id is read just to step
    // over it.
    bool ok = ReadByte(type) &&
              (type == RecordType::SerializedStreamHeader ||
               Fail("the data does not start with a serialisation stream header")) &&
              ReadInt32(rootId) && ReadInt32(headerId) && ReadInt32(major) && ReadInt32(minor) &&
              ((major == 1 && minor == 0) ||
               Fail(fmt::format("unsupported stream format version {}.{}", major, minor)));
    // Ends only at the end record or on a failure. The offset added to the message is that of the
    // top-level record, even when the fault lies in a value nested inside it.
    for (bool ended = false; ok && !ended;) {
        const size_t recordStart = at_;
        ok = ReadByte(type) && ReadRecord(type, ended);
        if (!ok) error_ += fmt::format(" (record at byte {})", recordStart);
    }
    rootId_ = rootId;
    // Must wait for the last record, since a reference may name an object that comes later in the
    // stream.
    ok = ok && ResolveReferences();
    if (ok) {
        // ResolveReferences leaves kNone here both for an unknown root id and for a stream without
        // objects.
        if (rootObject_ == kNone) {
            ok = Fail(fmt::format("the root object {} is not in the stream", rootId));
        } else if (graph.objects[rootObject_].kind != ObjectRecord::Kind::Instance) {
            ok = Fail("the root object is not a class instance");
        } else {
            graph.root = rootObject_;
        }
    }
    if (!ok) {
        graph.Clear();
        return CodecError{error_};
    }
    return at_;
}

// Measures a finished graph against the limits that reading enforces. Slots are counted as
// ReserveSlots counts them: one for each instance member and each object array element, none for
// primitive arrays. An empty string means that the graph fits.
std::string Reader::ExceedsLimits(const Graph& graph) const {
    uint64_t slots = 0;
    for (const ObjectRecord& object : graph.objects) {
        if (object.kind == ObjectRecord::Kind::Instance) slots += graph.classes[object.layout].memberCount;
        if (object.kind == ObjectRecord::Kind::ObjectArray) slots += object.count;
    }
    if (graph.objects.size() > limits_.maxObjects) {
        return fmt::format("the graph has {} objects; at most {} are read", graph.objects.size(),
                           limits_.maxObjects);
    }
    if (slots > limits_.maxSlots) {
        return fmt::format("the graph has {} member and array slots; at most {} are read", slots,
                           limits_.maxSlots);
    }
    if (graph.classes.size() > limits_.maxClasses) {
        return fmt::format("the graph has {} classes; at most {} are read", graph.classes.size(),
                           limits_.maxClasses);
    }
    if (graph.libraries.size() > limits_.maxLibraries) {
        return fmt::format("the graph has {} libraries; at most {} are read", graph.libraries.size(),
                           limits_.maxLibraries);
    }
    return {};
}

// Keeps the first message, so a later failure on the way out cannot hide the cause. The false
// result lets a check return it directly.
bool Reader::Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
}

bool Reader::Truncated() {
    return Fail(fmt::format("the data ends early, at byte {} of {}", at_, bytes_.size()));
}

// Handles records that stand on their own, with instances starting at depth 0. Nulls and
// references are refused here, because they make sense only inside a slot. The index of a new
// instance is dropped, as later references find the object by its id.
bool Reader::ReadRecord(uint8_t type, bool& ended) {
    uint32_t object = kNone;
    switch (type) {
        case RecordType::BinaryLibrary:
            return ReadLibrary();
        case RecordType::ClassWithId:
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembersAndTypes:
            return ReadInstance(type, 0, object);
        case RecordType::BinaryArray:
            return ReadObjectArray();
        case RecordType::ArraySinglePrimitive:
            return ReadPrimitiveArray();
        case RecordType::MessageEnd:
            ended = true;
            return true;
        default:
            return Fail(fmt::format("unsupported record: {} (type {})", RecordName(type), type));
    }
}

bool Reader::ReadLibrary() {
    int32_t id = 0;
    std::string_view name;
    if (!ReadInt32(id) || !ReadString(name)) return false;
    if (graph_->libraries.size() >= limits_.maxLibraries) return Fail("too many library records");
    // Classes and member types look libraries up by id while parsing, so a second entry with the
    // same id would never be found.
    if (FindId(libraryIds_, id) != kNone) return Fail(fmt::format("library id {} appears twice", id));
    libraryIds_.emplace_back(id, graph_->AddLibrary(name));
    return true;
}

// Notes the index that the next object will get, so the matching Graph call must follow before
// another object is added. Duplicate ids are not looked for here; ResolveReferences checks them
// all at once.
bool Reader::AddObject(int32_t id) {
    if (graph_->objects.size() >= limits_.maxObjects) return Fail("too many objects");
    objectIds_.emplace_back(id, static_cast<uint32_t>(graph_->objects.size()));
    return true;
}

// Reads an object's id, finds or defines its layout, and then reads one value for each member in
// declared order. Depth is 0 for a top-level object and counts the levels of inline nesting
// otherwise. The new object's index goes back through `object`, for the slot that holds an inline
// value.
bool Reader::ReadInstance(uint8_t type, int depth, uint32_t& object) {
    Graph& graph = *graph_;
    int32_t id = 0;
    uint32_t layout = kNone;
    if (!ReadInt32(id)) return false;
    if (type == RecordType::ClassWithId) {
        int32_t metadataId = 0;
        if (!ReadInt32(metadataId)) return false;
        layout = FindId(layoutIds_, metadataId);
        if (layout == kNone) {
            return Fail(
                fmt::format("object {} refers to class metadata {} that is not defined", id, metadataId));
        }
    } else {
        if (!ReadClassLayout(type == RecordType::SystemClassWithMembersAndTypes, layout)) return false;
        // Only value types are written inline inside an owner, so a class defined at a nested
        // level must be one. Later ClassWithId records share the marked layout.
        if (depth > 0) graph.classes[layout].isValueType = true;
        // Registered before the members are read, so that records nested in them can already name
        // this layout.
        layoutIds_.emplace_back(id, layout);
    }
    const uint32_t memberCount = graph.classes[layout].memberCount;
    // A ClassWithId record of a few bytes can claim as many slots as its layout has members, so
    // both limits are tested before the tables grow.
    if (!ReserveSlots(memberCount) || !AddObject(id)) return false;
    object = graph.AddInstance(layout);

    // Positions are copied out as numbers, since they stay right when nested records make the
    // tables move.
    const uint32_t first = graph.objects[object].first;
    const uint32_t firstMember = graph.classes[layout].firstMember;
    for (uint32_t i = 0; i < memberCount; ++i) {
        const TypeRef& declared = graph.memberTypes[firstMember + i];
        if (declared.binaryType == BinaryType::Primitive) {
            const PrimitiveType primitive = declared.primitive;
            const size_t size = PrimitiveSize(primitive);
            if (!Has(size)) return Truncated();
            Value& value = graph.values[first + i];
            value.kind = Value::Kind::Primitive;
            value.primitive = primitive;
            // The slot starts with all bits zero and only the low `size` bytes are overwritten on
            // a little-endian machine. An Int32 of -1 is stored as 0x00000000FFFFFFFF, the same
            // bits that Value::Int32 builds.
            std::memcpy(&value.bits, bytes_.data() + at_, size);
            at_ += size;
            continue;
        }
        // Nested records may grow the tables, so nothing is held by reference across this call.
        uint8_t record = 0;
        if (!ReadByte(record) || !ReadObjectSlot(record, depth, first + i)) return false;
    }
    return true;
}

// Fills one member or array slot from the record found in it: a null, a reference to an object
// stored elsewhere, or a value type written in place. Any other record is an error.
bool Reader::ReadObjectSlot(uint8_t record, int depth, uint32_t valueIndex) {
    // Library records may precede the inline record of a value type from a library not seen yet.
    while (record == RecordType::BinaryLibrary) {
        if (!ReadLibrary() || !ReadByte(record)) return false;
    }
    // The slot was created as null, so there is nothing to store.
    if (record == RecordType::ObjectNull) return true;
    if (record == RecordType::MemberReference) {
        int32_t id = 0;
        if (!ReadInt32(id)) return false;
        // The stream id is parked in `bits` until ResolveReferences swaps it for an index. The
        // cast through uint32_t keeps negative ids intact: -5 is held as 0xFFFFFFFB and cast back
        // later.
        Value& value = graph_->values[valueIndex];
        value.kind = Value::Kind::Object;
        value.object = kNone;
        value.bits = static_cast<uint32_t>(id);
        unresolved_.push_back(valueIndex);
        return true;
    }
    if (IsInstanceRecord(record)) {
        // Each inline level is also a level of recursion, so this limit bounds the stack too. With
        // a limit of 2, slots at depths 0 and 1 may hold inline values and a slot at depth 2 may
        // not.
        if (depth >= limits_.maxInlineDepth) return Fail("value types nest too deeply");
        uint32_t object = kNone;
        if (!ReadInstance(record, depth + 1, object)) return false;
        // Looked up again by index, because the nested read may have moved `values`.
        graph_->values[valueIndex] = Value::Object(object);
        return true;
    }
    return Fail(
        fmt::format("unexpected {} (type {}) where an object value belongs", RecordName(record), record));
}

// The stream holds all member names, then all type codes, then the extra type details, so three
// loops fill one block of members. No other record can come between them, which keeps the block
// unbroken. The class entry itself is added last, once its library is known.
bool Reader::ReadClassLayout(bool isSystem, uint32_t& layout) {
    Graph& graph = *graph_;
    if (graph.classes.size() >= limits_.maxClasses) return Fail("too many class records");
    std::string_view name;
    int32_t memberCount = 0;
    if (!ReadString(name) || !ReadCount(memberCount, "member count")) return false;
    // Each member needs at least a name length byte and a type byte.
    if (!Has(size_t{static_cast<uint32_t>(memberCount)} * 2)) return Truncated();

    const auto firstMember = static_cast<uint32_t>(graph.memberNames.size());
    // The check above limits the count to half of the remaining bytes, so a huge count in a short
    // stream is refused before any memory is reserved for it.
    graph.memberNames.reserve(firstMember + static_cast<uint32_t>(memberCount));
    graph.memberTypes.reserve(firstMember + static_cast<uint32_t>(memberCount));
    for (int32_t i = 0; i < memberCount; ++i) {
        std::string_view memberName;
        if (!ReadString(memberName)) return false;
        graph.memberNames.push_back(memberName);
    }
    for (int32_t i = 0; i < memberCount; ++i) {
        uint8_t binaryType = 0;
        if (!ReadByte(binaryType)) return false;
        TypeRef type;
        // The byte may be outside the enumeration; ReadTypeInfo refuses such a code in the next
        // loop.
        type.binaryType = static_cast<BinaryType>(binaryType);
        graph.memberTypes.push_back(type);
    }
    for (int32_t i = 0; i < memberCount; ++i) {
        if (!ReadTypeInfo(graph.memberTypes[firstMember + i])) return false;
    }
    uint32_t library = kNone;
    if (!isSystem) {
        int32_t libraryId = 0;
        if (!ReadInt32(libraryId)) return false;
        library = FindId(libraryIds_, libraryId);
        // A library record must come before the class that names it, as the id is turned into an
        // index at once.
        if (library == kNone) {
            return Fail(fmt::format("class {} names library {}, which is not defined", name, libraryId));
        }
    }
    graph.classes.push_back({name, library, false, firstMember, static_cast<uint32_t>(memberCount)});
    layout = static_cast<uint32_t>(graph.classes.size() - 1);
    return true;
}

// Reads the details that depend on the type code already set: a primitive code, a class name, or a
// class name with a library id. Codes without a case leave the switch and fail at the end.
bool Reader::ReadTypeInfo(TypeRef& type) {
    switch (type.binaryType) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: {
            uint8_t primitive = 0;
            if (!ReadByte(primitive)) return false;
            type.primitive = static_cast<PrimitiveType>(primitive);
            // Refusing size 0 here means that every primitive member read later has a real width
            // and moves the cursor forward.
            if (PrimitiveSize(type.primitive) == 0)
                return Fail(fmt::format("unsupported primitive type {}", primitive));
            return true;
        }
        case BinaryType::SystemClass:
            return ReadString(type.className);
        case BinaryType::Class: {
            int32_t libraryId = 0;
            if (!ReadString(type.className) || !ReadInt32(libraryId)) return false;
            type.library = FindId(libraryIds_, libraryId);
            if (type.library == kNone) {
                return Fail(
                    fmt::format("type {} names library {}, which is not defined", type.className, libraryId));
            }
            return true;
        }
    }
    return Fail(fmt::format("unsupported member type {} (strings and untyped objects are not read)",
                            static_cast<int>(type.binaryType)));
}

bool Reader::ReadPrimitiveArray() {
    Graph& graph = *graph_;
    int32_t id = 0, length = 0;
    uint8_t primitive = 0;
    if (!ReadInt32(id) || !ReadCount(length, "array length") || !ReadByte(primitive)) return false;
    const auto type = static_cast<PrimitiveType>(primitive);
    const size_t size = PrimitiveSize(type);
    if (size == 0) return Fail(fmt::format("unsupported primitive type {}", primitive));
    // Multiplied as size_t, since 536870912 Int64 values take 4294967296 bytes, which a 32-bit
    // product would wrap to 0. The length is then checked against the remaining bytes before the
    // array is allocated.
    const size_t byteCount = size_t{static_cast<uint32_t>(length)} * size;
    if (!Has(byteCount)) return Truncated();
    if (!AddObject(id)) return false;
    const uint32_t object = graph.AddPrimitiveArray(type, static_cast<uint32_t>(length));
    // An empty array may have a null data pointer, which memcpy must not receive even for a length
    // of 0.
    if (byteCount > 0) std::memcpy(graph.PrimitiveBytes(object).data(), bytes_.data() + at_, byteCount);
    at_ += byteCount;
    return true;
}

bool Reader::ReadObjectArray() {
    Graph& graph = *graph_;
    int32_t id = 0, rank = 0, length = 0;
    uint8_t shape = 0, binaryType = 0;
    if (!ReadInt32(id) || !ReadByte(shape) || !ReadInt32(rank)) return false;
    if (shape != 0 || rank != 1) return Fail("only single-dimensional, zero-based arrays are read");
    if (!ReadCount(length, "array length") || !ReadByte(binaryType)) return false;
    TypeRef element;
    element.binaryType = static_cast<BinaryType>(binaryType);
    if (element.binaryType != BinaryType::SystemClass && element.binaryType != BinaryType::Class) {
        return Fail(fmt::format("unsupported array element type {}", binaryType));
    }
    // A run of nulls covers many slots with a few bytes, so the length cannot be checked against
    // the remaining input. The slot limit is what bounds the allocation.
    if (!ReadTypeInfo(element) || !ReserveSlots(static_cast<uint32_t>(length)) || !AddObject(id))
        return false;
    const uint32_t object = graph.AddObjectArray(element, static_cast<uint32_t>(length));

    const uint32_t first = graph.objects[object].first;
    const auto count = static_cast<uint32_t>(length);
    for (uint32_t slot = 0; slot < count;) {
        uint8_t record = 0;
        if (!ReadByte(record)) return false;
        if (record == RecordType::ObjectNullMultiple256 || record == RecordType::ObjectNullMultiple) {
            uint32_t run = 0;
            if (record == RecordType::ObjectNullMultiple256) {
                uint8_t runByte = 0;
                if (!ReadByte(runByte)) return false;
                run = runByte;
            } else {
                int32_t runCount = 0;
                if (!ReadCount(runCount, "null run")) return false;
                run = static_cast<uint32_t>(runCount);
            }
            // Refusing a run of 0 makes each pass move forward, and subtracting from `count`
            // cannot wrap because `slot` is below it. At slot 3 of 5, a run of 2 fits and a run of
            // 3 fails.
            if (run == 0 || run > count - slot) {
                return Fail(fmt::format("a run of {} nulls does not fit the array of {}", run, length));
            }
            // Skipping is enough, as AddObjectArray made the slots null.
            slot += run;
            continue;
        }
        if (!ReadObjectSlot(record, 0, first + slot)) return false;
        ++slot;
    }
    return true;
}

// Turns the ids parked in slots, and the root id, into object indices, and refuses duplicate
// object ids. An unknown root is no failure here; Read reports it.
bool Reader::ResolveReferences() {
    // Without objects there are no slots, so no reference can be waiting, and the root stays
    // kNone.
    if (objectIds_.empty()) return true;
    // BinaryFormatter numbers objects densely, so ids usually index a small table directly; sparse
    // ids (hand-made or hostile streams) go through a sorted search instead.
    int64_t lowest = objectIds_[0].first, highest = lowest;
    for (const auto& [id, object] : objectIds_) {
        lowest = std::min<int64_t>(lowest, id);
        highest = std::max<int64_t>(highest, id);
    }
    // Needs 64 bits: ids from -2147483648 to 2147483647 span 4294967296 values.
    const auto span = static_cast<uint64_t>(highest - lowest) + 1;
    // Ties the table size to the number of objects. With 100 objects a span of 464 still counts as
    // dense, and 465 goes to the sorted search.
    const bool dense = span <= 4 * uint64_t{objectIds_.size()} + 64;
    if (dense) {
        byId_.assign(span, kNone);
        for (const auto& [id, object] : objectIds_) {
            uint32_t& slot = byId_[static_cast<size_t>(id - lowest)];
            if (slot != kNone) return Fail(fmt::format("object id {} appears twice", id));
            slot = object;
        }
    } else {
        // Puts equal ids side by side for the duplicate check and gives FindSorted the order it
        // relies on.
        std::sort(objectIds_.begin(), objectIds_.end());
        for (size_t i = 1; i < objectIds_.size(); ++i) {
            if (objectIds_[i].first == objectIds_[i - 1].first) {
                return Fail(fmt::format("object id {} appears twice", objectIds_[i].first));
            }
        }
    }
    for (uint32_t valueIndex : unresolved_) {
        Value& value = graph_->values[valueIndex];
        const auto id = static_cast<int32_t>(static_cast<uint32_t>(value.bits));
        // A gap in the dense table holds kNone, so an id within the range that no object has fails
        // in the same way as one outside it.
        value.object = dense ? (id < lowest || id > highest ? kNone : byId_[static_cast<size_t>(id - lowest)])
                             : FindSorted(id);
        if (value.object == kNone) {
            return Fail(fmt::format("a reference to object {}, which the stream does not contain", id));
        }
        value.bits = 0;
    }
    rootObject_ =
        dense ? (rootId_ < lowest || rootId_ > highest ? kNone : byId_[static_cast<size_t>(rootId_ - lowest)])
              : FindSorted(rootId_);
    return true;
}

// Valid only after the sparse branch has sorted objectIds_. Pairs compare by id first and no index
// is below 0, so the search stops at the entry for the id if there is one.
uint32_t Reader::FindSorted(int32_t id) const {
    const auto found = std::lower_bound(objectIds_.begin(), objectIds_.end(), std::pair{id, 0u});
    return found == objectIds_.end() || found->first != id ? kNone : found->second;
}

// Keeps a running total for the whole stream and must be called before the slots are allocated. A
// refused claim is not taken back, since the failure ends the read.
bool Reader::ReserveSlots(uint64_t count) {
    slots_ += count;
    if (slots_ > limits_.maxSlots) {
        return Fail(fmt::format("the graph has more than {} member and array slots", limits_.maxSlots));
    }
    return true;
}

// Counts are signed in the stream. Once negative ones are refused, the casts to uint32_t in the
// callers keep the value.
bool Reader::ReadCount(int32_t& count, const char* what) {
    if (!ReadInt32(count)) return false;
    if (count < 0) return Fail(fmt::format("negative {} {}", what, count));
    return true;
}

}  // namespace engine::nrbf
