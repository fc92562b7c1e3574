// Builds navigation meshes from triangle geometry with Recast: the ground is voxelised tile by tile,
// what the agent can stand on is kept (by slope, clearance, climb and area) and shrunk by the agent's
// radius, and the outline becomes Detour's polygons. Tiles are built on worker threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/nav/NavMeshBuildSettings.h"
#include "platform/nav/NavMeshData.h"
#include "platform/nav/NavMeshGeometry.h"

namespace engine {

class NavMeshBuilder {
public:
    // Null (with the reason logged) for empty or inconsistent geometry. `threads` 0: up to four.
    static std::shared_ptr<NavMeshData> Build(const NavMeshGeometry& geometry,
                                              const NavMeshBuildSettings& settings, int threads = 0);
    // Loads the cache file when it was built from the same geometry and settings; otherwise builds
    // and writes it (a cache that cannot be written only costs the next start a rebuild).
    static std::shared_ptr<NavMeshData> BuildCached(const NavMeshGeometry& geometry,
                                                    const NavMeshBuildSettings& settings,
                                                    const std::string& cachePath, int threads = 0);
    // Identifies geometry and settings: equal inputs, equal fingerprints.
    static uint64_t Fingerprint(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);
};

}  // namespace engine
