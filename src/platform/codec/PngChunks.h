// The chunk layout of a PNG file: the 8-byte signature, then chunks of a 4-byte big-endian length, a
// 4-byte type, the data and a CRC, up to IEND. Decoders of outside PNG files (images, animated
// images) walk the chunk lengths with Check before decoding, so that no chunk can make a decoder
// allocate for data the file does not hold; and they cap what a decoder may allocate for one chunk at
// MaxChunkBytes (image data, which decoders stream, excepted).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/codec/CodecResult.h"

namespace engine {

class PngChunks {
public:
    // The largest chunk other than image data (IDAT, and fdAT of animated files) a file may hold,
    // and what a decoder may allocate for one (a decompressed text or colour profile).
    static constexpr size_t MaxChunkBytes = size_t{8} << 20;

    // The number of chunks up to and including IEND; an error for a missing signature, a length
    // beyond the format's 2^31 - 1, a chunk (or its CRC) running past the end of the file, a chunk
    // other than image data above MaxChunkBytes, or a file without IEND.
    static CodecResult<size_t> Check(std::span<const uint8_t> bytes);
};

}  // namespace engine
