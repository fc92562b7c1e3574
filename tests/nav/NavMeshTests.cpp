/*
 * Builds small flat navigation meshes from hand-written quads and checks queries, agent types, the
 * disk cache and outline drawing against positions worked out from the geometry. The fixture
 * registers the street mesh through the static NavMesh calls while its NavigationWorld is alive,
 * so its tests can query at once. The build tests skip the fixture and call NavMeshBuilder
 * directly, because they are about what a build accepts and what it leaves on disk.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/Log.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/physics/DebugDraw.h"
#include "support/LogCapture.h"

using engine::NavMesh;
using engine::NavMeshBuilder;
using engine::NavMeshBuildSettings;
using engine::NavMeshGeometry;
using engine::Vector3;

namespace {

constexpr uint8_t kRoad = 3, kPavement = 4;

// A 40 x 10 m road along x with a 4 m pavement on its far side, a separate 10 m square of plain
// ground at x 60..70, and a not-walkable patch at x 80..90. All flat at y = 0.
NavMeshGeometry Street() {
    NavMeshGeometry geometry;
    // The corners run from (x0, z0) by way of (x0, z1), the same winding for each quad. The cross
    // product of the first two edges points up along y, for example (0, 0, 10) x (40, 0, 0) = (0,
    // 400, 0) for the road.
    auto quad = [&](float x0, float z0, float x1, float z1, uint8_t area) {
        geometry.AddQuad({x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}, area);
    };
    quad(0, 0, 40, 10, kRoad);
    quad(0, 10, 40, 14, kPavement);
    quad(60, 0, 70, 10, NavMesh::kWalkableArea);
    quad(80, 0, 90, 10, NavMesh::kNotWalkableArea);
    return geometry;
}

NavMeshBuildSettings CarAgent(int id = 0) {
    NavMeshBuildSettings settings;
    settings.agentTypeID = id;
    settings.agentRadius = 0.5f;
    settings.voxelSize = 0.25f;
    // Counted in voxels: 64 * 0.25 m makes a tile 16 m wide, which the tile count check below
    // relies on.
    settings.tileSize = 64;
    return settings;
}

class NavMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        street = NavMeshBuilder::Build(Street(), CarAgent());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so neither the
        // registration nor a query meets a null mesh.
        ASSERT_TRUE(street);
        NavMesh::AddNavMeshData(street);
    }

    // Constructed with the fixture, so it already exists when SetUp adds the mesh.
    engine::NavigationWorld world;
    std::shared_ptr<engine::NavMeshData> street;
};

TEST_F(NavMeshTest, TheBuiltMeshCoversTheWalkableGroundInsetByTheAgentRadius) {
    EXPECT_GT(street->polygonCount(), 0);
    // Counted from x 0, the walkable ground at 0..40 and 60..70 touches five columns of 16 m, so a
    // bound of 4 leaves some room.
    EXPECT_GE(street->tileCount(), 4);  // 16 m tiles over 90 m
    NavMesh::Hit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({20, 0, 5}, hit, 1, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.x, 20, 0.01f);
    EXPECT_NEAR(hit.position.z, 5, 0.01f);
    EXPECT_NEAR(hit.position.y, 0, 0.15f);
    EXPECT_LT(hit.distance, 0.15f);
    // The mask has one bit set, that of the area found: kRoad is 3, so the value is 1 << 3 = 8.
    EXPECT_EQ(hit.mask, 1u << kRoad);
    EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
    EXPECT_TRUE(hit.hit);

    // Outside the road the nearest point is half a metre in from its edge.
    ASSERT_TRUE(NavMesh::SamplePosition({-3, 0, 5}, hit, 5, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.x, 0.5f, 0.3f);
    // The mesh starts at 0 + 0.5 m because of the agent radius, and from x -3 that is 3.5 m away.
    // The tolerance is a little over one 0.25 m voxel.
    EXPECT_NEAR(hit.distance, 3.5f, 0.3f);
    // A radius of 2 falls short of those 3.5 m. The failed query must also clear the hit flag,
    // which the call before left true.
    EXPECT_FALSE(NavMesh::SamplePosition({-3, 0, 5}, hit, 2, NavMesh::AllAreas));
    EXPECT_FALSE(hit.hit);

    // Not-walkable ground is not part of the mesh; the plain square is.
    EXPECT_FALSE(NavMesh::SamplePosition({85, 0, 5}, hit, 1, NavMesh::AllAreas));
    ASSERT_TRUE(NavMesh::SamplePosition({65, 0, 5}, hit, 1, NavMesh::AllAreas));
    EXPECT_EQ(hit.mask, 1u << NavMesh::kWalkableArea);
}

// Height counts towards the distance. A point 1.5 m above the road is found with a radius of 2 and
// missed with a radius of 1. A negative radius finds nothing, even for a point right on the
// ground.
TEST_F(NavMeshTest, SamplingMeasuresTheRealDistanceWithinTheRadius) {
    NavMesh::Hit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({20, 1.5f, 5}, hit, 2, NavMesh::AllAreas));
    EXPECT_NEAR(hit.distance, 1.5f, 0.15f);
    EXPECT_FALSE(NavMesh::SamplePosition({20, 1.5f, 5}, hit, 1, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::SamplePosition({20, 0, 5}, hit, -1, NavMesh::AllAreas));
}

TEST_F(NavMeshTest, AreaMasksLimitWhatQueriesMayUse) {
    NavMesh::Hit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({20, 0, 12}, hit, 5, NavMesh::AllAreas));
    EXPECT_EQ(hit.mask, 1u << kPavement);
    EXPECT_LT(hit.distance, 0.15f);
    ASSERT_TRUE(NavMesh::SamplePosition({20, 0, 12}, hit, 5, 1u << kRoad));
    EXPECT_EQ(hit.mask, 1u << kRoad);
    // The nearest road point to z 12 is on its far edge. Were the agent radius taken off where the
    // two areas join, the answer would be about z 9.5, outside the tolerance of 0.3.
    EXPECT_NEAR(hit.position.z, 10, 0.3f);  // road and pavement meet without a gap
    // The square is plain ground, so a mask with only the road bit leaves nothing to find there.
    EXPECT_FALSE(NavMesh::SamplePosition({65, 0, 5}, hit, 1, 1u << kRoad));
}

TEST_F(NavMeshTest, TheClosestEdgeIsOnTheOutlineOfWhatTheFilterAllows) {
    struct Case {
        Vector3 from;
        uint32_t mask;
        float edgeZ;    // where the nearest outline runs
        float normalZ;  // the normal points back into the mesh
    };
    const Case cases[] = {
        {{20, 0, 3}, NavMesh::AllAreas, 0.5f, 1},        // the road's outer edge, inset
        {{20, 0, 12.5f}, NavMesh::AllAreas, 13.5f, -1},  // the pavement's outer edge
        {{20, 0, 8}, 1u << kRoad, 10, -1},               // the pavement left out: the kerb is an edge
    };
    // In the third case only the road counts, so from z 8 the outline at z 10 is 2 m away and the
    // one at 0.5 is 7.5 m away. The nearer wins, and its normal points back towards smaller z.
    for (const Case& c : cases) {
        NavMesh::Hit hit;
        ASSERT_TRUE(NavMesh::FindClosestEdge(c.from, hit, c.mask)) << c.from.z;
        EXPECT_NEAR(hit.position.z, c.edgeZ, 0.3f) << c.from.z;
        // The start is at x 20, 19.5 m from the road's inset ends, so a long side is nearest and
        // the closest point lies straight across.
        EXPECT_NEAR(hit.position.x, c.from.x, 0.3f) << c.from.z;
        EXPECT_NEAR(hit.distance, std::abs(c.edgeZ - c.from.z), 0.3f) << c.from.z;
        EXPECT_NEAR(hit.normal.z, c.normalZ, 0.05f) << c.from.z;
    }

    // Standing on the outline: no distance, still a normal into the mesh.
    NavMesh::Hit onEdge;
    NavMesh::Hit edge;
    ASSERT_TRUE(NavMesh::FindClosestEdge({20, 0, 3}, edge, NavMesh::AllAreas));
    // At zero distance the line from the point to the edge has no direction, so the normal has to
    // come from the edge itself.
    ASSERT_TRUE(NavMesh::FindClosestEdge(edge.position, onEdge, NavMesh::AllAreas));
    EXPECT_LT(onEdge.distance, 0.05f);
    EXPECT_NEAR(onEdge.normal.z, 1, 0.05f);
    EXPECT_FALSE(NavMesh::FindClosestEdge({200, 0, 200}, onEdge, NavMesh::AllAreas));
}

TEST_F(NavMeshTest, QueriesUseOnlyTheMeshesOfTheFiltersAgentType) {
    const NavMeshBuildSettings roadsOnly = NavMesh::CreateSettings();
    // One entry exists before CreateSettings, so the new one makes two and sits at index 1.
    EXPECT_EQ(NavMesh::GetSettingsCount(), 2);
    EXPECT_EQ(NavMesh::GetSettingsByIndex(1).agentTypeID, roadsOnly.agentTypeID);
    // An index past the end gives settings marked with agent type -1 rather than an error.
    EXPECT_EQ(NavMesh::GetSettingsByIndex(5).agentTypeID, -1);

    NavMeshGeometry square;
    square.AddQuad({60, 0, 0}, {60, 0, 10}, {70, 0, 10}, {70, 0, 0}, kRoad);
    const int id = NavMesh::AddNavMeshData(NavMeshBuilder::Build(square, CarAgent(roadsOnly.agentTypeID)));
    // The street was built for agent type 0, so this filter must ignore it even though all areas
    // are allowed.
    const NavMesh::QueryFilter filter{NavMesh::AllAreas, roadsOnly.agentTypeID};
    NavMesh::Hit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({20, 0, 5}, hit, 1, filter));
    ASSERT_TRUE(NavMesh::SamplePosition({65, 0, 5}, hit, 1, filter));
    // In the street mesh this spot is plain ground. The road bit therefore shows that the answer
    // came from the second mesh.
    EXPECT_EQ(hit.mask, 1u << kRoad);

    NavMesh::RemoveNavMeshData(id);
    EXPECT_FALSE(NavMesh::SamplePosition({65, 0, 5}, hit, 1, filter));
    NavMesh::RemoveAllNavMeshData();
    EXPECT_FALSE(NavMesh::SamplePosition({20, 0, 5}, hit, 1, NavMesh::AllAreas));
}

TEST(NavMeshBuild, BadGeometryBuildsNothing) {
    // SetQuiet is static and outlasts the test, so the last line turns logging back on.
    engine::Log::SetQuiet(true);
    NavMeshGeometry empty;
    EXPECT_FALSE(NavMeshBuilder::Build(empty, CarAgent()));
    // From here on each case spoils one thing in a street that otherwise builds, so a refusal can
    // be put down to that one change.
    NavMeshGeometry badArea = Street();
    badArea.areas[0] = 16;
    EXPECT_FALSE(NavMeshBuilder::Build(badArea, CarAgent()));
    NavMeshGeometry badIndex = Street();
    // Four quads have far fewer than 999 vertices, so this index points past the end of the vertex
    // list.
    badIndex.indices[4] = 999;
    EXPECT_FALSE(NavMeshBuilder::Build(badIndex, CarAgent()));
    NavMeshGeometry missingArea = Street();
    // Leaves the area list one entry shorter than the triangles need.
    missingArea.areas.pop_back();
    EXPECT_FALSE(NavMeshBuilder::Build(missingArea, CarAgent()));
    NavMeshBuildSettings tiny = CarAgent();
    tiny.tileSize = 2;
    EXPECT_FALSE(NavMeshBuilder::Build(Street(), tiny));
    engine::Log::SetQuiet(false);
}

TEST(NavMeshBuild, TheCacheIsReusedForTheSameInputAndRebuiltOtherwise) {
    engine::Log::SetQuiet(true);
    // The process id in the name keeps test runs at the same time from sharing a cache folder.
    const auto directory =
        std::filesystem::temp_directory_path() / ("navcache-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    const std::string path = (directory / "street.nav").string();

    // No cache file exists yet, so this call builds the mesh and writes it. The copy loaded from
    // disk must then agree in fingerprint, polygon count and settings.
    auto built = NavMeshBuilder::BuildCached(Street(), CarAgent(), path);
    ASSERT_TRUE(built);
    ASSERT_TRUE(std::filesystem::exists(path));
    auto loaded = engine::NavMeshData::Load(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->fingerprint(), built->fingerprint());
    EXPECT_EQ(loaded->polygonCount(), built->polygonCount());
    EXPECT_EQ(loaded->settings().voxelSize, 0.25f);
    {
        // A world for this block only, to show that a loaded mesh answers queries and does not
        // merely match in its counts.
        engine::NavigationWorld world;
        NavMesh::AddNavMeshData(loaded);
        NavMesh::Hit hit;
        EXPECT_TRUE(NavMesh::SamplePosition({20, 0, 5}, hit, 1, NavMesh::AllAreas));
    }

    // Other settings: a different fingerprint, so the cache is rebuilt and rewritten.
    NavMeshBuildSettings wider = CarAgent();
    wider.agentRadius = 1.5f;
    auto rebuilt = NavMeshBuilder::BuildCached(Street(), wider, path);
    ASSERT_TRUE(rebuilt);
    EXPECT_NE(rebuilt->fingerprint(), built->fingerprint());
    // Loaded from disk again, to show that the file itself now holds the wider mesh.
    EXPECT_EQ(engine::NavMeshData::Load(path)->fingerprint(), rebuilt->fingerprint());

    // A damaged file is never used.
    const auto size = std::filesystem::file_size(path);
    std::filesystem::resize_file(path, size / 2);
    EXPECT_FALSE(engine::NavMeshData::Load(path));
    {
        // Opening for both reading and writing keeps the contents, so put overwrites a single
        // byte. The position is inside the halved file, whose length therefore stays the same.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(size / 4));
        file.put('\x5a');
    }
    EXPECT_FALSE(engine::NavMeshData::Load(path));
    // An unusable cache is no failure for BuildCached: it builds anew and writes a file that Load
    // accepts again.
    EXPECT_TRUE(NavMeshBuilder::BuildCached(Street(), wider, path));
    EXPECT_TRUE(engine::NavMeshData::Load(path));
    EXPECT_FALSE(engine::NavMeshData::Load((directory / "missing.nav").string()));
    std::filesystem::remove_all(directory);
    engine::Log::SetQuiet(false);
}

TEST(NavMeshBuild, AFailedCacheWriteLeavesNoPartFileAndIsLogged) {
    LogCapture log;
    const auto directory =
        std::filesystem::temp_directory_path() / ("navcache-full-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    const std::string path = (directory / "street.nav").string();
    // The part file lands on a device that is always full.
    std::filesystem::create_symlink("/dev/full", path + ".part");

    // The builder writes to the .part name first. Here that is a link to /dev/full, where writes
    // fail for lack of space, so a full disk is played without filling one.
    auto built = NavMeshBuilder::BuildCached(Street(), CarAgent(), path);
    EXPECT_TRUE(built) << "the mesh is still built and used";
    // symlink_status looks at the link itself and not at its target, so a link left behind is
    // noticed wherever it points.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path + ".part")));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(log.Saw("cannot be written")) << ::testing::PrintToString(log.lines);
    EXPECT_TRUE(log.Saw("No space left on device")) << ::testing::PrintToString(log.lines);
    std::filesystem::remove_all(directory);
}

// A sink that keeps only the number of Line calls, enough to tell whether something was drawn.
struct LineCounter : engine::DebugDraw {
    int lines = 0;
    void Line(Vector3, Vector3, engine::Color) override { ++lines; }
};

TEST_F(NavMeshTest, OutlinesCanBeDrawn) {
    LineCounter sink;
    NavMesh::DrawEdges(sink);
    // The street and the square are separate pieces with four sides each, so 8 lines is the least
    // that could trace both; the check wants more.
    EXPECT_GT(sink.lines, 8);
    sink.lines = 0;
    // With only the Casts category chosen, the outlines must stay out. The count is reset first
    // because it adds up over calls.
    sink.categories = engine::DebugDraw::Casts;
    NavMesh::DrawEdges(sink);
    EXPECT_EQ(sink.lines, 0);
}

}  // namespace
