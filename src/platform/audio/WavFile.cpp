/*
 * Turns the bytes of a RIFF/WAVE file into a clip of float samples. Decode walks the chunk list,
 * keeps the latest format chunk that ParseFormat accepted, and stops at the first data chunk,
 * which DecodeSamples converts frame by frame through ReadSample. The format has to come before
 * the data, because it decides how the data bytes are cut up. DecodeSamples and ReadSample check
 * nothing themselves and rely on the limits ParseFormat enforces. Load adds reading the file and
 * puts its path in front of errors.
 */
#include "platform/audio/WavFile.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include <fmt/format.h>

namespace engine::WavFile {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Little-endian, assembled byte by byte so that host byte order and alignment do not matter: 0x44
// 0xAC gives 0xAC44, which is 44100.
uint16_t ReadU16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}
uint32_t ReadU32(const uint8_t* at) {
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

struct Format {
    uint16_t encoding = 0;  // kFormatPcm or kFormatFloat once the extensible header is resolved
    int channels = 0;
    int frequency = 0;
    int bitsPerSample = 0;
    int blockAlign = 0;
};

CodecResult<Format> ParseFormat(std::span<const uint8_t> chunk) {
    if (chunk.size() < 16) return CodecError{"WAV format chunk is shorter than 16 bytes"};
    Format format;
    format.encoding = ReadU16(&chunk[0]);
    format.channels = ReadU16(&chunk[2]);
    // The cap keeps a huge unsigned rate from turning negative as an int. A rate of 0 passes
    // through and is refused below.
    format.frequency = static_cast<int>(std::min<uint32_t>(ReadU32(&chunk[4]), 1'000'000));
    format.blockAlign = ReadU16(&chunk[12]);
    format.bitsPerSample = ReadU16(&chunk[14]);
    if (format.encoding == kFormatExtensible) {
        if (chunk.size() < 40) return CodecError{"WAV extensible format chunk is shorter than 40 bytes"};
        format.encoding = ReadU16(&chunk[24]);  // the sub-format GUID starts with the plain format tag
    }
    if (format.encoding != kFormatPcm && format.encoding != kFormatFloat) {
        return CodecError{
            fmt::format("WAV encoding {} is not supported (only PCM and IEEE float)", format.encoding)};
    }
    if (format.channels < 1) return CodecError{"WAV file has no channels"};
    if (format.frequency < 1) return CodecError{"WAV file has a sample rate of 0"};
    const bool knownDepth = format.encoding == kFormatPcm
                                ? (format.bitsPerSample == 8 || format.bitsPerSample == 16 ||
                                   format.bitsPerSample == 24 || format.bitsPerSample == 32)
                                : (format.bitsPerSample == 32 || format.bitsPerSample == 64);
    if (!knownDepth) {
        return CodecError{fmt::format("WAV {} samples of {} bits are not supported",
                                      format.encoding == kFormatPcm ? "PCM" : "float", format.bitsPerSample)};
    }
    // With at least one channel and a known depth, this equality also makes blockAlign non-zero,
    // so DecodeSamples can divide by it. Six channels of 24 bits need 6 * 24 / 8 = 18 bytes.
    if (format.blockAlign != format.channels * format.bitsPerSample / 8) {
        return CodecError{fmt::format("WAV block size {} does not match {} channels of {} bits",
                                      format.blockAlign, format.channels, format.bitsPerSample)};
    }
    return format;
}

// Integer samples are scaled to -1..1 by their type's magnitude; float samples pass through as
// stored, even beyond that range.
float ReadSample(const uint8_t* at, const Format& format) {
    if (format.encoding == kFormatFloat) {
        if (format.bitsPerSample == 32) {
            float value;
            const uint32_t bits = ReadU32(at);
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        const uint64_t bits = uint64_t{ReadU32(at)} | uint64_t{ReadU32(at + 4)} << 32;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return static_cast<float>(value);
    }
    switch (format.bitsPerSample) {
        case 8:
            // 8-bit PCM is unsigned with silence at 128: 0 becomes -1, 128 becomes 0 and 255
            // becomes about 0.992.
            return (static_cast<int>(at[0]) - 128) / 128.0f;
        case 16:
            return static_cast<int16_t>(ReadU16(at)) / 32768.0f;
        case 24: {
            // Placed in the top 24 bits of a 32-bit word, so the sign comes along.
            const uint32_t bits = uint32_t{at[0]} << 8 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 24;
            // The divisor is 2^31 because the value sits 8 bits higher than its own size: FF FF FF
            // becomes 0xFFFFFF00, or -256, giving -1/8388608.
            return static_cast<float>(static_cast<int32_t>(bits)) / 2147483648.0f;
        }
        default:
            return static_cast<float>(static_cast<int32_t>(ReadU32(at))) / 2147483648.0f;
    }
}

std::vector<float> DecodeSamples(std::span<const uint8_t> data, const Format& format, int& outChannels) {
    // The division drops an incomplete last frame: 10 bytes in blocks of 4 give 2 frames.
    const size_t frames = data.size() / static_cast<size_t>(format.blockAlign);
    const int bytesPerSample = format.bitsPerSample / 8;
    outChannels = format.channels <= 2 ? format.channels : 1;
    std::vector<float> samples(frames * static_cast<size_t>(outChannels));
    for (size_t frame = 0; frame < frames; ++frame) {
        const uint8_t* at = data.data() + frame * static_cast<size_t>(format.blockAlign);
        if (outChannels == format.channels) {
            for (int c = 0; c < format.channels; ++c) {
                samples[frame * static_cast<size_t>(outChannels) + static_cast<size_t>(c)] =
                    ReadSample(at + c * bytesPerSample, format);
            }
        } else {
            // Averaging instead of summing keeps the mix within the range of its inputs: 1, 0, 0,
            // 0 gives 0.25.
            float sum = 0;
            for (int c = 0; c < format.channels; ++c) sum += ReadSample(at + c * bytesPerSample, format);
            samples[frame] = sum / static_cast<float>(format.channels);
        }
    }
    return samples;
}

}  // namespace

CodecResult<std::shared_ptr<AudioClip>> Decode(std::span<const uint8_t> bytes, std::string clipName) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return CodecError{"not a WAV file (no RIFF/WAVE header)"};
    }
    std::optional<Format> format;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint8_t* header = bytes.data() + at;
        const size_t declared = ReadU32(header + 4);
        const size_t available = bytes.size() - (at + 8);
        // A chunk may claim more bytes than remain, so its body is cut to what is there. A format
        // chunk cut this way still has to pass ParseFormat's length checks.
        const auto body = bytes.subspan(at + 8, std::min(declared, available));
        if (std::memcmp(header, "fmt ", 4) == 0) {
            auto parsed = ParseFormat(body);
            if (!parsed) return CodecError{parsed.error()};
            format = *parsed;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!format) return CodecError{"WAV data chunk comes before its format chunk"};
            int channels = 0;
            std::vector<float> samples = DecodeSamples(body, *format, channels);
            return AudioClip::Create(std::move(clipName), channels, format->frequency, std::move(samples));
        }
        // An overlong chunk reaches the end of the buffer, so no further chunk can follow it.
        if (declared > available) break;
        // A 5-byte body moves on by 8 + 5 + 1 = 14 bytes. If the final pad byte is absent, the
        // position ends one past the buffer and the loop condition stops there.
        at += 8 + declared + (declared & 1);  // chunks are padded to an even size
    }
    return CodecError{format ? "WAV file has no data chunk" : "WAV file has no format chunk"};
}

CodecResult<std::shared_ptr<AudioClip>> Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return CodecError{fmt::format("cannot open WAV file '{}'", path)};
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    auto clip = Decode(bytes, std::filesystem::path(path).stem().string());
    if (!clip) return CodecError{fmt::format("'{}': {}", path, clip.error())};
    return clip;
}

}  // namespace engine::WavFile
