#include "platform/codec/PngFrameEncoder.h"

#include <zlib.h>

#include <cassert>
#include <string_view>

namespace engine {
namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Fills in the length of the chunk opened at headerAt, whose data ends the buffer, and appends its CRC.
void CloseChunk(std::vector<uint8_t>& out, size_t headerAt) {
    const size_t dataBytes = out.size() - headerAt - 8;
    for (int k = 0; k < 4; ++k) out[headerAt + k] = static_cast<uint8_t>(dataBytes >> (24 - 8 * k));
    const uLong crc = crc32(0, out.data() + headerAt + 4, static_cast<uInt>(dataBytes + 4));
    PutU32(out, static_cast<uint32_t>(crc));
}

size_t OpenChunk(std::vector<uint8_t>& out, std::string_view type) {
    const size_t at = out.size();
    PutU32(out, 0);
    out.insert(out.end(), type.begin(), type.end());
    return at;
}

}  // namespace

std::vector<uint8_t> PngFrameEncoder::Encode(uint32_t width, uint32_t height, std::span<const uint8_t> rgba,
                                             int level) {
    assert(rgba.size() == size_t{width} * height * 4);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    size_t chunk = OpenChunk(out, "IHDR");
    PutU32(out, width);
    PutU32(out, height);
    out.insert(out.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, filter method 0, not interlaced
    CloseChunk(out, chunk);

    // The rows go through deflate one at a time, each after its filter-type byte (0, none), so the
    // filtered copy of the image is never built.
    z_stream zs{};
    deflateInit(&zs, level);
    chunk = OpenChunk(out, "IDAT");
    const size_t stride = size_t{width} * 4;
    const size_t dataAt = out.size();
    out.resize(dataAt + deflateBound(&zs, static_cast<uLong>((stride + 1) * height)) + 64);
    zs.next_out = out.data() + dataAt;
    zs.avail_out = static_cast<uInt>(out.size() - dataAt);
    uint8_t filter = 0;
    for (uint32_t r = 0; r < height; ++r) {
        zs.next_in = &filter;
        zs.avail_in = 1;
        deflate(&zs, Z_NO_FLUSH);
        zs.next_in = const_cast<uint8_t*>(rgba.data() + r * stride);
        zs.avail_in = static_cast<uInt>(stride);
        deflate(&zs, Z_NO_FLUSH);
    }
    const int finished = deflate(&zs, Z_FINISH);
    assert(finished == Z_STREAM_END);
    (void)finished;
    out.resize(dataAt + zs.total_out);
    deflateEnd(&zs);
    CloseChunk(out, chunk);
    CloseChunk(out, OpenChunk(out, "IEND"));
    return out;
}

std::string PngFrameEncoder::FrameFileName(std::string_view imageFileName, size_t k) {
    const size_t dot = imageFileName.rfind('.');
    const std::string_view stem =
        dot == std::string_view::npos ? imageFileName : imageFileName.substr(0, dot);
    return std::string(stem) + "_frame_" + std::to_string(k) + ".png";
}

}  // namespace engine
