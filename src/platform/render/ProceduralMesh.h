// Meshes built in code: the shapes the city, the vehicles and the effects are made of.
// Every mesh is centred on its local origin unless stated, has normals and texture coordinates, and
// winds its triangles clockwise as seen from outside (the engine's front faces).
#pragma once

#include <memory>
#include <span>

#include "platform/engine/Vector.h"
#include "platform/render/Mesh.h"

namespace engine {

class ProceduralMesh {
public:
    // A box of the given size, one flat face per side (24 vertices).
    static std::shared_ptr<Mesh> Box(Vector3 size);
    // A flat rectangle in the x-z plane facing up, split into segments (at least 1 each way).
    static std::shared_ptr<Mesh> Plane(Vector2 size, int segmentsX = 1, int segmentsZ = 1);
    // A cylinder standing on the y axis, capped at both ends.
    static std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments = 16);
    // A wheel turning about the x axis: sub-mesh 0 the tyre (tread and side walls), sub-mesh 1 the rim
    // discs, so a renderer can give them a rubber and a metal material.
    static std::shared_ptr<Mesh> Wheel(float radius, float width, float rimRadius, int segments = 24);
    // A profile swept along a path: roads, lane markings, kerbs. Profile points are (across, up) in
    // the path's frame (across = to the right of the direction of travel); each profile segment gets
    // its own flat-shaded strip. Texture v counts world units along the path, so markings repeat.
    // Paths need at least two points; repeated points are skipped.
    static std::shared_ptr<Mesh> Extrude(std::span<const Vector2> profile, std::span<const Vector3> path,
                                         Vector3 up = Vector3::up);
};

}  // namespace engine
