/*
 * Decodes an animated PNG into a sequence of full RGBA canvases. Open walks the chunks once,
 * collecting the palette, the transparency key and, for each frame, its control data and the
 * compressed pieces that belong to it; no pixels are decoded yet. DecodeNext then produces one
 * frame per call, in order: it disposes of the previous frame, inflates and unfilters the new one,
 * and composes it onto the canvas. Frames build on each other through canvas_ and saved_, so none
 * can be decoded on its own. Region and size checks made early are what let the later pixel loops
 * index without checking.
 */
#include "platform/codec/ApngDecoder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/codec/Deflate.h"
#include "platform/codec/PngChunks.h"

namespace engine {
namespace {

constexpr size_t SignatureBytes = 8;

// PNG numbers are big-endian, so the first byte is the highest: 00 00 01 00 is 256.
uint32_t U32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// Adds the prefix once. Errors that already carry it are passed on as a plain CodecError instead
// of coming through here again.
CodecError Refuse(std::string message) {
    return CodecError{"APNG: " + std::move(message)};
}

// Samples per pixel by colour type (grey, -, RGB, indexed, grey + alpha, -, RGBA); 0 for none.
uint32_t ChannelsOf(uint8_t colorType) {
    constexpr uint8_t channels[7] = {1, 0, 3, 1, 2, 0, 4};
    // Types above 6 would index past the table. The 0 they get, like that of the gaps at 1 and 5,
    // makes ReadHeader refuse the image.
    return colorType < 7 ? channels[colorType] : 0;
}

// Predicts a byte from its left (a), upper (b) and upper-left (c) neighbours by taking the one
// nearest to a + b - c. For 10, 20 and 12 the estimate is 18, at distances 8, 2 and 6, so b wins.
// Ties go to a, then b; another order would decode different pixels.
uint8_t Paeth(uint8_t a, uint8_t b, uint8_t c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Reads one fcTL body and checks it against the canvas size. Bytes 0 to 3, the sequence number,
// are not looked at; `index` counts from 0 and serves only the messages.
CodecResult<ApngDecoder::FrameControl> ReadFrameControl(std::span<const uint8_t> data, uint32_t width,
                                                        uint32_t height, size_t index) {
    const std::string which = "frame " + std::to_string(index + 1);
    if (data.size() != 26) return Refuse(which + ": fcTL chunk is not 26 bytes long");
    ApngDecoder::FrameControl control;
    control.width = U32(&data[4]);
    control.height = U32(&data[8]);
    control.x = U32(&data[12]);
    control.y = U32(&data[16]);
    const uint16_t numerator = U16(&data[20]);
    const uint16_t denominator = U16(&data[22]);
    // A denominator of 0 means hundredths of a second, so 5 over 0 is 0.05 s.
    control.delaySeconds =
        static_cast<float>(numerator) / static_cast<float>(denominator == 0 ? 100 : denominator);
    control.dispose = data[24];
    control.blend = data[25];
    if (control.width == 0 || control.height == 0) return Refuse(which + " has an empty region");
    // The sums are made in 64 bits, since an x of 0xFFFFFFFF plus a width of 1 would wrap to 0 and
    // pass. Compose depends on this check to stay inside the canvas.
    if (uint64_t{control.x} + control.width > width || uint64_t{control.y} + control.height > height)
        return Refuse(which + " reaches outside the " + std::to_string(width) + " x " +
                      std::to_string(height) + " canvas");
    if (control.dispose > 2)
        return Refuse(which + " has unknown dispose operation " + std::to_string(control.dispose));
    if (control.blend > 1)
        return Refuse(which + " has unknown blend operation " + std::to_string(control.blend));
    return control;
}

}  // namespace

// Success is an error with an empty message, which is what Open tests for. Fields are stored
// before they are checked, so after a failure the decoder must be dropped, as Open does.
CodecError ApngDecoder::ReadHeader(std::span<const uint8_t> ihdr) {
    if (ihdr.size() != 13) return Refuse("IHDR chunk is not 13 bytes long");
    width_ = U32(&ihdr[0]);
    height_ = U32(&ihdr[4]);
    const uint8_t bitDepth = ihdr[8];
    colorType_ = ihdr[9];
    channels_ = ChannelsOf(colorType_);
    if (width_ < 1 || width_ > MaxSide || height_ < 1 || height_ > MaxSide)
        return Refuse("image sides " + std::to_string(width_) + " x " + std::to_string(height_) +
                      " are outside 1.." + std::to_string(MaxSide));
    if (channels_ == 0) return Refuse("unknown colour type " + std::to_string(colorType_));
    // With one byte per sample, channels_ is also the number of bytes per pixel, and Inflate,
    // Unfilter and ToRgba use it that way.
    if (bitDepth != 8)
        return Refuse("only 8-bit samples are supported, not " + std::to_string(bitDepth) + "-bit");
    if (ihdr[10] != 0 || ihdr[11] != 0) return Refuse("unknown compression or filter method");
    if (ihdr[12] != 0) return Refuse("interlaced images are not supported");
    return CodecError{};
}

CodecResult<ApngDecoder> ApngDecoder::Open(std::span<const uint8_t> bytes) {
    // Has to come first: the loop below takes each chunk's declared length without comparing it
    // with the bytes that remain.
    if (auto walk = PngChunks::Check(bytes); !walk) return Refuse(walk.error());
    ApngDecoder decoder;
    bool haveHeader = false, havePalette = false;
    size_t paletteEntries = 0;
    for (size_t at = SignatureBytes; at + 12 <= bytes.size();) {
        const uint32_t length = U32(&bytes[at]);
        const std::string_view type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        const std::span<const uint8_t> data = bytes.subspan(at + 8, length);
        // A chunk is its data plus 12 bytes of length, type and checksum: a 13-byte IHDR at 8 puts
        // the next chunk at 33.
        at += size_t{length} + 12;
        if (type == "IEND") break;
        // The header must be read before anything else, because the branches below depend on its
        // colour type and size. Chunk types without a branch, including a repeated IHDR, are
        // skipped.
        if (!haveHeader) {
            if (type != "IHDR") return Refuse("the file does not start with an IHDR chunk");
            if (CodecError error = decoder.ReadHeader(data); !error.message.empty()) return error;
            haveHeader = true;
        } else if (type == "PLTE") {
            if (data.empty() || data.size() % 3 != 0 || data.size() > 768)
                return Refuse("malformed PLTE chunk");
            paletteEntries = data.size() / 3;
            for (size_t i = 0; i < paletteEntries; ++i) {
                std::memcpy(decoder.palette_[i], &data[i * 3], 3);
                // Entries start opaque; a tRNS chunk may then lower the alpha of the first ones
                // and leave the rest at 255.
                decoder.palette_[i][3] = 255;
            }
            havePalette = true;
        } else if (type == "tRNS") {
            if (decoder.colorType_ == 3) {
                if (data.size() > paletteEntries)
                    return Refuse("tRNS chunk holds more entries than the palette");
                for (size_t i = 0; i < data.size(); ++i) decoder.palette_[i][3] = data[i];
            } else if (decoder.colorType_ == 0 && data.size() == 2) {
                decoder.hasGreyKey_ = true;
                decoder.key_[0] = U16(&data[0]);
            } else if (decoder.colorType_ == 2 && data.size() == 6) {
                decoder.hasRgbKey_ = true;
                for (int k = 0; k < 3; ++k) decoder.key_[k] = U16(&data[2 * k]);
            } else {
                return Refuse("malformed tRNS chunk for colour type " + std::to_string(decoder.colorType_));
            }
        } else if (type == "fcTL") {
            auto control = ReadFrameControl(data, decoder.width_, decoder.height_, decoder.frames_.size());
            if (!control) return CodecError{control.error()};
            // A new control chunk closes the frame before it, so that frame must have received
            // data by now. The last frame gets the same check after the loop.
            if (!decoder.frames_.empty() && decoder.frames_.back().data.empty())
                return Refuse("frame " + std::to_string(decoder.frames_.size()) + " has no image data");
            decoder.frames_.push_back(Frame{*control, {}});
        } else if (type == "IDAT" || type == "fdAT") {
            if (decoder.frames_.empty())
                return Refuse(
                    "fcTL information missing before image data chunk (a still image, or a default "
                    "image that is not the first frame)");
            const bool still = type == "IDAT";
            // IDAT may only feed the first frame and fdAT only the later ones. An IDAT while two
            // frames exist compares true with false and is refused.
            if (still != (decoder.frames_.size() == 1))
                return Refuse(std::string(type) + " chunk in frame " +
                              std::to_string(decoder.frames_.size()));
            if (!still && data.size() < 4) return Refuse("fdAT chunk shorter than its sequence number");
            // Without the 4-byte sequence number, the pieces of a frame join into one continuous
            // zlib stream.
            decoder.frames_.back().data.push_back(still ? data : data.subspan(4));
        }
    }
    if (decoder.frames_.empty()) return Refuse("the file holds no animation frames");
    if (decoder.frames_.back().data.empty())
        return Refuse("frame " + std::to_string(decoder.frames_.size()) + " has no image data");
    const FrameControl& first = decoder.frames_.front().control;
    // IDAT data is laid out for the full image size, so the first frame's region has to match it
    // exactly.
    if (first.x != 0 || first.y != 0 || first.width != decoder.width_ || first.height != decoder.height_)
        return Refuse("the first frame does not cover the whole image");
    if (decoder.colorType_ == 3 && !havePalette) return Refuse("indexed-colour image without a PLTE chunk");
    // Nothing comes before the first frame, so "previous" there means the empty canvas.
    if (decoder.frames_.front().control.dispose == 2) decoder.frames_.front().control.dispose = 1;
    return decoder;
}

// Returns the frame's rows still filtered, each led by its filter byte. The pieces are joined
// first because a zlib stream may be split at any byte.
CodecResult<std::vector<uint8_t>> ApngDecoder::Inflate(const Frame& frame) const {
    std::vector<uint8_t> stream;
    for (auto piece : frame.data) stream.insert(stream.end(), piece.begin(), piece.end());
    const std::string which = "frame " + std::to_string(next_ + 1);
    // A zlib header has 8 (deflate) in its low four bits and is a multiple of 31 as a big-endian
    // pair: 0x789C is 30876, or 31 * 996.
    if (stream.size() < 2 || (stream[0] & 0x0f) != 8 || ((stream[0] << 8) | stream[1]) % 31 != 0)
        return Refuse(which + ": image data is not a zlib stream");
    // The extra byte is the row's filter type: 100 RGBA pixels take 401 bytes.
    const size_t rowBytes = size_t{frame.control.width} * channels_ + 1;
    const size_t needed = rowBytes * frame.control.height;
    auto rows = Deflate::Inflate(std::span<const uint8_t>(stream).subspan(2), needed);
    if (!rows) return Refuse(which + ": " + rows.error());
    // Unfilter and Compose index the rows by the frame's size alone, so a short result must not
    // get past here.
    if (rows->size() != needed) return Refuse(which + ": image data ends early");
    return rows;
}

// Reverses the row filters in place. It has to run top to bottom and left to right, since each
// prediction uses bytes that are already restored. False means an unknown filter type, with
// earlier rows already changed.
bool ApngDecoder::Unfilter(std::vector<uint8_t>& rows, uint32_t frameWidth, uint32_t frameHeight) const {
    const size_t bpp = channels_;
    const size_t length = size_t{frameWidth} * bpp;
    const uint8_t* above = nullptr;
    for (size_t r = 0; r < frameHeight; ++r) {
        uint8_t* row = &rows[r * (length + 1)];
        const uint8_t filter = row[0];
        uint8_t* px = row + 1;
        for (size_t i = 0; i < length; ++i) {
            // The left neighbour is the same channel one pixel back, hence bpp bytes. Neighbours
            // outside the frame count as 0.
            const uint8_t a = i >= bpp ? px[i - bpp] : 0;
            const uint8_t b = above ? above[i] : 0;
            const uint8_t c = above && i >= bpp ? above[i - bpp] : 0;
            switch (filter) {
                case 0:
                    break;
                case 1:
                    px[i] = static_cast<uint8_t>(px[i] + a);
                    break;
                case 2:
                    px[i] = static_cast<uint8_t>(px[i] + b);
                    break;
                case 3:
                    // The average is taken in int, so 200 and 100 give 150 instead of wrapping;
                    // only the final sum wraps at 256, as the filter requires.
                    px[i] = static_cast<uint8_t>(px[i] + ((a + b) >> 1));
                    break;
                case 4:
                    px[i] = static_cast<uint8_t>(px[i] + Paeth(a, b, c));
                    break;
                default:
                    return false;
            }
        }
        above = px;
    }
    return true;
}

void ApngDecoder::ToRgba(const uint8_t* in, uint32_t count, uint8_t* out) const {
    for (uint32_t i = 0; i < count; ++i, out += 4) {
        switch (colorType_) {
            case 0: {
                const uint8_t g = in[i];
                out[0] = out[1] = out[2] = g;
                // The key has 16 bits and the sample 8, so they are compared as whole numbers and
                // a key above 255 matches no pixel.
                out[3] = hasGreyKey_ && key_[0] == g ? 0 : 255;
                break;
            }
            case 2: {
                const uint8_t* p = in + 3 * i;
                std::memcpy(out, p, 3);
                out[3] = hasRgbKey_ && key_[0] == p[0] && key_[1] == p[1] && key_[2] == p[2] ? 0 : 255;
                break;
            }
            case 3:
                std::memcpy(out, palette_[in[i]], 4);
                break;
            case 4:
                out[0] = out[1] = out[2] = in[2 * i];
                out[3] = in[2 * i + 1];
                break;
            // Only colour type 6 arrives here, as ReadHeader refuses the unknown ones; its pixels
            // are already RGBA.
            default:
                std::memcpy(out, in + 4 * i, 4);
                break;
        }
    }
}

// Blend "over" is alpha compositing of the frame pixel onto the canvas pixel, in integers.
void ApngDecoder::Compose(const Frame& frame, const std::vector<uint8_t>& rows) {
    const FrameControl& c = frame.control;
    const size_t rowBytes = size_t{c.width} * channels_ + 1;
    // The row buffer is a member, so later rows and frames can reuse its memory.
    pixelRow_.resize(size_t{c.width} * 4);
    for (uint32_t r = 0; r < c.height; ++r) {
        ToRgba(&rows[r * rowBytes + 1], c.width, pixelRow_.data());
        // On a canvas 10 pixels wide, row 1 of a frame at x 3, y 2 starts at ((2 + 1) * 10 + 3) *
        // 4 = 132.
        uint8_t* dst = &canvas_[((size_t{c.y} + r) * width_ + c.x) * 4];
        // Blend 0 replaces the region outright, alpha included, so transparent frame pixels erase
        // what was there.
        if (c.blend == 0) {
            std::memcpy(dst, pixelRow_.data(), pixelRow_.size());
            continue;
        }
        const uint8_t* src = pixelRow_.data();
        for (uint32_t i = 0; i < c.width; ++i, src += 4, dst += 4) {
            // An opaque pixel, or any visible one over an empty canvas pixel, is the result as it
            // stands. A fully transparent one matches neither branch and leaves the canvas alone.
            if (src[3] == 255 || (src[3] != 0 && dst[3] == 0)) {
                std::memcpy(dst, src, 4);
            } else if (src[3] != 0) {
                // u and v are the two pixels' weights, scaled by 255. Alpha 128 over 255 gives
                // 32640 and 32385, summing to 65025: colour 200 over 100 becomes 150 and alpha
                // 255. The sum cannot be 0, as src[3] is at least 1 here.
                const int u = src[3] * 255;
                const int v = (255 - src[3]) * dst[3];
                const int sum = u + v;
                for (int k = 0; k < 3; ++k) dst[k] = static_cast<uint8_t>((src[k] * u + dst[k] * v) / sum);
                dst[3] = static_cast<uint8_t>(sum / 255);
            }
        }
    }
}

CodecResult<std::span<const uint8_t>> ApngDecoder::DecodeNext() {
    if (next_ >= frames_.size()) return Refuse("no frames left");
    const size_t canvasBytes = size_t{width_} * height_ * 4;
    if (next_ == 0) {
        canvas_.assign(canvasBytes, 0);
    } else {
        // The previous frame is disposed of only now, because its caller had to see the canvas
        // with that frame still on it.
        const FrameControl& before = frames_[next_ - 1].control;
        if (before.dispose == 1) {
            for (uint32_t r = 0; r < before.height; ++r)
                std::memset(&canvas_[((size_t{before.y} + r) * width_ + before.x) * 4], 0,
                            size_t{before.width} * 4);
        } else if (before.dispose == 2) {
            // saved_ holds the canvas from before the previous frame. Swapping avoids a copy, and
            // what is left in saved_ is overwritten before the next restore.
            canvas_.swap(saved_);
        }
    }
    const Frame& frame = frames_[next_];
    // The copy belongs between the previous frame's disposal and Compose: earlier it would keep
    // pixels due to vanish, later it would include this frame.
    if (frame.control.dispose == 2) saved_ = canvas_;
    auto rows = Inflate(frame);
    if (!rows) return CodecError{rows.error()};
    if (!Unfilter(*rows, frame.control.width, frame.control.height))
        return Refuse("frame " + std::to_string(next_ + 1) + " has an unknown row filter");
    Compose(frame, *rows);
    // Advances only after a frame is fully composed; until then next_ still numbers the current
    // frame for Inflate's messages.
    ++next_;
    // The span views canvas_ itself, so the next call changes what it shows; a caller that needs
    // the frame longer must copy it.
    return std::span<const uint8_t>(canvas_);
}

}  // namespace engine
