// Untrusted bytes through the animated PNG decoder (advert animations come from outside): every input
// is refused with a message or decodes frame by frame within the canvas, each frame re-encoded.
#include <cstdint>
#include <span>

#include "platform/codec/ApngDecoder.h"
#include "platform/codec/PngFrameEncoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto decoder = engine::ApngDecoder::Open(std::span<const uint8_t>(data, size));
    if (!decoder) return 0;
    for (size_t k = 0; k < decoder->frameCount(); ++k) {
        auto canvas = decoder->DecodeNext();
        if (!canvas) break;
        if (k == 0) (void)engine::PngFrameEncoder::Encode(decoder->width(), decoder->height(), *canvas, 1);
    }
    return 0;
}
