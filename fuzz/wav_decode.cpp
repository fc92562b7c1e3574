// Untrusted bytes through the WAV decoder: every input either decodes to a clip or reports an error.
#include <cstdint>
#include <span>

#include "platform/audio/WavFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)engine::WavFile::Decode(std::span<const uint8_t>(data, size), "fuzz");
    return 0;
}
