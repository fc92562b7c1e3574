// Untrusted bytes through the city file reader. The first byte picks how they are fed: as a whole
// file (header checks first), or as the payload behind a valid header with its true checksum, so
// the fuzzer reaches the decoding of every list, enumeration, float and cross reference. Whatever
// decodes encodes again to a file that decodes and encodes to the same bytes; whatever does not is
// rejected with a message naming the file.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "world/citymap/CityMapFile.h"

namespace {

constexpr size_t kHeaderSize = 20;  // magic, format version, payload size, checksum

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> WithHeader(std::span<const uint8_t> payload) {
    std::vector<uint8_t> file(kHeaderSize + payload.size());
    std::memcpy(file.data(), CityMapFile::Magic, sizeof(CityMapFile::Magic));
    PutU32(file, 8, CityMapFile::FormatVersion);
    PutU32(file, 12, static_cast<uint32_t>(payload.size()));
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), payload.data(), static_cast<uInt>(payload.size()));
    PutU32(file, 16, static_cast<uint32_t>(crc));
    if (!payload.empty()) std::memcpy(file.data() + kHeaderSize, payload.data(), payload.size());
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    const std::vector<uint8_t> bytes =
        (data[0] & 1) ? WithHeader(rest) : std::vector<uint8_t>(rest.begin(), rest.end());

    CityMap map;
    std::string error;
    if (!CityMapFile::Decode(bytes, "fuzz.city", map, error)) {
        if (error.rfind("fuzz.city: ", 0) != 0) abort();
        return 0;
    }
    const std::vector<uint8_t> encoded = CityMapFile::Encode(map);
    CityMap again;
    if (!CityMapFile::Decode(encoded, "fuzz.city", again, error)) abort();
    if (CityMapFile::Encode(again) != encoded) abort();
    return 0;
}
