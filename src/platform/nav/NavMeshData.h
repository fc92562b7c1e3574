// A built navigation mesh: Detour's tiled mesh with its query object, for one agent type. Built by
// NavMeshBuilder, saved to and loaded from a cache file, put in play with NavMesh::AddNavMeshData.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Bounds.h"
#include "platform/nav/NavMeshBuildSettings.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace engine {

class NavMeshData {
public:
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    const NavMeshBuildSettings& settings() const { return settings_; }
    // What it was built from (see NavMeshBuilder::Fingerprint).
    uint64_t fingerprint() const { return fingerprint_; }
    Bounds bounds() const { return bounds_; }
    int tileCount() const;
    int polygonCount() const;

    // Writes the mesh to a file (through a temporary file, so a crash leaves no half-written cache).
    bool Save(const std::string& path) const;
    // Null when the file is missing, unreadable or damaged.
    static std::shared_ptr<NavMeshData> Load(const std::string& path);

    // ---- module-internal
    // Puts tiles of Detour tile data into one mesh; null (logged) when they do not fit together.
    struct Tile {
        int x = 0, y = 0;
        std::vector<unsigned char> data;
    };
    static std::shared_ptr<NavMeshData> FromTiles(const NavMeshBuildSettings& settings, uint64_t fingerprint,
                                                  const Bounds& bounds, std::vector<Tile> tiles);
    const dtNavMesh& mesh() const { return *mesh_; }
    const dtNavMeshQuery& query() const { return *query_; }

private:
    NavMeshData() = default;

    NavMeshBuildSettings settings_;
    uint64_t fingerprint_ = 0;
    Bounds bounds_;
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
};

}  // namespace engine
