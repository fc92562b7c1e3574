// A small model of the object graphs that the MS-NRBF binary format (.NET's BinaryFormatter) carries:
// libraries, class layouts with typed member lists, objects (class instances, arrays of primitives,
// arrays of objects) and the values held in members and array slots.
//
// NrbfWriter turns a graph into the bytes BinaryFormatter writes for it; NrbfReader turns untrusted
// bytes into a graph or an error. Record mappings (NrbfRecord.h) sit on top.
//
// A graph refers to names, it never owns them: graphs built for writing point at static or
// caller-owned text, graphs read from bytes point into those bytes, which must outlive the graph.
// Everything is stored in flat vectors addressed by index, so a graph that is cleared and refilled
// allocates nothing once it has grown.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace engine::nrbf {

inline constexpr uint32_t kNone = 0xFFFFFFFF;

// The primitive types in use, by their code in the format.
enum class PrimitiveType : uint8_t { Boolean = 1, Int32 = 8, Int64 = 9, Single = 11 };
// Bytes of one value; 0 for a code that is not one of the types above.
inline size_t PrimitiveSize(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
            return 1;
        case PrimitiveType::Int32:
        case PrimitiveType::Single:
            return 4;
        case PrimitiveType::Int64:
            return 8;
    }
    return 0;
}

// How a member or an array element is declared, by its code in the format.
enum class BinaryType : uint8_t { Primitive = 0, SystemClass = 3, Class = 4, PrimitiveArray = 7 };

struct TypeRef {
    BinaryType binaryType = BinaryType::Primitive;
    PrimitiveType primitive = PrimitiveType::Int32;  // Primitive, PrimitiveArray
    std::string_view className;                      // SystemClass, Class
    uint32_t library = kNone;                        // Class: index into Graph::libraries

    static TypeRef Primitive(PrimitiveType type) { return {BinaryType::Primitive, type}; }
    static TypeRef PrimitiveArray(PrimitiveType type) { return {BinaryType::PrimitiveArray, type}; }
    static TypeRef SystemClass(std::string_view name) { return {BinaryType::SystemClass, {}, name}; }
    static TypeRef Class(std::string_view name, uint32_t library) {
        return {BinaryType::Class, {}, name, library};
    }
};
bool operator==(const TypeRef& a, const TypeRef& b);

struct ClassLayout {
    std::string_view name;
    uint32_t library = kNone;  // kNone: a system class (the core library, no library record)
    bool isValueType = false;  // enumerations and structs: written inline inside their owner
    uint32_t firstMember = 0;  // into Graph::memberNames and Graph::memberTypes
    uint32_t memberCount = 0;
};

struct Value {
    enum class Kind : uint8_t { Null, Primitive, Object };
    Kind kind = Kind::Null;
    PrimitiveType primitive = PrimitiveType::Int32;
    uint32_t object = kNone;  // Object: index into Graph::objects
    uint64_t bits = 0;        // Primitive: the value's little-endian bytes

    static Value Object(uint32_t index) { return {Kind::Object, {}, index}; }
    static Value Bool(bool v) { return {Kind::Primitive, PrimitiveType::Boolean, kNone, v ? 1u : 0u}; }
    static Value Int32(int32_t v) {
        return {Kind::Primitive, PrimitiveType::Int32, kNone, static_cast<uint32_t>(v)};
    }
    static Value Int64(int64_t v) {
        return {Kind::Primitive, PrimitiveType::Int64, kNone, static_cast<uint64_t>(v)};
    }
    static Value Single(float v) {
        uint32_t raw;
        std::memcpy(&raw, &v, sizeof raw);
        return {Kind::Primitive, PrimitiveType::Single, kNone, raw};
    }

    bool IsPrimitive(PrimitiveType type) const { return kind == Kind::Primitive && primitive == type; }
    // A stored Boolean byte other than 0 reads as true, as .NET reads it.
    bool AsBool() const { return bits != 0; }
    int32_t AsInt32() const { return static_cast<int32_t>(static_cast<uint32_t>(bits)); }
    int64_t AsInt64() const { return static_cast<int64_t>(bits); }
    float AsSingle() const {
        const auto raw = static_cast<uint32_t>(bits);
        float v;
        std::memcpy(&v, &raw, sizeof v);
        return v;
    }
};

struct ObjectRecord {
    enum class Kind : uint8_t { Instance, PrimitiveArray, ObjectArray };
    Kind kind = Kind::Instance;
    uint32_t layout = kNone;  // Instance: index into Graph::classes
    TypeRef elementType;      // arrays
    uint32_t first = 0;       // Instance, ObjectArray: into Graph::values; PrimitiveArray: into arrayBytes
    uint32_t count = 0;       // members or elements
};

class Graph {
public:
    std::vector<std::string_view> libraries;
    std::vector<ClassLayout> classes;
    std::vector<std::string_view> memberNames;
    std::vector<TypeRef> memberTypes;
    std::vector<ObjectRecord> objects;
    std::vector<Value> values;
    std::vector<uint8_t> arrayBytes;
    uint32_t root = kNone;

    // Empties the graph and keeps the storage.
    void Clear();

    // ---- building (indices stay valid as the graph grows; spans and references do not)
    uint32_t AddLibrary(std::string_view name);
    uint32_t AddClass(std::string_view name, uint32_t library, bool isValueType,
                      std::span<const std::string_view> names, std::span<const TypeRef> types);
    // Appends a member to the class added last.
    void AddMember(std::string_view name, const TypeRef& type);
    // An instance whose members all start as null.
    uint32_t AddInstance(uint32_t layout);
    // A zero-filled array of `count` primitives.
    uint32_t AddPrimitiveArray(PrimitiveType type, uint32_t count);
    // An array of `count` null object slots.
    uint32_t AddObjectArray(const TypeRef& elementType, uint32_t count);
    void SetValue(uint32_t object, uint32_t slot, const Value& value) {
        assert(objects[object].kind != ObjectRecord::Kind::PrimitiveArray && slot < objects[object].count);
        values[objects[object].first + slot] = value;
    }

    // ---- reading
    uint32_t FindClass(std::string_view name) const;
    // Member position in the layout, or kNone.
    uint32_t FindMember(uint32_t layout, std::string_view name) const;
    std::string_view MemberName(uint32_t layout, uint32_t member) const {
        return memberNames[classes[layout].firstMember + member];
    }
    const TypeRef& MemberType(uint32_t layout, uint32_t member) const {
        return memberTypes[classes[layout].firstMember + member];
    }
    // Members of an instance, elements of an object array; empty for a primitive array.
    std::span<const Value> Slots(uint32_t object) const {
        const ObjectRecord& record = objects[object];
        if (record.kind == ObjectRecord::Kind::PrimitiveArray) return {};
        return {values.data() + record.first, record.count};
    }
    // The little-endian values of a primitive array; empty for other objects.
    std::span<uint8_t> PrimitiveBytes(uint32_t object) {
        const ObjectRecord& record = objects[object];
        if (record.kind != ObjectRecord::Kind::PrimitiveArray) return {};
        return {arrayBytes.data() + record.first, record.count * PrimitiveSize(record.elementType.primitive)};
    }
    std::span<const uint8_t> PrimitiveBytes(uint32_t object) const {
        return const_cast<Graph*>(this)->PrimitiveBytes(object);
    }
};

}  // namespace engine::nrbf
