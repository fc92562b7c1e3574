// Raw deflate data (RFC 1951, without a zlib or gzip wrapper) through zlib. Inflating outside data is
// bounded by the caller's size cap, so a small hostile stream cannot expand without limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/codec/CodecResult.h"

namespace engine::Deflate {

// level: 0 (store) .. 9 (smallest); -1 is zlib's default (6).
std::vector<uint8_t> Compress(std::span<const uint8_t> data, int level = -1);

// Fails on corrupt or truncated data and when the output would exceed maxOutputBytes. Bytes after
// the end of the deflate stream are ignored.
CodecResult<std::vector<uint8_t>> Inflate(std::span<const uint8_t> data, size_t maxOutputBytes);

}  // namespace engine::Deflate
