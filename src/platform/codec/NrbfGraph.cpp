/*
 * Builds and searches the flat tables of an object graph. Each Add function for a library, class
 * or object appends an entry and answers its index, while classes and objects hold only a start
 * and a count into the shared member, value and byte tables. A class needs its full member list
 * before its first instance, because AddInstance takes the number of slots from the layout.
 */
#include "platform/codec/NrbfGraph.h"

#include <cassert>

namespace engine::nrbf {

// Compares only the fields that the binary type uses. Libraries are compared by index, so Class
// types can be matched only within one graph.
bool operator==(const TypeRef& a, const TypeRef& b) {
    if (a.binaryType != b.binaryType) return false;
    switch (a.binaryType) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray:
            return a.primitive == b.primitive;
        case BinaryType::SystemClass:
            return a.className == b.className;
        case BinaryType::Class:
            return a.className == b.className && a.library == b.library;
    }
    // Reached for a code outside the enumeration, which a cast from stream bytes can produce; such
    // a type equals nothing, not even itself.
    return false;
}

void Graph::Clear() {
    libraries.clear();
    classes.clear();
    memberNames.clear();
    memberTypes.clear();
    objects.clear();
    values.clear();
    arrayBytes.clear();
    root = kNone;
}

uint32_t Graph::AddLibrary(std::string_view name) {
    libraries.push_back(name);
    return static_cast<uint32_t>(libraries.size() - 1);
}

uint32_t Graph::AddClass(std::string_view name, uint32_t library, bool isValueType,
                         std::span<const std::string_view> names, std::span<const TypeRef> types) {
    assert(names.size() == types.size());
    classes.push_back({name, library, isValueType, static_cast<uint32_t>(memberNames.size()),
                       static_cast<uint32_t>(names.size())});
    memberNames.insert(memberNames.end(), names.begin(), names.end());
    memberTypes.insert(memberTypes.end(), types.begin(), types.end());
    return static_cast<uint32_t>(classes.size() - 1);
}

void Graph::AddMember(std::string_view name, const TypeRef& type) {
    // A class's members form one block, which can grow only while it ends where the tables end, so
    // only the last class qualifies.
    assert(!classes.empty() && classes.back().firstMember + classes.back().memberCount == memberNames.size());
    memberNames.push_back(name);
    memberTypes.push_back(type);
    ++classes.back().memberCount;
}

// With 10 values stored and a layout of 3 members, the instance starts at 10 and the table grows
// to 13.
uint32_t Graph::AddInstance(uint32_t layout) {
    const uint32_t count = classes[layout].memberCount;
    objects.push_back(
        {ObjectRecord::Kind::Instance, layout, {}, static_cast<uint32_t>(values.size()), count});
    values.resize(values.size() + count);
    return static_cast<uint32_t>(objects.size() - 1);
}

// Here the start counts bytes: after 5 Booleans, an array of 3 Int32 starts at byte 5 and ends at
// 17, so elements need not be aligned.
uint32_t Graph::AddPrimitiveArray(PrimitiveType type, uint32_t count) {
    objects.push_back({ObjectRecord::Kind::PrimitiveArray, kNone, TypeRef::Primitive(type),
                       static_cast<uint32_t>(arrayBytes.size()), count});
    arrayBytes.resize(arrayBytes.size() + size_t{count} * PrimitiveSize(type));
    return static_cast<uint32_t>(objects.size() - 1);
}

uint32_t Graph::AddObjectArray(const TypeRef& elementType, uint32_t count) {
    objects.push_back(
        {ObjectRecord::Kind::ObjectArray, kNone, elementType, static_cast<uint32_t>(values.size()), count});
    values.resize(values.size() + count);
    return static_cast<uint32_t>(objects.size() - 1);
}

uint32_t Graph::FindClass(std::string_view name) const {
    for (uint32_t i = 0; i < classes.size(); ++i) {
        if (classes[i].name == name) return i;
    }
    return kNone;
}

// The answer is relative to the layout, which is the slot number SetValue expects. The first of
// several equal names wins.
uint32_t Graph::FindMember(uint32_t layout, std::string_view name) const {
    const ClassLayout& cls = classes[layout];
    for (uint32_t i = 0; i < cls.memberCount; ++i) {
        if (memberNames[cls.firstMember + i] == name) return i;
    }
    return kNone;
}

}  // namespace engine::nrbf
