// City map data: everything tools/citygen bakes for one city and the game reads back at run time.
//
// A city is a periodic square of `size` units centred on the origin: whatever leaves one edge comes back
// at the opposite one. Every item is stored once, at its canonical position inside -size/2 .. size/2
// (footprints may reach past an edge); the scene builder repeats the items that lie within
// `wrapMargin` of an edge on the far side (see WrapOffsets), so the world looks seamless from anywhere.
//
// Coordinates are world units with y up; yaws are degrees about y where yaw 0 faces +z and yaw 90
// faces +x (the engine's convention). Lane orientations are quaternions (x, y, z, w).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct CityMap {
    struct Vec3 {
        float x = 0, y = 0, z = 0;
    };
    struct Quat {
        float x = 0, y = 0, z = 0, w = 1;
    };

    // ---- road network (the traffic records are built from these)

    // A lane address inside the same map.
    struct LaneRef {
        int32_t roadId = -1;
        int32_t laneId = -1;
        bool operator==(const LaneRef&) const = default;
    };

    static constexpr int CachedDirCount = 11;  // orientations at t = 0, 0.1, ... 1

    struct Lane {
        Vec3 start, end;           // P0 and P3 of the lane curve
        Vec3 control[2];           // P1 and P2; entries past controlCount are zero
        uint8_t controlCount = 0;  // 0 (straight), 1 (quadratic) or 2 (cubic)
        bool waitForClearIntersection = false;
        bool dontWaitForThisLane = false;
        float length = 0;  // the curve length as the runtime measures it (accuracy 10)
        std::array<Quat, CachedDirCount> cachedDir{};
        std::vector<LaneRef> jointLanes;
        std::vector<LaneRef> startOverlappingLanes;
        std::vector<LaneRef> endOverlappingLanes;
    };

    struct Road {
        int32_t intersectionId = -1;  // >= 0 for the lanes inside a junction
        std::vector<Lane> lanes;
    };

    // ---- surfaces: asphalt strips and junctions, raised blocks with kerbs

    // Surface tags, in the order of the names the scene gives them (SurfaceTag).
    enum class Surface : uint8_t { Street, Pavement, Grass, Sand, Dirt, Ramp };
    static const char* SurfaceTag(Surface surface);

    enum class StripKind : uint8_t { Street, Avenue, Highway, SlipRoad, Bridge };

    // A stretch of asphalt along a centreline. Elevated strips (highway decks, slip roads) and bridges
    // carry side barriers; the road surface is on the "Road" layer, tagged "street".
    struct RoadStrip {
        StripKind kind = StripKind::Street;
        uint8_t lanesPerDirection = 1;
        bool oneWay = false;
        float width = 0;
        int32_t roadId = -1;       // the traffic road it carries
        std::vector<Vec3> points;  // centreline, at least two points
    };

    struct Quad {
        std::array<Vec3, 4> corners;  // counter-clockwise seen from above
    };

    // The asphalt of a junction: a few convex pieces that together cover it.
    struct Junction {
        int32_t roadId = -1;  // its intersection road
        Vec3 centre;
        std::vector<Quad> pieces;
    };

    enum class BlockKind : uint8_t { Buildings, Park, Plaza, Beach, Riverbank, UnderDeck };

    // The land between streets: a slab `height` above the ground with a kerb and a pavement ring of
    // `pavementWidth`, the inside surfaced as `surface`.
    struct Block {
        BlockKind kind = BlockKind::Buildings;
        Surface surface = Surface::Pavement;
        float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
        float height = 0;
        float pavementWidth = 0;
    };

    // ---- scenery

    struct Building {
        Vec3 base;  // centre of the footprint at ground level
        float halfX = 0, halfZ = 0;
        float yaw = 0;
        float height = 0;
        uint8_t style = 0;  // facade palette index
    };

    // Water: the box from bottomY to surfaceY is the trigger volume tagged "Water".
    struct WaterBody {
        float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
        float surfaceY = 0, bottomY = 0;
    };

    // Loose ground areas drawn over blocks: sand (tagged "Sand"), grass.
    struct Area {
        Surface surface = Surface::Sand;
        float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
        float height = 0;
    };

    // A stunt ramp: a take-off wedge from `foot` rising `height` over `length`, a gap, then a landing
    // wedge of the same height falling over `landingLength`. Tagged "ramp" on the "Road" layer.
    struct Ramp {
        Vec3 foot;
        float yaw = 0;
        float width = 0, length = 0, height = 0;
        float gap = 0, landingLength = 0;
    };

    enum class PropType : uint8_t { Cone, Barrier, Bin, Crate };
    struct Prop {
        PropType type = PropType::Cone;
        Vec3 position;
        float yaw = 0;
    };

    // Supports under decks and slip roads.
    struct Pillar {
        Vec3 base;
        float height = 0;
        float radius = 0;
    };

    // Collectable placement: `id` indexes the game-wide table (and the saved flags).
    struct Collectable {
        int32_t id = 0;
        uint8_t type = 0;  // 0 trophy, 1 star, 2 stunt jump
        Vec3 position;
        Vec3 euler;
        int32_t rampIndex = -1;  // the ramp of a stunt jump
    };

    struct SpawnPoint {
        Vec3 position;
        float yaw = 0;
    };

    // ---- the map

    int32_t mapId = 0;
    std::string name;
    uint32_t seed = 0;
    float size = 2000;
    float wrapMargin = 400;
    float groundY = 0;
    SpawnPoint spawn;

    std::vector<Road> roads;  // index = road id
    std::vector<RoadStrip> strips;
    std::vector<Junction> junctions;
    std::vector<Block> blocks;
    std::vector<Building> buildings;
    std::vector<WaterBody> water;
    std::vector<Area> areas;
    std::vector<Ramp> ramps;
    std::vector<Prop> props;
    std::vector<Pillar> pillars;
    std::vector<Collectable> collectables;

    // The road-only navigation geometry: triangles over every drivable road surface.
    std::vector<Vec3> navVertices;
    std::vector<uint32_t> navIndices;

    // The offsets (0 or +-size on x and z, the zero offset first) at which an item at `x`, `z` with
    // the given half extent is shown: the item itself plus its copies across each edge it is near.
    // Returns the number written to `out` (1 to 4).
    int WrapOffsets(float x, float z, float halfExtent, std::array<Vec3, 4>& out) const;

    const Lane* FindLane(LaneRef ref) const;
};
