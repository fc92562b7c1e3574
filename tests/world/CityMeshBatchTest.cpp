// Texture coordinates of the city's merged geometry: projected from world positions so a tiling
// texture runs on across faces and chunk borders, and given explicitly for facades, whichever way
// the face had to be turned to look where it should.
#include <gtest/gtest.h>

#include <cmath>

#include "world/CityMeshBatch.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// The texture coordinate of the mesh vertex at `world` (the batch's origin taken off).
Vector2 UvAt(const engine::Mesh& mesh, Vector3 origin, Vector3 world) {
    for (size_t i = 0; i < mesh.vertices().size(); ++i) {
        if ((mesh.vertices()[i] + origin - world).magnitude() < 1e-4f) return mesh.uv()[i];
    }
    ADD_FAILURE() << "no vertex at " << world.x << ", " << world.y << ", " << world.z;
    return {};
}

}  // namespace

TEST(CityMeshBatch, FloorsAndWallsTakeWorldCoordinatesAndFacadesTheirOwn) {
    const Vector3 origin{-1000, 0, 250};  // a chunk's corner: coordinates stay world-based
    CityMeshBatch batch(origin, 0.5f);
    batch.AddRect(-990, 260, -980, 270, 0.15f, {255, 255, 255, 255});
    batch.AddQuad({-990, 0, 300}, {-980, 0, 300}, {-980, 3, 300}, {-990, 3, 300}, Vector3::back,
                  {255, 255, 255, 255});
    // Given facing the wrong way round: the corners are turned, their coordinates go with them.
    batch.AddMappedQuad({-970, 0, 300}, {-960, 0, 300}, {-960, 6, 300}, {-970, 6, 300}, Vector3::forward,
                        {255, 255, 255, 255}, {0.25f, 0}, {1.25f, 2});
    const auto mesh = batch.ToMesh("test");
    ASSERT_EQ(mesh->uv().size(), mesh->vertices().size());

    EXPECT_EQ(UvAt(*mesh, origin, {-990, 0.15f, 260}), (Vector2{-495, 130}));
    EXPECT_EQ(UvAt(*mesh, origin, {-980, 0.15f, 270}), (Vector2{-490, 135}));
    // A wall: one axis along it, the other up; neighbouring points a unit apart are half a unit apart.
    const Vector2 wallA = UvAt(*mesh, origin, {-990, 0, 300}), wallB = UvAt(*mesh, origin, {-980, 3, 300});
    EXPECT_FLOAT_EQ(std::fabs(wallB.x - wallA.x), 5);
    EXPECT_FLOAT_EQ(wallB.y - wallA.y, 1.5f);

    EXPECT_EQ(UvAt(*mesh, origin, {-970, 0, 300}), (Vector2{0.25f, 0}));
    EXPECT_EQ(UvAt(*mesh, origin, {-960, 0, 300}), (Vector2{1.25f, 0}));
    EXPECT_EQ(UvAt(*mesh, origin, {-960, 6, 300}), (Vector2{1.25f, 2}));
    EXPECT_EQ(UvAt(*mesh, origin, {-970, 6, 300}), (Vector2{0.25f, 2}));
    EXPECT_GT(mesh->normals().back().z, 0.99f) << "the facade looks where it was told";
}
