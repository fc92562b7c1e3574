// Base64 with the standard alphabet (A-Z, a-z, 0-9, '+', '/') and '=' padding to whole groups of four.
// Decoding is strict: any other character, a length that is not a multiple of four or misplaced
// padding is reported, never skipped.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codec/CodecResult.h"

namespace engine::Base64 {

std::string Encode(std::span<const uint8_t> bytes);
// Replaces `out` with the encoding of `bytes`, reusing its capacity.
void EncodeInto(std::span<const uint8_t> bytes, std::string& out);

CodecResult<std::vector<uint8_t>> Decode(std::string_view text);
// Replaces `out` with the decoded bytes, reusing its capacity; answers the number of bytes.
CodecResult<size_t> DecodeInto(std::string_view text, std::vector<uint8_t>& out);

}  // namespace engine::Base64
