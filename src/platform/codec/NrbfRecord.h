// Record mappings: plain C++ records to and from NRBF graphs, in the shape BinaryFormatter gives a
// serialisable class whose fields are booleans, 32- and 64-bit integers, floats, enumerations and the
// generic lists List<bool>, List<int> and List<List<int>>.
//
// A record lists its fields once, in declaration order, in a static member template:
//     template <typename Self, typename Visitor>
//     static void VisitMembers(Self& self, Visitor& visit) {
//         visit("SoundEnabled", self.SoundEnabled);
//         visit("ControlMethod", self.ControlMethod, "GameManager+ControlMethods");  // enumeration
//     }
// The encoder and the decoder here, and the JSON mapping (RecordJson.h), are visitors of that list.
//
// Lists are written as .NET holds a list that was filled one Add at a time: the item array has the
// capacity List<T> grows to (4, 8, 16, ...), the version counts the adds, and every empty list of one
// element type shares that type's single empty array.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/codec/CodecResult.h"
#include "platform/codec/NrbfGraph.h"

namespace engine::nrbf {

// .NET names of the generic list classes, qualified with the core library as BinaryFormatter does.
namespace ListClass {
extern const std::string_view Boolean;         // List<bool>
extern const std::string_view Int32;           // List<int>
extern const std::string_view Int32List;       // List<List<int>>
extern const std::string_view Int32ListArray;  // List<int>[], the item array of List<List<int>>
}  // namespace ListClass

// The capacity a List<T> has after `count` single adds: 0, then 4, doubling as it fills.
uint32_t ListCapacity(size_t count);

template <typename T>
concept Enumeration = std::is_enum_v<T> && sizeof(T) == sizeof(int32_t);

// List entries a decoded record may hold, all its lists together: far above any real record, far below
// what hurts. The encoder counts the same way, so that nothing is written that cannot be read back.
inline constexpr size_t kMaxRecordListEntries = size_t{1} << 22;

using BoolList = std::vector<bool>;
using Int32List = std::vector<int32_t>;
using Int32ListList = std::vector<std::vector<int32_t>>;

class RecordEncoder {
public:
    // Replaces `graph` with the graph of `record`: an instance of class `className` in `library`.
    // The graph refers to both names and to the records' member names, which must outlive it.
    template <typename Record>
    void Encode(const Record& record, std::string_view className, std::string_view library, Graph& graph) {
        Begin(library, graph);
        Record::VisitMembers(record, *this);
        End(className);
    }
    // The entries of every list of the record encoded last, counted as the decoder counts them.
    size_t listEntries() const { return listEntries_; }

    // ---- visitor
    void operator()(std::string_view name, bool value) {
        Field(name, TypeRef::Primitive(PrimitiveType::Boolean), Value::Bool(value));
    }
    void operator()(std::string_view name, int32_t value) {
        Field(name, TypeRef::Primitive(PrimitiveType::Int32), Value::Int32(value));
    }
    void operator()(std::string_view name, int64_t value) {
        Field(name, TypeRef::Primitive(PrimitiveType::Int64), Value::Int64(value));
    }
    void operator()(std::string_view name, float value) {
        Field(name, TypeRef::Primitive(PrimitiveType::Single), Value::Single(value));
    }
    void operator()(std::string_view name, const BoolList& list);
    void operator()(std::string_view name, const Int32List& list);
    void operator()(std::string_view name, const Int32ListList& list);
    template <Enumeration E>
    void operator()(std::string_view name, E value, std::string_view enumClass) {
        EnumField(name, static_cast<int32_t>(value), enumClass);
    }

private:
    void Begin(std::string_view library, Graph& graph);
    // Adds the record's class and instance once its members are known.
    void End(std::string_view className);
    void Field(std::string_view name, const TypeRef& type, const Value& value);
    void EnumField(std::string_view name, int32_t value, std::string_view enumClass);
    uint32_t ListLayout(std::string_view listClass, const TypeRef& itemsType);
    uint32_t NewList(std::string_view listClass, const TypeRef& itemsType, uint32_t items, size_t size);
    uint32_t PrimitiveItems(PrimitiveType type, size_t size, uint32_t& sharedEmpty);
    uint32_t EncodeInt32List(const Int32List& list);

    Graph* graph_ = nullptr;
    uint32_t library_ = kNone;
    // The record's members, gathered in one pass over its fields.
    std::vector<std::string_view> names_;
    std::vector<TypeRef> types_;
    std::vector<Value> values_;
    uint32_t emptyBooleans_ = kNone, emptyInt32s_ = kNone, emptyLists_ = kNone;
    size_t listEntries_ = 0;
    // The layouts of the list classes added so far, by the address of their (static) name.
    std::vector<std::pair<const char*, uint32_t>> listLayouts_;
};

class RecordDecoder {
public:
    // The record in `graph`, whose root must be an instance of `className` (from any library). Members
    // are matched by name: members the record lacks keep their defaults, members the record does not
    // know are skipped when they hold primitives. Any class in the graph other than the record's own,
    // its enumerations and its list types is refused.
    template <typename Record>
    CodecResult<Record> Decode(const Graph& graph, std::string_view className) {
        Record record;
        Begin(graph);
        Record::VisitMembers(record, *this);
        CheckClasses(className);
        if (error_.message.empty()) Record::VisitMembers(record, *this);
        if (error_.message.empty()) CheckUnknownMembers();
        if (!error_.message.empty()) return std::move(error_);
        return record;
    }

    // ---- visitor
    void operator()(std::string_view name, bool& value);
    void operator()(std::string_view name, int32_t& value);
    void operator()(std::string_view name, int64_t& value);
    void operator()(std::string_view name, float& value);
    void operator()(std::string_view name, BoolList& list);
    void operator()(std::string_view name, Int32List& list);
    void operator()(std::string_view name, Int32ListList& list);
    template <Enumeration E>
    void operator()(std::string_view name, E& value, std::string_view enumClass) {
        int32_t raw = static_cast<int32_t>(value);
        EnumField(name, raw, enumClass);
        value = static_cast<E>(raw);
    }

private:
    void Begin(const Graph& graph);
    void CheckClasses(std::string_view className);
    void CheckUnknownMembers();
    void Allow(std::string_view className);
    // The member's value when it exists with the declared type `type`; nullptr when it is absent.
    const Value* Member(std::string_view name, const TypeRef& type);
    void Primitive(std::string_view name, PrimitiveType type, Value& out);
    void EnumField(std::string_view name, int32_t& value, std::string_view enumClass);
    // The item array and size of the list `value` refers to; kNone for a null list.
    uint32_t ListItems(std::string_view name, const Value& value, std::string_view listClass,
                       const TypeRef& itemsType, uint32_t& size);
    void ReadInt32List(std::string_view name, const Value& value, Int32List& list);
    bool Fail(std::string message);

    const Graph* graph_ = nullptr;
    uint32_t rootLayout_ = kNone;
    bool reading_ = false;
    uint32_t nextMember_ = 0;
    size_t elements_ = 0;
    std::vector<std::string_view> allowed_;
    std::vector<bool> seen_;
    // Per graph layout: the list class it was found to be and where its items and size are.
    struct ListShape {
        const char* listClass = nullptr;
        uint32_t items = kNone, size = kNone;
    };
    std::vector<ListShape> shapes_;
    CodecError error_;
};

}  // namespace engine::nrbf
