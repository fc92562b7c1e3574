// Untrusted bytes through the PNG decoder (promotion images and textures come from outside): every
// input either decodes to an image within the size limits or reports an error.
#include <cstdint>
#include <span>

#include "platform/render/PngCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::PngCodec::Image image;
    (void)engine::PngCodec::Decode(std::span<const uint8_t>(data, size), image);
    return 0;
}
