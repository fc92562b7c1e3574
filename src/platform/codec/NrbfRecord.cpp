/*
 * Converts a record to and from an NRBF object graph by visiting its fields by name. When
 * encoding, Begin clears the graph, each field call adds the objects it needs and queues its
 * value, and End turns the queue into the root instance. Decoding visits the same fields twice:
 * after Begin the first pass only gathers the class names the record may contain, CheckClasses
 * holds the graph's classes against them and switches to reading, and the second pass fills the
 * fields. CheckUnknownMembers then looks for members that pass did not ask for. The first error is
 * kept and stops further reading.
 */
#include "platform/codec/NrbfRecord.h"

#include <algorithm>

#include <fmt/format.h>

namespace engine::nrbf {
namespace {

// Macros let adjacent literals join at compile time, so the nested list's name can embed the whole
// name of its inner list. The decoder matches these names as whole text: a list stored under
// another mscorlib version counts as a different type.
#define DRIVORA_CORE_LIBRARY "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089"
#define DRIVORA_INT32_LIST "System.Collections.Generic.List`1[[System.Int32, " DRIVORA_CORE_LIBRARY "]]"

// The encoder writes these member names and the decoder looks members up by them, so both
// directions change together.
constexpr std::string_view kItems = "_items", kSize = "_size", kVersion = "_version";
constexpr std::string_view kEnumValue = "value__";

TypeRef Int32Type() {
    return TypeRef::Primitive(PrimitiveType::Int32);
}

}  // namespace

namespace ListClass {
// The layout caches on both sides compare the address of these texts, not their characters. Pass
// these constants themselves as listClass; a copy of the same text misses the cache.
const std::string_view Boolean =
    "System.Collections.Generic.List`1[[System.Boolean, " DRIVORA_CORE_LIBRARY "]]";
const std::string_view Int32 = DRIVORA_INT32_LIST;
const std::string_view Int32List =
    "System.Collections.Generic.List`1[[" DRIVORA_INT32_LIST ", " DRIVORA_CORE_LIBRARY "]]";
const std::string_view Int32ListArray = DRIVORA_INT32_LIST "[]";
}  // namespace ListClass

#undef DRIVORA_INT32_LIST
#undef DRIVORA_CORE_LIBRARY

// Doubles from 4 as a .NET List does when items are added one by one: 1 to 4 items give 4, 5 give
// 8, 9 give 16. An empty list gets no slots at all.
uint32_t ListCapacity(size_t count) {
    if (count == 0) return 0;
    size_t capacity = 4;
    while (capacity < count) capacity *= 2;
    return static_cast<uint32_t>(capacity);
}

// ---- encoding -------------------------------------------------------------------------------

void RecordEncoder::Begin(std::string_view library, Graph& graph) {
    // Clearing comes first because the library index below must belong to the emptied graph.
    graph.Clear();
    graph_ = &graph;
    library_ = graph.AddLibrary(library);
    names_.clear();
    types_.clear();
    values_.clear();
    // These and listLayouts_ hold indices into the graph, so they must not survive from one graph
    // to the next.
    emptyBooleans_ = emptyInt32s_ = emptyLists_ = kNone;
    listEntries_ = 0;
    listLayouts_.clear();
}

// The root is created last, once all its members are known, so its index comes after the objects
// it refers to. Field pushes name, type and value together, which is why position i means the same
// member in all three lists.
void RecordEncoder::End(std::string_view className) {
    const uint32_t layout = graph_->AddClass(className, library_, false, names_, types_);
    const uint32_t root = graph_->AddInstance(layout);
    for (uint32_t i = 0; i < values_.size(); ++i) graph_->SetValue(root, i, values_[i]);
    graph_->root = root;
}

void RecordEncoder::Field(std::string_view name, const TypeRef& type, const Value& value) {
    names_.push_back(name);
    types_.push_back(type);
    values_.push_back(value);
}

void RecordEncoder::EnumField(std::string_view name, int32_t value, std::string_view enumClass) {
    // An enumeration is a value type: BinaryFormatter writes it inline as its class with value__.
    uint32_t layout = graph_->FindClass(enumClass);
    // The layout is added on the first field of this enumeration and shared by later ones; the
    // instance below is new for each field.
    if (layout == kNone) {
        const std::string_view names[] = {kEnumValue};
        const TypeRef types[] = {Int32Type()};
        layout = graph_->AddClass(enumClass, library_, true, names, types);
    }
    const uint32_t instance = graph_->AddInstance(layout);
    graph_->SetValue(instance, 0, Value::Int32(value));
    Field(name, TypeRef::Class(enumClass, library_), Value::Object(instance));
}

// Adds each list class to the graph once. The member order here fixes the slot numbers that
// NewList fills: 0 items, 1 size, 2 version.
uint32_t RecordEncoder::ListLayout(std::string_view listClass, const TypeRef& itemsType) {
    for (const auto& [name, layout] : listLayouts_) {
        if (name == listClass.data()) return layout;
    }
    const std::string_view names[] = {kItems, kSize, kVersion};
    const TypeRef types[] = {itemsType, Int32Type(), Int32Type()};
    const uint32_t layout = graph_->AddClass(listClass, kNone, false, names, types);
    listLayouts_.emplace_back(listClass.data(), layout);
    return layout;
}

uint32_t RecordEncoder::NewList(std::string_view listClass, const TypeRef& itemsType, uint32_t items,
                                size_t size) {
    // Inner lists are counted as well as the outer one: {{1, 2}, {3}} adds 2 + 1 for the inner
    // lists and 2 for the outer, 5 in all. The decoder's elements_ counts the same way.
    listEntries_ += size;
    const uint32_t list = graph_->AddInstance(ListLayout(listClass, itemsType));
    graph_->SetValue(list, 0, Value::Object(items));
    graph_->SetValue(list, 1, Value::Int32(static_cast<int32_t>(size)));
    graph_->SetValue(list, 2, Value::Int32(static_cast<int32_t>(size)));  // one version step per add
    return list;
}

// Empty lists of one element type share a single zero-length array, created on first need and
// remembered in sharedEmpty. A non-empty list gets its own array, sized to its capacity and not to
// its item count.
uint32_t RecordEncoder::PrimitiveItems(PrimitiveType type, size_t size, uint32_t& sharedEmpty) {
    if (size > 0) return graph_->AddPrimitiveArray(type, ListCapacity(size));
    if (sharedEmpty == kNone) sharedEmpty = graph_->AddPrimitiveArray(type, 0);
    return sharedEmpty;
}

void RecordEncoder::operator()(std::string_view name, const BoolList& list) {
    const TypeRef itemsType = TypeRef::PrimitiveArray(PrimitiveType::Boolean);
    const uint32_t items = PrimitiveItems(PrimitiveType::Boolean, list.size(), emptyBooleans_);
    // The bytes are filled before NewList adds another object, so nothing depends on this pointer
    // staying valid while the graph grows.
    uint8_t* bytes = graph_->PrimitiveBytes(items).data();
    for (size_t i = 0; i < list.size(); ++i) bytes[i] = list[i] ? 1 : 0;
    Field(name, TypeRef::SystemClass(ListClass::Boolean),
          Value::Object(NewList(ListClass::Boolean, itemsType, items, list.size())));
}

uint32_t RecordEncoder::EncodeInt32List(const Int32List& list) {
    const uint32_t items = PrimitiveItems(PrimitiveType::Int32, list.size(), emptyInt32s_);
    if (!list.empty()) std::memcpy(graph_->PrimitiveBytes(items).data(), list.data(), list.size() * 4);
    return NewList(ListClass::Int32, TypeRef::PrimitiveArray(PrimitiveType::Int32), items, list.size());
}

void RecordEncoder::operator()(std::string_view name, const Int32List& list) {
    Field(name, TypeRef::SystemClass(ListClass::Int32), Value::Object(EncodeInt32List(list)));
}

void RecordEncoder::operator()(std::string_view name, const Int32ListList& list) {
    const TypeRef itemsType = TypeRef::SystemClass(ListClass::Int32ListArray);
    // An empty outer list reuses the shared empty array if there is one; otherwise an array is
    // added, and remembered only when the list is empty.
    uint32_t items = emptyLists_;
    if (!list.empty() || items == kNone) {
        items = graph_->AddObjectArray(TypeRef::SystemClass(ListClass::Int32), ListCapacity(list.size()));
        if (list.empty()) emptyLists_ = items;
    }
    // Each pass adds objects to the graph, so the array is addressed by index throughout. With 3
    // inner lists the array has 4 slots, and the last stays as AddObjectArray left it.
    for (size_t i = 0; i < list.size(); ++i) {
        graph_->SetValue(items, static_cast<uint32_t>(i), Value::Object(EncodeInt32List(list[i])));
    }
    Field(name, TypeRef::SystemClass(ListClass::Int32List),
          Value::Object(NewList(ListClass::Int32List, itemsType, items, list.size())));
}

// ---- decoding -------------------------------------------------------------------------------

void RecordDecoder::Begin(const Graph& graph) {
    graph_ = &graph;
    // seen_ and shapes_ are not reset here: CheckClasses sizes them once the root layout is known.
    rootLayout_ = kNone;
    reading_ = false;
    nextMember_ = 0;
    elements_ = 0;
    allowed_.clear();
    error_ = {};
}

void RecordDecoder::Allow(std::string_view className) {
    if (std::find(allowed_.begin(), allowed_.end(), className) == allowed_.end())
        allowed_.push_back(className);
}

// A non-empty message is what marks the decoder as failed, so later errors, often consequences of
// the first, do not replace it.
bool RecordDecoder::Fail(std::string message) {
    if (error_.message.empty()) error_.message = std::move(message);
    return false;
}

// Call between the two field passes. On failure reading_ stays false, so another pass over the
// fields changes no values.
void RecordDecoder::CheckClasses(std::string_view className) {
    const Graph& graph = *graph_;
    if (graph.root >= graph.objects.size() ||
        graph.objects[graph.root].kind != ObjectRecord::Kind::Instance) {
        Fail("the graph has no root object");
        return;
    }
    rootLayout_ = graph.objects[graph.root].layout;
    if (graph.classes[rootLayout_].name != className) {
        Fail(fmt::format("the stored record is of type {}, not {}", graph.classes[rootLayout_].name,
                         className));
        return;
    }
    Allow(className);
    // The whole class table is checked, including classes that no object uses.
    for (const ClassLayout& layout : graph.classes) {
        if (std::find(allowed_.begin(), allowed_.end(), layout.name) == allowed_.end()) {
            Fail(fmt::format("the graph contains the type {}, which a {} does not use", layout.name,
                             className));
            return;
        }
    }
    seen_.assign(graph.classes[rootLayout_].memberCount, false);
    shapes_.assign(graph.classes.size(), {});
    reading_ = true;
}

// Needs a successful CheckClasses and a finished second pass, which set rootLayout_ and seen_. An
// extra primitive member, say an Int32, is tolerated; an extra list or enumeration is an error.
void RecordDecoder::CheckUnknownMembers() {
    for (uint32_t i = 0; i < seen_.size(); ++i) {
        const TypeRef& type = graph_->MemberType(rootLayout_, i);
        if (!seen_[i] && type.binaryType != BinaryType::Primitive) {
            Fail(fmt::format("unknown member {} of type {}", graph_->MemberName(rootLayout_, i),
                             type.className));
            return;
        }
    }
}

// Null means the member is absent or an error is set; either way the caller leaves its field as it
// was.
const Value* RecordDecoder::Member(std::string_view name, const TypeRef& type) {
    if (!error_.message.empty()) return nullptr;
    const Graph& graph = *graph_;
    // Members almost always come in the record's own order: try the next position first.
    uint32_t member = nextMember_;
    if (member >= seen_.size() || graph.MemberName(rootLayout_, member) != name) {
        member = graph.FindMember(rootLayout_, name);
    }
    // nextMember_ stays put for an absent member. With A and C stored and A, B, C asked for, B is
    // not found and C still matches at position 1 without a search.
    if (member == kNone) return nullptr;
    nextMember_ = member + 1;
    seen_[member] = true;
    const TypeRef& declared = graph.MemberType(rootLayout_, member);
    // Class types are compared by name alone, because a library index has meaning only within its
    // own graph and EnumField passes kNone for it.
    const bool sameType =
        declared.binaryType == type.binaryType &&
        (type.binaryType == BinaryType::Class ? declared.className == type.className : declared == type);
    if (!sameType) {
        Fail(fmt::format("member {} is stored with another type", name));
        return nullptr;
    }
    return &graph.Slots(graph.root)[member];
}

// Callers seed `out` with the field's current value, so an absent member keeps its default.
void RecordDecoder::Primitive(std::string_view name, PrimitiveType type, Value& out) {
    if (!reading_) return;
    if (const Value* value = Member(name, TypeRef::Primitive(type))) out = *value;
}

void RecordDecoder::operator()(std::string_view name, bool& value) {
    Value stored = Value::Bool(value);
    Primitive(name, PrimitiveType::Boolean, stored);
    value = stored.AsBool();
}

void RecordDecoder::operator()(std::string_view name, int32_t& value) {
    Value stored = Value::Int32(value);
    Primitive(name, PrimitiveType::Int32, stored);
    value = stored.AsInt32();
}

void RecordDecoder::operator()(std::string_view name, int64_t& value) {
    Value stored = Value::Int64(value);
    Primitive(name, PrimitiveType::Int64, stored);
    value = stored.AsInt64();
}

void RecordDecoder::operator()(std::string_view name, float& value) {
    Value stored = Value::Single(value);
    Primitive(name, PrimitiveType::Single, stored);
    value = stored.AsSingle();
}

// Member checks only the declared type, so the object actually held is checked again below: its
// class name, and that value__ is an Int32. A null is refused here, unlike a null list.
void RecordDecoder::EnumField(std::string_view name, int32_t& value, std::string_view enumClass) {
    if (!reading_) return Allow(enumClass);
    const Value* stored = Member(name, TypeRef::Class(enumClass, kNone));
    if (!stored) return;
    const Graph& graph = *graph_;
    if (stored->kind != Value::Kind::Object ||
        graph.objects[stored->object].kind != ObjectRecord::Kind::Instance) {
        Fail(fmt::format("member {} does not hold a {}", name, enumClass));
        return;
    }
    const uint32_t layout = graph.objects[stored->object].layout;
    const uint32_t member = graph.FindMember(layout, kEnumValue);
    if (graph.classes[layout].name != enumClass || member == kNone ||
        !(graph.MemberType(layout, member) == Int32Type())) {
        Fail(fmt::format("member {} does not hold a {}", name, enumClass));
        return;
    }
    value = graph.Slots(stored->object)[member].AsInt32();
}

// Answers the index of the item array and sets `size` to the used part of it. kNone without an
// error means a null list; with an error, a malformed one.
uint32_t RecordDecoder::ListItems(std::string_view name, const Value& value, std::string_view listClass,
                                  const TypeRef& itemsType, uint32_t& size) {
    size = 0;
    const Graph& graph = *graph_;
    if (value.kind == Value::Kind::Null) return kNone;
    // The kind is tested first because value.object is an index only for that kind. A class
    // already verified passes on the pointer comparison and skips comparing names.
    if (value.kind != Value::Kind::Object ||
        graph.objects[value.object].kind != ObjectRecord::Kind::Instance ||
        (shapes_[graph.objects[value.object].layout].listClass != listClass.data() &&
         graph.classes[graph.objects[value.object].layout].name != listClass)) {
        Fail(fmt::format("{} does not hold a list of the expected type", name));
        return kNone;
    }
    // Every list of one class has the same layout: its members are looked up once.
    const uint32_t layout = graph.objects[value.object].layout;
    ListShape& shape = shapes_[layout];
    // A cached shape also skips the check against itemsType, so one listClass must always come
    // with the same itemsType.
    if (shape.listClass != listClass.data()) {
        shape.items = graph.FindMember(layout, kItems);
        shape.size = graph.FindMember(layout, kSize);
        if (shape.items == kNone || shape.size == kNone ||
            !(graph.MemberType(layout, shape.items) == itemsType) ||
            !(graph.MemberType(layout, shape.size) == Int32Type())) {
            Fail(fmt::format("the list in {} lacks its items or size", name));
            return kNone;
        }
        // Set only after the checks pass, so a filled listClass marks a verified layout.
        shape.listClass = listClass.data();
    }
    const std::span<const Value> members = graph.Slots(value.object);
    const Value& items = members[shape.items];
    const int32_t storedSize = members[shape.size].AsInt32();
    if (items.kind != Value::Kind::Object) {
        Fail(fmt::format("the list in {} has no item array", name));
        return kNone;
    }
    const ObjectRecord& array = graph.objects[items.object];
    // The object branch accepts only arrays of Int32 lists. Another kind of nested list needs its
    // element type handled here.
    const bool arrayFits = itemsType.binaryType == BinaryType::PrimitiveArray
                               ? array.kind == ObjectRecord::Kind::PrimitiveArray &&
                                     array.elementType.primitive == itemsType.primitive
                               : array.kind == ObjectRecord::Kind::ObjectArray &&
                                     array.elementType == TypeRef::SystemClass(ListClass::Int32);
    if (!arrayFits) {
        Fail(fmt::format("the item array of the list in {} has the wrong type", name));
        return kNone;
    }
    // The negative test must precede the cast. A size of 3 in an array of 4 is normal spare
    // capacity; a size of 5 is refused.
    if (storedSize < 0 || static_cast<uint32_t>(storedSize) > array.count) {
        Fail(fmt::format("the list in {} claims {} items but holds {}", name, storedSize, array.count));
        return kNone;
    }
    // Runs over all lists of the record and is checked before the caller allocates. A list
    // referred to from several slots counts each time, since each reference is copied out.
    elements_ += static_cast<uint32_t>(storedSize);
    if (elements_ > kMaxRecordListEntries) {
        Fail("the record's lists are too large");
        return kNone;
    }
    size = static_cast<uint32_t>(storedSize);
    return items.object;
}

void RecordDecoder::operator()(std::string_view name, BoolList& list) {
    const TypeRef itemsType = TypeRef::PrimitiveArray(PrimitiveType::Boolean);
    if (!reading_) return Allow(ListClass::Boolean);
    const Value* stored = Member(name, TypeRef::SystemClass(ListClass::Boolean));
    if (!stored) return;
    uint32_t size = 0;
    const uint32_t items = ListItems(name, *stored, ListClass::Boolean, itemsType, size);
    // A null list ends up empty, whereas an absent member returned above and left the list
    // untouched.
    list.clear();
    if (items == kNone) return;
    const uint8_t* bytes = graph_->PrimitiveBytes(items).data();
    list.assign(bytes, bytes + size);  // any byte but 0 reads as true, as .NET reads it
}

void RecordDecoder::ReadInt32List(std::string_view name, const Value& value, Int32List& list) {
    uint32_t size = 0;
    const uint32_t items =
        ListItems(name, value, ListClass::Int32, TypeRef::PrimitiveArray(PrimitiveType::Int32), size);
    list.clear();
    if (items == kNone) return;
    list.resize(size);
    // Widening to size_t keeps the byte count from wrapping in 32 bits. The values are copied
    // without byte swapping, as the encoder copies them in.
    if (size > 0) std::memcpy(list.data(), graph_->PrimitiveBytes(items).data(), size_t{size} * 4);
}

void RecordDecoder::operator()(std::string_view name, Int32List& list) {
    if (!reading_) return Allow(ListClass::Int32);
    if (const Value* stored = Member(name, TypeRef::SystemClass(ListClass::Int32)))
        ReadInt32List(name, *stored, list);
}

void RecordDecoder::operator()(std::string_view name, Int32ListList& list) {
    // The inner lists are objects of a class of their own, so both names must be allowed.
    if (!reading_) {
        Allow(ListClass::Int32List);
        return Allow(ListClass::Int32);
    }
    const Value* stored = Member(name, TypeRef::SystemClass(ListClass::Int32List));
    if (!stored) return;
    uint32_t size = 0;
    const uint32_t items =
        ListItems(name, *stored, ListClass::Int32List, TypeRef::SystemClass(ListClass::Int32ListArray), size);
    list.clear();
    if (items == kNone) return;
    // The inner lists start empty. The loop stops at the first error and leaves the rest that way,
    // so the result counts only if no error was set.
    list.resize(size);
    const std::span<const Value> slots = graph_->Slots(items);
    // A null inner list reads as an empty one.
    for (uint32_t i = 0; i < size && error_.message.empty(); ++i) ReadInt32List(name, slots[i], list[i]);
}

}  // namespace engine::nrbf
