// The stored form of the cross-promotion catalogue: every record and field in a tagged little-endian
// layout. Reading checks every length against the data and refuses anything of another layout (an
// older version, other bytes), so stored data the game cannot use is rebuilt rather than misread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/codec/CodecResult.h"
#include "promo/IASAdvertData.h"

class IASAdvertDataCodec {
public:
    static std::vector<uint8_t> Write(const AdJsonFileData& data);
    static engine::CodecResult<AdJsonFileData> Read(std::span<const uint8_t> bytes);
};
