/*
 * Builds PNG data in memory, using zlib for the compression and the checksums. Both public methods
 * begin with Header, append chunks through PutChunk and close with IEND. Pixels pass through
 * CompressedRows, which needs width * height * 4 bytes in each image.
 */
#include "ApngWriter.h"

#include <zlib.h>

#include <string_view>

namespace promoimages {
namespace {

// Highest byte first, as PNG stores its numbers: 256 becomes 0, 0, 1, 0.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// The length counts the data alone, while the checksum covers the type and the data, hence typeAt.
// An empty IEND has length 0 and a checksum over its four letters.
void PutChunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& data) {
    PutU32(out, static_cast<uint32_t>(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
    PutU32(out, static_cast<uint32_t>(crc));
}

// Scanlines with filter type 0 (none), deflated.
std::vector<uint8_t> CompressedRows(const RgbaImage& image) {
    const size_t stride = static_cast<size_t>(image.width) * 4;
    std::vector<uint8_t> raw;
    // Each row carries one filter byte before its pixels: 256 pixels make 1024 + 1 bytes.
    raw.reserve((stride + 1) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        const auto row = image.pixels.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<size_t>(y));
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(stride));
    }
    // compressBound gives the worst case, so the buffer is large enough for any content. compress2
    // then replaces `size` with the length really used, and the resize cuts off the rest.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(size);
    compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
    packed.resize(size);
    return packed;
}

std::vector<uint8_t> Header(const RgbaImage& image) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    PutU32(ihdr, static_cast<uint32_t>(image.width));
    PutU32(ihdr, static_cast<uint32_t>(image.height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    PutChunk(out, "IHDR", ihdr);
    return out;
}

}  // namespace

std::vector<uint8_t> ApngWriter::EncodeStill(const RgbaImage& image) {
    std::vector<uint8_t> out = Header(image);
    PutChunk(out, "IDAT", CompressedRows(image));
    PutChunk(out, "IEND", {});
    return out;
}

std::vector<uint8_t> ApngWriter::EncodeAnimated(const std::vector<AnimationFrame>& frames) {
    if (frames.empty()) return {};
    const RgbaImage& first = frames.front().image;
    std::vector<uint8_t> out = Header(first);
    std::vector<uint8_t> actl;
    PutU32(actl, static_cast<uint32_t>(frames.size()));
    PutU32(actl, 0);  // loop for ever
    PutChunk(out, "acTL", actl);

    // Shared by fcTL and fdAT, which must number on without gaps. Three frames give fcTL 0, fcTL
    // 1, fdAT 2, fcTL 3, fdAT 4.
    uint32_t sequence = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const AnimationFrame& frame = frames[i];
        std::vector<uint8_t> fctl;
        PutU32(fctl, sequence++);
        PutU32(fctl, static_cast<uint32_t>(first.width));
        PutU32(fctl, static_cast<uint32_t>(first.height));
        // The x and y offsets: each frame starts at the canvas corner.
        PutU32(fctl, 0);
        PutU32(fctl, 0);
        PutU16(fctl, frame.delayNumerator);
        PutU16(fctl, frame.delayDenominator);
        fctl.push_back(0);  // dispose: none
        fctl.push_back(0);  // blend: source
        PutChunk(out, "fcTL", fctl);
        std::vector<uint8_t> data = CompressedRows(frame.image);
        // The first frame goes into a plain IDAT without a sequence number, so a decoder that
        // ignores the animation chunks still shows it.
        if (i == 0) {
            PutChunk(out, "IDAT", data);
        } else {
            std::vector<uint8_t> fdat;
            PutU32(fdat, sequence++);
            fdat.insert(fdat.end(), data.begin(), data.end());
            PutChunk(out, "fdAT", fdat);
        }
    }
    PutChunk(out, "IEND", {});
    return out;
}

}  // namespace promoimages
