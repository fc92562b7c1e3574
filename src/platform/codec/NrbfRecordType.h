// Record type codes of the MS-NRBF format (the first byte of every record), shared by the reader and
// the writer.
#pragma once

#include <cstdint>

namespace engine::nrbf::RecordType {

inline constexpr uint8_t SerializedStreamHeader = 0;
inline constexpr uint8_t ClassWithId = 1;
inline constexpr uint8_t SystemClassWithMembers = 2;
inline constexpr uint8_t ClassWithMembers = 3;
inline constexpr uint8_t SystemClassWithMembersAndTypes = 4;
inline constexpr uint8_t ClassWithMembersAndTypes = 5;
inline constexpr uint8_t BinaryObjectString = 6;
inline constexpr uint8_t BinaryArray = 7;
inline constexpr uint8_t MemberPrimitiveTyped = 8;
inline constexpr uint8_t MemberReference = 9;
inline constexpr uint8_t ObjectNull = 10;
inline constexpr uint8_t MessageEnd = 11;
inline constexpr uint8_t BinaryLibrary = 12;
inline constexpr uint8_t ObjectNullMultiple256 = 13;
inline constexpr uint8_t ObjectNullMultiple = 14;
inline constexpr uint8_t ArraySinglePrimitive = 15;

}  // namespace engine::nrbf::RecordType
