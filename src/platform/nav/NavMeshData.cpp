/*
 * Joins separately built Detour tiles into one mesh that can be searched, and carries it to and
 * from a binary cache file. Objects come into being in FromTiles alone: Load parses and checks a
 * file, then passes its tiles there, so cached and fresh meshes are set up the same way. Save goes
 * the other way and copies the tile bytes back out of the live mesh. Save and Load must agree on
 * the order of the header values and of the fields before each tile's bytes.
 */
#include "platform/nav/NavMeshData.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/engine/Log.h"

namespace engine {
namespace {

constexpr char kMagic[4] = {'D', 'N', 'A', 'V'};
// Raise this whenever Save writes a different layout: Load turns away every other value before it
// reads further.
constexpr uint32_t kVersion = 1;
// Search nodes of the query object: enough for edge searches across a city block.
constexpr int kQueryNodes = 4096;
// Detour's polygon references have 22 bits for tile and polygon indices (the rest is a salt).
constexpr int kReferenceBits = 22;

// Mixes in the tile bytes in order by xor and multiply. Coordinates and sizes are left out. Save
// and Load both call it, so changing a constant makes existing caches count as damaged.
uint64_t Checksum(const std::vector<NavMeshData::Tile>& tiles) {
    uint64_t hash = 1469598103934665603ull;
    for (const auto& tile : tiles) {
        for (unsigned char byte : tile.data) hash = (hash ^ byte) * 1099511628211ull;
    }
    return hash;
}

// Field-by-field binary I/O, so the file does not depend on struct layout.
class Writer {
public:
    explicit Writer(std::ofstream& out) : out_(out) {}
    template <typename T>
    bool operator()(const T& value) {
        return static_cast<bool>(out_.write(reinterpret_cast<const char*>(&value), sizeof(T)));
    }
    void Bytes(const std::vector<unsigned char>& bytes) {
        out_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

private:
    std::ofstream& out_;
};

class Reader {
public:
    explicit Reader(std::ifstream& in) : in_(in) {}
    template <typename T>
    bool operator()(T& value) {
        return static_cast<bool>(in_.read(reinterpret_cast<char*>(&value), sizeof(T)));
    }
    // Allocates before it reads, so the caller must bound `count` first, as Load does with the
    // file size.
    bool Bytes(std::vector<unsigned char>& bytes, size_t count) {
        bytes.resize(count);
        return static_cast<bool>(
            in_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count)));
    }

private:
    std::ifstream& in_;
};

// Serves both Writer and Reader, so saving and loading cannot differ in which settings they cover.
// With & instead of && each field is visited even after a failure; the result is still false.
template <typename Io, typename Settings>
bool Fields(Io& io, Settings& s) {
    return io(s.agentTypeID) & io(s.agentRadius) & io(s.agentHeight) & io(s.agentClimb) & io(s.agentSlope) &
           io(s.voxelSize) & io(s.tileSize) & io(s.minRegionArea);
}

}  // namespace

// The query holds a pointer to the mesh, so it goes first. Either may be null when FromTiles gave
// up early; Detour's free functions accept that.
NavMeshData::~NavMeshData() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

std::shared_ptr<NavMeshData> NavMeshData::FromTiles(const NavMeshBuildSettings& settings,
                                                    uint64_t fingerprint, const Bounds& bounds,
                                                    std::vector<Tile> tiles) {
    std::shared_ptr<NavMeshData> data(new NavMeshData());
    data->settings_ = settings;
    data->fingerprint_ = fingerprint;
    data->bounds_ = bounds;

    const float tileWidth = settings.tileSize * settings.cellSize();
    const Vector3 size = bounds.size();
    // Bounds with no extent on an axis still get one tile.
    const int across = std::max(1, static_cast<int>(std::ceil(size.x / tileWidth)));
    const int along = std::max(1, static_cast<int>(std::ceil(size.z / tileWidth)));
    // Rounds the tile count up to a power of two and takes its exponent. A 10 by 7 grid has 70
    // tiles, rounded to 128, so 7 bits; the 15 left over allow 32768 polygons per tile.
    const int tileBits = std::bit_width(std::bit_ceil(static_cast<unsigned>(across * along))) - 1;
    // Keeps at least 6 bits, or 64 polygons, for each tile: 65536 tiles still pass, one more needs
    // 17 bits and is refused.
    if (tileBits > kReferenceBits - 6) {
        Log::Error("Navigation mesh needs {} tiles: too many, use larger tiles or voxels.", across * along);
        return nullptr;
    }
    dtNavMeshParams params{};
    const Vector3 origin = bounds.min();
    params.orig[0] = origin.x;
    params.orig[1] = origin.y;
    params.orig[2] = origin.z;
    params.tileWidth = params.tileHeight = tileWidth;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << (kReferenceBits - tileBits);

    data->mesh_ = dtAllocNavMesh();
    data->query_ = dtAllocNavMeshQuery();
    if (!data->mesh_ || !data->query_ || dtStatusFailed(data->mesh_->init(&params))) {
        Log::Error("Navigation mesh could not be set up.");
        return nullptr;
    }
    for (Tile& tile : tiles) {
        const int size = static_cast<int>(tile.data.size());
        // With DT_TILE_FREE_DATA the mesh later releases the buffer through dtFree, so the bytes
        // must be copied into dtAlloc memory; the vector's own storage would not do.
        auto* owned = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
        std::memcpy(owned, tile.data.data(), tile.data.size());
        // Ownership passes only on success, hence the dtFree below. Detour places a tile by the
        // coordinates in its own header, so tile.x and tile.y serve only the log message here.
        if (dtStatusFailed(data->mesh_->addTile(owned, size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(owned);
            Log::Error("Navigation mesh tile ({}, {}) is damaged.", tile.x, tile.y);
            return nullptr;
        }
    }
    if (dtStatusFailed(data->query_->init(data->mesh_, kQueryNodes))) return nullptr;
    return data;
}

int NavMeshData::tileCount() const {
    int count = 0;
    const dtNavMesh& mesh = *mesh_;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        // Slots are allotted for the rounded-up grid, so many can be empty; an empty one has no
        // header.
        if (tile && tile->header) ++count;
    }
    return count;
}

int NavMeshData::polygonCount() const {
    int count = 0;
    const dtNavMesh& mesh = *mesh_;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (tile && tile->header) count += tile->header->polyCount;
    }
    return count;
}

bool NavMeshData::Save(const std::string& path) const {
    std::vector<Tile> tiles;
    const dtNavMesh& mesh = *mesh_;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (!tile || !tile->header) continue;
        tiles.push_back({tile->header->x, tile->header->y, {tile->data, tile->data + tile->dataSize}});
    }
    // Written beside the cache and renamed over it, so a reader never sees half a file; whatever
    // fails, the part file goes (on a full disk it would otherwise hold what little space is left).
    const std::string temporary = path + ".part";
    const auto fail = [&](std::string_view reason) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        Log::Warning("Navigation mesh cache '{}' cannot be written: {}. It is built again next time.", path,
                     reason);
        return false;
    };
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return fail(std::strerror(errno));
        Writer write(out);
        out.write(kMagic, sizeof(kMagic));
        write(kVersion);
        write(fingerprint_);
        NavMeshBuildSettings settings = settings_;
        Fields(write, settings);
        const Vector3 min = bounds_.min(), max = bounds_.max();
        write(min);
        write(max);
        write(static_cast<uint32_t>(tiles.size()));
        write(Checksum(tiles));
        for (const Tile& tile : tiles) {
            write(static_cast<int32_t>(tile.x));
            write(static_cast<int32_t>(tile.y));
            write(static_cast<uint32_t>(tile.data.size()));
            write.Bytes(tile.data);
        }
        // The results of the single writes are ignored because a stream stays failed once a write
        // fails. Closing flushes the buffer, so a full disk may show only now; the check has to
        // follow it and come before the rename.
        out.close();
        if (!out) return fail(std::strerror(errno));
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) return fail(error.message());
    return true;
}

std::shared_ptr<NavMeshData> NavMeshData::Load(const std::string& path) {
    std::error_code error;
    // A missing file returns null without a log line, unlike the failures below.
    const auto fileSize = std::filesystem::file_size(path, error);
    if (error) return nullptr;
    std::ifstream in(path, std::ios::binary);
    Reader read(in);
    char magic[4];
    uint32_t version = 0, tileCount = 0;
    uint64_t fingerprint = 0, checksum = 0;
    NavMeshBuildSettings settings;
    Vector3 min, max;
    // Reads in the order Save writes and stops at the first mismatch, so nothing after the version
    // is interpreted under a foreign layout.
    if (!in.read(magic, sizeof(magic)) || std::memcmp(magic, kMagic, sizeof(magic)) != 0 || !read(version) ||
        version != kVersion || !read(fingerprint) || !Fields(read, settings) || !read(min) || !read(max) ||
        !read(tileCount) || !read(checksum)) {
        Log::Warning("Navigation mesh cache '{}' is not one this build can read.", path);
        return nullptr;
    }
    std::vector<Tile> tiles(tileCount);
    for (Tile& tile : tiles) {
        int32_t x = 0, y = 0;
        uint32_t size = 0;
        // The size is compared with the whole file before Bytes allocates, so a corrupt value
        // cannot ask for more memory than the file is long.
        if (!read(x) || !read(y) || !read(size) || size > fileSize || !read.Bytes(tile.data, size)) {
            Log::Warning("Navigation mesh cache '{}' is cut short.", path);
            return nullptr;
        }
        tile.x = x;
        tile.y = y;
    }
    if (Checksum(tiles) != checksum) {
        Log::Warning("Navigation mesh cache '{}' is damaged.", path);
        return nullptr;
    }
    // The bounds must be the saved ones, since FromTiles derives the grid origin and tile limits
    // from them. The fingerprint is only carried along; comparing it is left to the caller.
    return FromTiles(settings, fingerprint, Bounds::FromMinMax(min, max), std::move(tiles));
}

}  // namespace engine
