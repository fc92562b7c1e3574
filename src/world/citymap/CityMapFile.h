// The city file: a versioned, checksummed binary image of one CityMap.
//
// Layout: the 8-byte magic "DRVCITY\0", the format version, the payload size and the payload's
// CRC-32 (each a little-endian u32), then the payload. Reading checks all four before it decodes
// anything, then checks every count, index and coordinate, so a damaged or truncated file is
// rejected with a message that names the file and what is wrong; it never crashes the reader.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "world/citymap/CityMap.h"

class CityMapFile {
public:
    static constexpr uint32_t FormatVersion = 1;
    static constexpr char Magic[8] = {'D', 'R', 'V', 'C', 'I', 'T', 'Y', '\0'};

    // The file name of a map's city file ("map0.city").
    static std::string FileName(int mapId);

    // ---- writing
    static std::vector<uint8_t> Encode(const CityMap& map);
    // Writes through a temporary file and a rename, so a failed write never leaves half a file.
    static bool Write(const std::string& path, const CityMap& map, std::string& error);

    // ---- reading: on failure `error` reads "<name>: <what is wrong>" and `out` is unspecified.
    static bool Decode(std::span<const uint8_t> bytes, const std::string& name, CityMap& out,
                       std::string& error);
    static bool Read(const std::string& path, CityMap& out, std::string& error);
};
