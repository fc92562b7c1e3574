// Procedural meshes: closed shapes face outward, flat ones face up, and the mesh keeps its data sound.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/render/Mesh.h"
#include "platform/render/ProceduralMesh.h"

namespace render_test {
namespace {

using engine::Mesh;
using engine::ProceduralMesh;
using engine::Vector2;
using engine::Vector3;

// The direction a triangle faces: clockwise winding seen from the front.
Vector3 FaceNormal(const Mesh& mesh, const std::vector<uint32_t>& triangles, size_t i) {
    // Here i is the position of the triangle's first index, not a triangle number, and i + 2 must
    // be in range. For corners (0,0,0), (0,1,0), (1,0,0) the edges cross to (0,0,-1), so the front
    // is towards -z. The result is as long as twice the triangle's area, so callers normalise it
    // before comparing with a threshold.
    const auto& v = mesh.vertices();
    return Vector3::Cross(v[triangles[i + 1]] - v[triangles[i]], v[triangles[i + 2]] - v[triangles[i]]);
}

// Calls `check(faceNormal, centroid, vertexNormalOfFirstCorner)` for every triangle of every sub-mesh.
void ForEachTriangle(const Mesh& mesh, const std::function<void(Vector3, Vector3, Vector3)>& check) {
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        const auto& triangles = mesh.GetTriangles(s);
        // Adding to i avoids size() - 2, which would wrap around to a huge number for an empty
        // list.
        for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
            const auto& v = mesh.vertices();
            const Vector3 centroid = (v[triangles[i]] + v[triangles[i + 1]] + v[triangles[i + 2]]) / 3;
            check(FaceNormal(mesh, triangles, i), centroid, mesh.normals()[triangles[i]]);
        }
    }
}

TEST(ProceduralMeshTest, ClosedShapesFaceOutwardWithMatchingNormals) {
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
    };
    const Case cases[] = {{"box", ProceduralMesh::Box({2, 1, 4})},
                          {"cylinder", ProceduralMesh::Cylinder(0.5f, 2, 12)},
                          {"wheel", ProceduralMesh::Wheel(0.35f, 0.2f, 0.2f, 16)}};
    for (const Case& c : cases) {
        // Counted because the checks run inside the callback: a mesh with no triangles would
        // otherwise pass without testing anything.
        int triangles = 0;
        ForEachTriangle(*c.mesh, [&](Vector3 face, Vector3 centroid, Vector3 normal) {
            ++triangles;
            // Uses the centroid as the outward direction, which works only for shapes built around
            // the origin without inward-facing hollows. Just the sign matters, so the face normal
            // can keep its length.
            EXPECT_GT(Vector3::Dot(face, centroid), 0) << c.name << " has a triangle facing inward";
            // For unit normals 0.5 is the cosine of 60 degrees, which leaves room for normals
            // smoothed across neighbouring facets.
            EXPECT_GT(Vector3::Dot(face.normalized(), normal), 0.5f)
                << c.name << " normal disagrees with winding";
        });
        EXPECT_GT(triangles, 0) << c.name;
    }
}

TEST(ProceduralMeshTest, BoundsAndSubMeshesMatchTheShape) {
    const auto box = ProceduralMesh::Box({2, 1, 4});
    EXPECT_EQ(box->bounds().size(), Vector3(2, 1, 4));
    // Six faces with four corners each: corners are not shared between faces, so each face can
    // keep its own flat normals.
    EXPECT_EQ(box->vertexCount(), 24);
    const auto wheel = ProceduralMesh::Wheel(0.35f, 0.2f, 0.2f, 16);
    ASSERT_EQ(wheel->subMeshCount(), 2);  // tyre and rim take their own materials
    EXPECT_FALSE(wheel->GetTriangles(1).empty());
    // The axle runs along x, so x holds the width of 0.2 and the other two axes the diameter, 2 *
    // 0.35.
    EXPECT_EQ(wheel->bounds().size(), Vector3(0.2f, 0.7f, 0.7f));
}

TEST(ProceduralMeshTest, PlanesAndRoadExtrusionsFaceUp) {
    const auto plane = ProceduralMesh::Plane({10, 20}, 4, 3);
    // Four by three cells need one more vertex than cells in each direction.
    EXPECT_EQ(plane->vertexCount(), 5 * 4);
    // A road 6 wide, swept along a bend with a repeated point in it.
    const Vector2 profile[] = {{-3, 0}, {3, 0}};
    const Vector3 path[] = {{0, 0, 0}, {0, 0, 10}, {0, 0, 10}, {5, 0, 18}, {12, 0, 22}};
    const auto road = ProceduralMesh::Extrude(profile, path);
    // Two profile points at each of four path points: the path lists five, but the repeated one
    // adds no ring, as it would give a segment with no direction.
    EXPECT_EQ(road->vertexCount(), 2 * 4);
    for (const auto& mesh : {plane, road}) {
        ForEachTriangle(*mesh, [](Vector3 face, Vector3, Vector3 normal) {
            EXPECT_GT(face.normalized().y, 0.99f);
            EXPECT_GT(normal.y, 0.99f);
        });
    }
    // v counts world units along the path, so markings repeat evenly.
    EXPECT_FLOAT_EQ(road->uv()[2].y, 10);
    // The last two legs are (5, 0, 8) and (7, 0, 4), about 9.43 and 8.06 long, so v ends near
    // 27.5. The repeated point adds nothing.
    EXPECT_NEAR(road->uv().back().y, 10 + std::sqrt(25.0f + 64) + std::sqrt(49.0f + 16), 1e-4);
    EXPECT_NEAR(road->bounds().min().x, -3, 1e-5);
}

TEST(ProceduralMeshTest, AKerbProfileGetsAFlatStripPerSegment) {
    // Up the kerb face, across its top: two strips, one facing the road, one facing up.
    const Vector2 kerb[] = {{0, 0}, {0, 0.15f}, {0.3f, 0.15f}};
    const Vector3 path[] = {{0, 0, 0}, {0, 0, 5}};
    const auto mesh = ProceduralMesh::Extrude(kerb, path);
    const auto& triangles = mesh->GetTriangles(0);
    // Two strips over one path segment, each with two triangles of three indices.
    ASSERT_EQ(triangles.size(), 12u);
    // The order of the profile points decides the facing: the front is on the left when walking
    // along them, so going up faces -x and going right faces up. The second strip starts at index
    // 6.
    EXPECT_NEAR(FaceNormal(*mesh, triangles, 0).normalized().x, -1, 1e-4);  // faces the road (left)
    EXPECT_NEAR(FaceNormal(*mesh, triangles, 6).normalized().y, 1, 1e-4);
}

TEST(ProceduralMeshTest, ExtrusionWithoutAPathIsEmptyNotACrash) {
    const Vector2 profile[] = {{-1, 0}, {1, 0}};
    // Two equal points collapse into one, which leaves no segment to sweep along.
    const Vector3 point[] = {{1, 2, 3}, {1, 2, 3}};
    EXPECT_EQ(ProceduralMesh::Extrude(profile, point)->vertexCount(), 0);
}

TEST(MeshTest, BadTrianglesAreRefusedAndLeaveTheMeshAsItWas) {
    Mesh mesh("test");
    const Vector3 vertices[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    mesh.SetVertices(vertices);
    const uint32_t good[] = {0, 1, 2};
    ASSERT_TRUE(mesh.SetTriangles(good));
    // Taken after the successful call, so a later change could only come from one of the refused
    // ones.
    const uint64_t version = mesh.version();
    const uint32_t outOfRange[] = {0, 1, 3};
    const uint32_t partial[] = {0, 1};
    EXPECT_FALSE(mesh.SetTriangles(outOfRange));
    EXPECT_FALSE(mesh.SetTriangles(partial));
    // The indices are the valid ones from above. What is refused is the sub-mesh number, as the
    // mesh has only sub-mesh 0.
    EXPECT_FALSE(mesh.SetTriangles(good, 1));
    EXPECT_EQ(mesh.GetTriangles(0).size(), 3u);
    EXPECT_EQ(mesh.version(), version);
}

TEST(MeshTest, ADynamicMeshRebuildsInPlaceAndBumpsItsVersion) {
    Mesh mesh("skid");
    mesh.MarkDynamic();
    std::vector<Vector3> vertices;
    for (int frame = 0; frame < 3; ++frame) {
        const uint64_t before = mesh.version();
        mesh.Clear();
        // The count grows 4, 8, 12, with every vertex on one point. Points left from an earlier
        // frame would pull the bounds centre away from it, for example to 0.5 in the second round.
        vertices.assign(size_t(4 * (frame + 1)), Vector3{float(frame), 0, 0});
        mesh.SetVertices(vertices);
        // Asks only for an increase, since Clear() and SetVertices() may each bump the version.
        EXPECT_GT(mesh.version(), before);
        EXPECT_EQ(mesh.vertexCount(), 4 * (frame + 1));
        EXPECT_EQ(mesh.bounds().center, Vector3(float(frame), 0, 0));
    }
    mesh.RecalculateNormals();  // no triangles: every normal points up
    EXPECT_EQ(mesh.normals()[0], Vector3::up);
}

}  // namespace
}  // namespace render_test
