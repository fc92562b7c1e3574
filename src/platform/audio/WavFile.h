// WAV (RIFF/WAVE) decoding into clips: integer PCM of 8, 16, 24 and 32 bits, IEEE float of 32 and 64
// bits, plain or in the extensible header, any channel count (more than two are mixed down to mono).
// Outside data: every fault is reported with a message, never read past the buffer. A data chunk that
// claims more bytes than the file holds keeps the whole frames that are there.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/codec/CodecResult.h"

namespace engine::WavFile {

CodecResult<std::shared_ptr<AudioClip>> Decode(std::span<const uint8_t> bytes, std::string clipName);
// Reads and decodes a file; the clip is named after the file's stem.
CodecResult<std::shared_ptr<AudioClip>> Load(const std::string& path);

}  // namespace engine::WavFile
