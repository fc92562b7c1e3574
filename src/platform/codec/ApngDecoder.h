// Animated PNG (APNG) decoding for files that come from outside (cross-promotion adverts). Open walks
// the whole file once, without inflating anything, and refuses what it cannot decode exactly; each
// DecodeNext then inflates one frame, reconstructs its rows and composes it onto the canvas the way
// the APNG format defines (dispose and blend operations), giving the full canvas as 8-bit RGBA. The
// work is split per frame so that a caller can spread a file over several engine frames.
//
// Every file is treated as hostile: the chunk walk of PngChunks::Check first, then sides 1..MaxSide,
// 8-bit samples of every colour type (other depths and interlaced files are refused with a message),
// frame regions inside the canvas, and inflation capped at what a frame's rows can need. Stored CRCs
// and Adler-32 trailers are not verified; corrupt image data fails the frame that holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/codec/CodecResult.h"

namespace engine {

class ApngDecoder {
public:
    static constexpr uint32_t MaxSide = 4096;

    struct FrameControl {
        uint32_t width = 0, height = 0, x = 0, y = 0;
        float delaySeconds = 0.0f;  // a zero denominator means hundredths of a second
        uint8_t dispose = 0;        // 0 none, 1 background, 2 previous
        uint8_t blend = 0;          // 0 source, 1 over
    };

    // Refuses anything that is not a decodable APNG whose first frame is the default image.
    static CodecResult<ApngDecoder> Open(std::span<const uint8_t> bytes);

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    size_t frameCount() const { return frames_.size(); }
    const FrameControl& frameControl(size_t index) const { return frames_[index].control; }
    size_t nextFrame() const { return next_; }

    // Composes the next frame and returns the canvas (width * height * 4 bytes, top row first), valid
    // until the following call. An error (corrupt image data) ends the decode.
    CodecResult<std::span<const uint8_t>> DecodeNext();

private:
    struct Frame {
        FrameControl control;
        std::vector<std::span<const uint8_t>> data;  // the zlib stream, split over chunks
    };

    CodecError ReadHeader(std::span<const uint8_t> ihdr);
    CodecResult<std::vector<uint8_t>> Inflate(const Frame& frame) const;
    bool Unfilter(std::vector<uint8_t>& rows, uint32_t frameWidth, uint32_t frameHeight) const;
    void ToRgba(const uint8_t* in, uint32_t count, uint8_t* out) const;
    void Compose(const Frame& frame, const std::vector<uint8_t>& rows);

    uint32_t width_ = 0, height_ = 0;
    uint8_t colorType_ = 0;
    uint32_t channels_ = 0;
    uint8_t palette_[256][4] = {};
    bool hasGreyKey_ = false, hasRgbKey_ = false;
    uint16_t key_[3] = {};
    std::vector<Frame> frames_;
    size_t next_ = 0;
    std::vector<uint8_t> canvas_, saved_, pixelRow_;
};

}  // namespace engine
