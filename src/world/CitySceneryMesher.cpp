/*
 * Places street lights, trees, signs, benches, bushes and hedges around the city. The layout is
 * prepared first, from ramps, water and blocks, and the placing code asks it whether a spot is
 * clear and which pavement it stands on. Choices and sizes come from a hash of the position, so
 * the same map gives the same scenery on each build. What is seen goes into the scenery and
 * details layers, while trees and poles add a plain collision box to the structures layer.
 */
#include "world/CitySceneryMesher.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/engine/Mathf.h"
#include "world/CityPalette.h"
#include "world/CityRampMesher.h"
#include "world/CityRect.h"

using engine::Color32;
using engine::Vector3;
using Layer = CityChunkGrid::Layer;

namespace {

constexpr float kTreeClearance = 5;  // trees keep this far from ramp paths and their flight
// The planting grid's step; each spot is then shifted by up to 3 either way, so neighbours can
// come as close as about 5 along an axis.
constexpr float kParkTreeSpacing = 11;
constexpr float kHedgePiece = 2.5f, kHedgeHeight = 0.9f, kHedgeWidth = 0.8f;

Vector3 V(const CityMap::Vec3& v) {
    return {v.x, v.y, v.z};
}

// Repeatable variety from a position.
float Hash01(float x, float z, uint32_t salt) {
    // Coordinates are rounded to quarter units, so tiny float differences seldom change the
    // result, and spots within the same quarter share it.
    uint32_t h = static_cast<uint32_t>(std::lround(x * 4)) * 0x9e3779b9u ^
                 static_cast<uint32_t>(std::lround(z * 4)) * 0x85ebca6bu ^ salt * 0xc2b2ae35u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    // Keeps 24 bits, which a float holds exactly, so the division can't round up to 1.
    return static_cast<float>(h & 0xffffffu) / static_cast<float>(0x1000000);
}

// What the placement has to keep clear of, and what it stands on.
class Layout {
public:
    // Each ramp zone is an upright rectangle around the whole course from run-up to run-out,
    // widened by half the ramp's width and the tree clearance. For a ramp at an angle it covers
    // more ground than the course itself.
    explicit Layout(const CityMap& city) : city_(city) {
        for (const CityMap::Ramp& ramp : city.ramps) {
            const float yaw = ramp.yaw * engine::Mathf::Deg2Rad;
            const Vector3 along{std::sin(yaw), 0, std::cos(yaw)};
            const float span =
                CityRampMesher::RunUp + ramp.length + ramp.gap + ramp.landingLength + CityRampMesher::RunOut;
            const Vector3 a = V(ramp.foot) - along * CityRampMesher::RunUp, b = a + along * span;
            const float half = ramp.width * 0.5f + kTreeClearance;
            rampZones_.push_back({std::min(a.x, b.x) - half, std::min(a.z, b.z) - half,
                                  std::max(a.x, b.x) + half, std::max(a.z, b.z) + half});
        }
        for (const CityMap::WaterBody& body : city.water)
            water_.push_back({body.minX, body.minZ, body.maxX, body.maxZ});
    }

    // The block whose pavement ring holds (x, z), or none.
    const CityMap::Block* PavementAt(float x, float z) const {
        // The first paved block holding the point settles the answer, so blocks are taken not to
        // overlap.
        for (const CityMap::Block& block : city_.blocks) {
            const CityRect rect{block.minX, block.minZ, block.maxX, block.maxZ};
            if (block.pavementWidth <= 0 || !rect.Contains(x, z)) continue;
            // Inside the ring is the block's interior, not pavement. If the ring is wider than
            // half the block, the shrunk rectangle turns inside out and contains nothing, so the
            // whole block counts as pavement.
            if (rect.Shrunk(block.pavementWidth).Contains(x, z)) return nullptr;
            return Clear(x, z, 0) ? &block : nullptr;
        }
        return nullptr;
    }
    // Shrinking by a negative amount grows the rectangle. Water gets one unit more than the
    // margin, so even a margin of 0 keeps things off the shoreline.
    bool Clear(float x, float z, float margin) const {
        for (const CityRect& zone : rampZones_)
            if (zone.Shrunk(-margin).Contains(x, z)) return false;
        for (const CityRect& body : water_)
            if (body.Shrunk(-margin - 1).Contains(x, z)) return false;
        return true;
    }
    // Looks at ramps alone, so a hedge can run beside water, where Clear would refuse it.
    bool NearRamp(float x, float z, float margin) const {
        for (const CityRect& zone : rampZones_)
            if (zone.Shrunk(-margin).Contains(x, z)) return true;
        return false;
    }

private:
    const CityMap& city_;
    std::vector<CityRect> rampZones_, water_;
};

// A low-poly crown: an eight-sided bulb, widest a third of the way up.
void Crown(CityMeshBatch& batch, Vector3 bottom, float radius, float height, Color32 color) {
    // Each of the six sides has one triangle up to the top and one down to the bottom, twelve in
    // all, meeting at the waist.
    constexpr int kSides = 6;
    const Vector3 top = bottom + Vector3{0, height, 0}, waist = bottom + Vector3{0, height * 0.38f, 0};
    for (int i = 0; i < kSides; ++i) {
        const float a0 = 2 * engine::Mathf::PI * static_cast<float>(i) / kSides;
        const float a1 = 2 * engine::Mathf::PI * static_cast<float>(i + 1) / kSides;
        const Vector3 r0 = waist + Vector3{std::cos(a0), 0, std::sin(a0)} * radius;
        const Vector3 r1 = waist + Vector3{std::cos(a1), 0, std::sin(a1)} * radius;
        // Points from the axis to the middle of the side. The triangles below tilt it up or down
        // to match the way each half faces.
        const Vector3 out = (r0 + r1) * 0.5f - waist;
        batch.AddTriangle(r0, r1, top, out + Vector3{0, radius * 0.8f, 0}, color, CityMeshBatch::Render);
        // The lower half is painted at 75 percent, so the crown looks shaded from below even in
        // flat light.
        batch.AddTriangle(r0, r1, bottom, out - Vector3{0, radius * 0.6f, 0}, CityPalette::Darker(color, 75),
                          CityMeshBatch::Render);
    }
}

// One `variety` value from 0 to 1 picks the leaf colour and also decides on a second crown, so the
// two are linked.
void Tree(CityChunkGrid& grid, Vector3 at, float size, float variety) {
    CityMeshBatch& scenery = grid.Batch(at.x, at.z, Layer::Scenery);
    const float trunk = 2.2f * size;
    // The visible trunk is 0.6 taller than the point where the crown starts, so no gap shows
    // between them.
    scenery.AddBox(at, {0.28f * size, trunk + 0.6f, 0.28f * size}, 45, CityPalette::bark,
                   CityMeshBatch::Render);
    // The collision trunk keeps a width of 0.35 whatever the tree's size, and the crown has no
    // collision at all.
    grid.Batch(at.x, at.z, Layer::Structures)
        .AddBox(at, {0.35f, trunk, 0.35f}, 0, CityPalette::bark, CityMeshBatch::Collision);
    // A variety of 0.6 times four colours is 2.4, which picks entry 2. The remainder keeps a
    // variety of exactly 1 inside the array.
    const Color32 leaves = CityPalette::leaves[static_cast<size_t>(variety * CityPalette::leaves.size()) %
                                               CityPalette::leaves.size()];
    Crown(scenery, at + Vector3{0, trunk, 0}, 1.9f * size, 4.2f * size, leaves);
    if (variety > 0.4f)
        Crown(scenery, at + Vector3{0.8f * size, trunk + 1.2f * size, 0.5f * size}, 1.3f * size, 3 * size,
              CityPalette::Darker(leaves, 90));
}

// A pole on the kerb with an arm reaching out over the road (`towards`) and a lamp head.
void StreetLight(CityChunkGrid& grid, Vector3 at, Vector3 towards) {
    // `towards` must be level and of length 1, since the arm and the head are placed by multiples
    // of it.
    CityMeshBatch& scenery = grid.Batch(at.x, at.z, Layer::Scenery);
    const float h = CitySceneryMesher::LampHeight;
    scenery.AddBox(at, {0.18f, h, 0.18f}, 0, CityPalette::lampPole, CityMeshBatch::Render);
    // Yaw 0 looks along z, so x comes first in atan2. The arm's long side is its z size and so
    // follows `towards`.
    const float yaw = std::atan2(towards.x, towards.z) * engine::Mathf::Rad2Deg;
    // An arm of 1.8 centred 0.9 out runs from the pole to 1.8, which is where the head is centred.
    scenery.AddBox(at + towards * 0.9f + Vector3{0, h - 0.1f, 0}, {0.1f, 0.1f, 1.8f}, yaw,
                   CityPalette::lampPole, CityMeshBatch::Render);
    scenery.AddBox(at + towards * 1.8f + Vector3{0, h - 0.25f, 0}, {0.35f, 0.18f, 0.7f}, yaw,
                   CityPalette::lampHead, CityMeshBatch::Render);
    // Only the pole can be hit; the arm and head over the road have no collision.
    grid.Batch(at.x, at.z, Layer::Structures)
        .AddBox(at, {0.22f, h, 0.22f}, 0, CityPalette::lampPole, CityMeshBatch::Collision);
}

void Bench(CityChunkGrid& grid, Vector3 at, float yaw) {
    CityMeshBatch& details = grid.Batch(at.x, at.z, Layer::Details);
    const float r = yaw * engine::Mathf::Deg2Rad;
    // Uses the same yaw convention as the boxes, so the legs and the backrest stay in place on the
    // seat when the bench turns.
    const Vector3 across{std::cos(r), 0, -std::sin(r)}, back{std::sin(r), 0, std::cos(r)};
    for (float side : {-0.75f, 0.75f})
        details.AddBox(at + across * side, {0.08f, 0.45f, 0.45f}, yaw, CityPalette::lampPole,
                       CityMeshBatch::Render);
    details.AddBox(at + Vector3{0, 0.42f, 0}, {1.7f, 0.06f, 0.45f}, yaw, CityPalette::benchWood,
                   CityMeshBatch::Render);
    details.AddBox(at + back * 0.22f + Vector3{0, 0.5f, 0}, {1.7f, 0.4f, 0.05f}, yaw, CityPalette::benchWood,
                   CityMeshBatch::Render);
}

void Bush(CityChunkGrid& grid, Vector3 at, float size, Color32 color) {
    Crown(grid.Batch(at.x, at.z, Layer::Details), at, size, size * 1.2f, color);
}

// Street lights (and trees on avenues) along one side of a ground street.
void DressKerb(const CityMap::RoadStrip& strip, const Layout& layout, CityChunkGrid& grid) {
    // Treats the strip as one straight line from first to last point, which holds because Build
    // passes only strips of two points.
    const Vector3 a = V(strip.points.front()), b = V(strip.points.back());
    Vector3 along = b - a;
    along.y = 0;
    const float length = along.magnitude();
    // Leaves more than the 16 units kept free at the ends, and protects the division that follows
    // from a zero length.
    if (length < 20) return;
    along = along / length;
    const Vector3 right{along.z, 0, -along.x};
    const bool avenue = strip.kind == CityMap::StripKind::Avenue;
    for (float side : {-1.0f, 1.0f}) {
        // Streets light one side only, which side alternating with the street's position.
        if (!avenue && (Hash01(a.x, a.z, 1) < 0.5f) == (side > 0)) continue;
        const Vector3 outwards = right * side;
        // Measured from the centreline: half the road and then the inset beyond its edge.
        const float reach = strip.width * 0.5f + CitySceneryMesher::KerbInset;
        // Rounds down, so with two or more lamps the real distance between them is never less than
        // LampSpacing.
        const int count = static_cast<int>(std::floor((length - 16) / CitySceneryMesher::LampSpacing));
        for (int i = 0; i <= count; ++i) {
            // Lamps run from 8 after the start to 8 before the end. When there is room for only
            // one, the 0.5 puts it in the middle.
            const float t = 8 + (length - 16) * (count > 0 ? static_cast<float>(i) / count : 0.5f);
            Vector3 at = a + along * t + outwards * reach;
            // Without pavement at the spot no lamp is placed; with it, the block supplies the
            // height to stand on.
            if (const CityMap::Block* block = layout.PavementAt(at.x, at.z)) {
                at.y = block->height;
                StreetLight(grid, at, -outwards);
            }
            // Trees stand between lamps, so none follows the last one.
            if (!avenue || i == count) continue;
            Vector3 tree =
                a + along * (t + CitySceneryMesher::LampSpacing * 0.5f) + outwards * (reach + 0.6f);
            if (const CityMap::Block* block = layout.PavementAt(tree.x, tree.z)) {
                tree.y = block->height;
                Tree(grid, tree, 0.85f + Hash01(tree.x, tree.z, 2) * 0.3f, Hash01(tree.x, tree.z, 3));
            }
        }
    }
}

// A green sign on a pole at each corner of a ground junction.
void CornerSigns(const CityMap& city, const CityMap::Junction& junction, const Layout& layout,
                 CityChunkGrid& grid) {
    // Raised junctions are skipped, since their corners have no pavement at that height.
    if (std::fabs(junction.centre.y - city.groundY) > 0.5f || junction.pieces.empty()) return;
    float minX = 1e9f, minZ = 1e9f, maxX = -1e9f, maxZ = -1e9f;
    // The first piece alone gives the junction's extent; the signs stand 1.2 outside its corners.
    for (const CityMap::Vec3& c : junction.pieces[0].corners) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minZ = std::min(minZ, c.z), maxZ = std::max(maxZ, c.z);
    }
    const float corners[4][2] = {{minX - 1.2f, minZ - 1.2f},
                                 {maxX + 1.2f, minZ - 1.2f},
                                 {maxX + 1.2f, maxZ + 1.2f},
                                 {minX - 1.2f, maxZ + 1.2f}};
    for (const auto& [x, z] : corners) {
        const CityMap::Block* block = layout.PavementAt(x, z);
        // About half of the corners with pavement are left without a sign.
        if (!block || Hash01(x, z, 4) < 0.5f) continue;
        const Vector3 at{x, block->height, z};
        CityMeshBatch& scenery = grid.Batch(x, z, Layer::Scenery);
        scenery.AddBox(at, {0.08f, 2.9f, 0.08f}, 0, CityPalette::lampPole, CityMeshBatch::Render);
        const float yaw = Hash01(x, z, 5) < 0.5f ? 0.0f : 90.0f;
        scenery.AddBox(at + Vector3{0, 2.5f, 0}, {0.9f, 0.25f, 0.04f}, yaw, CityPalette::streetSign,
                       CityMeshBatch::Render);
        grid.Batch(x, z, Layer::Structures)
            .AddBox(at, {0.1f, 2.9f, 0.1f}, 0, CityPalette::lampPole, CityMeshBatch::Collision);
    }
}

void DressPark(const CityMap::Block& block, const Layout& layout, CityChunkGrid& grid) {
    // The planting area keeps 2 units away from the pavement's inner edge.
    const CityRect inside =
        CityRect{block.minX, block.minZ, block.maxX, block.maxZ}.Shrunk(block.pavementWidth + 2);
    if (inside.empty()) return;
    const float y = block.height;
    for (float x = inside.minX + 3; x < inside.maxX - 3; x += kParkTreeSpacing) {
        for (float z = inside.minZ + 3; z < inside.maxZ - 3; z += kParkTreeSpacing) {
            // The shift is at most 3 either way and the grid starts 3 inside the border, so a
            // shifted spot stays within the planting area.
            const float jx = x + (Hash01(x, z, 6) - 0.5f) * 6, jz = z + (Hash01(x, z, 7) - 0.5f) * 6;
            // Out of a hundred spots about 45 get a tree, 25 a bush and 10 a bench, and 20 stay
            // empty.
            const float pick = Hash01(x, z, 8);
            if (!layout.Clear(jx, jz, 1)) continue;
            if (pick < 0.45f) {
                Tree(grid, {jx, y, jz}, 0.9f + Hash01(jx, jz, 9) * 0.5f, Hash01(jx, jz, 10));
            } else if (pick < 0.7f) {
                const Color32 color = CityPalette::leaves[static_cast<size_t>(Hash01(jx, jz, 11) * 3) % 3];
                Bush(grid, {jx, y, jz}, 0.8f + Hash01(jx, jz, 12) * 0.6f, CityPalette::Darker(color, 90));
            } else if (pick < 0.8f) {
                Bench(grid, {jx, y, jz}, Hash01(jx, jz, 13) < 0.5f ? 0.0f : 90.0f);
            }
        }
    }
    // A clipped hedge along the park's edge, just inside the kerb, open near the ramps.
    const CityRect edge = CityRect{block.minX, block.minZ, block.maxX, block.maxZ}.Shrunk(0.9f);
    // The corners go round in order, so each side runs from one corner to the next and the last
    // returns to the first.
    const Vector3 corners[4] = {{edge.minX, y, edge.minZ},
                                {edge.maxX, y, edge.minZ},
                                {edge.maxX, y, edge.maxZ},
                                {edge.minX, y, edge.maxZ}};
    for (int i = 0; i < 4; ++i) {
        const Vector3 from = corners[i], to = corners[(i + 1) % 4];
        // Rounding down makes the pieces slightly longer than kHedgePiece, and the minimum of 1
        // keeps the divisor from being zero.
        const int pieces = std::max(1, static_cast<int>((to - from).magnitude() / kHedgePiece));
        // Runs of pieces clear of the ramps become one box each.
        int runStart = -1;
        // Goes one step past the last piece. That extra step counts as open, so a run reaching the
        // corner is still closed and drawn. With 8 pieces of which 3 and 4 are near a ramp, the
        // boxes cover 0 to 3 and 5 to 8.
        for (int k = 0; k <= pieces; ++k) {
            bool open = k == pieces;
            if (!open) {
                const Vector3 mid = Vector3::Lerp(from, to, (static_cast<float>(k) + 0.5f) / pieces);
                open = layout.NearRamp(mid.x, mid.z, 2);
            }
            if (!open && runStart < 0) runStart = k;
            // Draws only at the first open piece after a run; while the run goes on, or when none
            // has begun, there is nothing to do.
            if (!open || runStart < 0) continue;
            const Vector3 a = Vector3::Lerp(from, to, static_cast<float>(runStart) / pieces);
            const Vector3 b = Vector3::Lerp(from, to, static_cast<float>(k) / pieces);
            const float yaw = std::atan2(b.x - a.x, b.z - a.z) * engine::Mathf::Rad2Deg;
            // The middle of the run picks the chunk, so a long hedge belongs to one chunk as a
            // whole.
            grid.Batch((a.x + b.x) * 0.5f, (a.z + b.z) * 0.5f, Layer::Scenery)
                .AddBox((a + b) * 0.5f, {kHedgeWidth, kHedgeHeight, (b - a).magnitude()}, yaw,
                        CityPalette::hedge, CityMeshBatch::Render);
            runStart = -1;
        }
    }
}

void DressPlaza(const CityMap::Block& block, const Layout& layout, CityChunkGrid& grid) {
    const CityRect inside =
        CityRect{block.minX, block.minZ, block.maxX, block.maxZ}.Shrunk(block.pavementWidth + 3);
    if (inside.empty()) return;
    const float cx = (inside.minX + inside.maxX) * 0.5f, cz = (inside.minZ + inside.maxZ) * 0.5f;
    // Benches and trees are spread along the longer side, where their offsets of 6 and 12 have the
    // most room.
    const bool alongX = inside.maxX - inside.minX > inside.maxZ - inside.minZ;
    for (float s : {-1.0f, 1.0f}) {
        const Vector3 at = alongX ? Vector3{cx + s * 6, block.height, inside.minZ + 1}
                                  : Vector3{inside.minX + 1, block.height, cz + s * 6};
        if (layout.Clear(at.x, at.z, 1)) Bench(grid, at, alongX ? 0.0f : 90.0f);
        const Vector3 tree =
            alongX ? Vector3{cx + s * 12, block.height, cz} : Vector3{cx, block.height, cz + s * 12};
        // In a plaza less than 24 long the trees would fall outside the inner area, so they are
        // left out there.
        if (inside.Contains(tree.x, tree.z) && layout.Clear(tree.x, tree.z, 1))
            Tree(grid, tree, 0.8f, Hash01(tree.x, tree.z, 14));
    }
}

}  // namespace

// The layout comes first because each step below asks it for clear ground.
void CitySceneryMesher::Build(const CityMap& city, CityChunkGrid& grid) {
    const Layout layout(city);
    for (const CityMap::RoadStrip& strip : city.strips) {
        // Lights and kerb trees go only to ground roads with exactly two points, as DressKerb
        // assumes a straight line.
        if ((strip.kind == CityMap::StripKind::Street || strip.kind == CityMap::StripKind::Avenue) &&
            strip.points.size() == 2) {
            DressKerb(strip, layout, grid);
        }
    }
    for (const CityMap::Junction& junction : city.junctions) CornerSigns(city, junction, layout, grid);
    for (const CityMap::Block& block : city.blocks) {
        if (block.kind == CityMap::BlockKind::Park) DressPark(block, layout, grid);
        if (block.kind == CityMap::BlockKind::Plaza) DressPlaza(block, layout, grid);
    }
}
