/*
 * Runs zlib's streaming interface over whole buffers in both directions. Both functions hand input
 * and output space to zlib in pieces that fit its counters, and enlarge the output vector when it
 * is full. The vector may move as it grows, so the output pointer is set again before each zlib
 * call.
 */
#include "platform/codec/Deflate.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include <fmt/format.h>

namespace engine::Deflate {
namespace {

// Negative window bits select raw deflate data in zlib.
constexpr int kRawWindowBits = -15;
// zlib counts in 32-bit units; larger inputs are fed in pieces.
constexpr size_t kMaxPiece = std::numeric_limits<uInt>::max();

}  // namespace

std::vector<uint8_t> Compress(std::span<const uint8_t> data, int level) {
    z_stream stream{};
    // An empty result means that zlib refused to start, as it does for a level out of range; empty
    // input still compresses to a few bytes.
    if (deflateInit2(&stream, level, Z_DEFLATED, kRawWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())) + 16);
    size_t consumed = 0;
    int status = Z_OK;
    // Runs at least once, so empty input also gets its Z_FINISH call and becomes a complete
    // stream.
    do {
        const size_t piece = std::min(data.size() - consumed, kMaxPiece);
        stream.next_in = const_cast<Bytef*>(data.data() + consumed);
        stream.avail_in = static_cast<uInt>(piece);
        consumed += piece;
        const int flush = consumed == data.size() ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer may mean that zlib holds more, so the call is repeated until room
        // is left over. The last piece must also reach Z_STREAM_END.
        do {
            if (stream.total_out == out.size()) out.resize(out.size() * 2);
            const size_t room = std::min(out.size() - stream.total_out, kMaxPiece);
            stream.next_out = out.data() + stream.total_out;
            stream.avail_out = static_cast<uInt>(room);
            status = deflate(&stream, flush);
        } while (stream.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    } while (consumed < data.size());
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

CodecResult<std::vector<uint8_t>> Inflate(std::span<const uint8_t> data, size_t maxOutputBytes) {
    z_stream stream{};
    if (inflateInit2(&stream, kRawWindowBits) != Z_OK) return CodecError{"zlib could not start inflating"};

    // The first guess is four times the input and at least 256 bytes, cut to the cap: 10 input
    // bytes under a cap of 100 start with 100.
    std::vector<uint8_t> out(std::min(maxOutputBytes, std::max<size_t>(data.size() * 4, 256)));
    size_t consumed = 0, produced = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (stream.avail_in == 0) {
            const size_t piece = std::min(data.size() - consumed, kMaxPiece);
            stream.next_in = const_cast<Bytef*>(data.data() + consumed);
            stream.avail_in = static_cast<uInt>(piece);
            consumed += piece;
        }
        if (produced == out.size()) {
            if (out.size() >= maxOutputBytes) {
                inflateEnd(&stream);
                return CodecError{
                    fmt::format("deflate data inflates to more than the limit of {} bytes", maxOutputBytes)};
            }
            // Doubles up to the cap: 256 bytes under a cap of 300 grow to 300.
            out.resize(std::min(maxOutputBytes, std::max<size_t>(out.size() * 2, 256)));
        }
        const size_t room = std::min(out.size() - produced, kMaxPiece);
        stream.next_out = out.data() + produced;
        stream.avail_out = static_cast<uInt>(room);
        status = inflate(&stream, Z_NO_FLUSH);
        produced += room - stream.avail_out;
        // Z_BUF_ERROR only says that no progress was possible. It is final when output room is
        // left and all input is used up, which means a truncated stream; otherwise the next pass
        // supplies what was lacking.
        if (status == Z_BUF_ERROR && stream.avail_out > 0 && stream.avail_in == 0 &&
            consumed == data.size()) {
            inflateEnd(&stream);
            return CodecError{fmt::format("deflate data ends early, after {} input bytes", data.size())};
        }
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            const std::string reason = stream.msg ? stream.msg : "unknown error";
            inflateEnd(&stream);
            return CodecError{fmt::format("deflate data is corrupt: {}", reason)};
        }
    }
    inflateEnd(&stream);
    out.resize(produced);
    return out;
}

}  // namespace engine::Deflate
