#include "world/CityGroundMesher.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "world/CityPalette.h"
#include "world/CityRampMesher.h"
#include "world/CityRect.h"

using engine::Color32;
using engine::Vector3;
using Layer = CityChunkGrid::Layer;
using Surface = CityMap::Surface;

namespace {

constexpr float kWallPiece = 100;
constexpr float kShallowBand = 5;  // the water's colour deepens in bands this wide from the shore  // long
                                   // walls are split so each piece stays in one chunk's reach

Color32 ColorOf(Surface surface) {
    switch (surface) {
        case Surface::Street:
            return CityPalette::street;
        case Surface::Pavement:
            return CityPalette::pavement;
        case Surface::Grass:
            return CityPalette::grass;
        case Surface::Sand:
            return CityPalette::sand;
        case Surface::Dirt:
            return CityPalette::dirt;
        case Surface::Ramp:
            return CityPalette::rampPath;
    }
    return CityPalette::pavement;
}

// What cuts holes in the ground: water everywhere, areas in the blocks under them, ramp paths in both.
struct Holes {
    std::vector<CityRect> water, areas, paths;

    explicit Holes(const CityMap& city) {
        for (const CityMap::WaterBody& body : city.water)
            water.push_back({body.minX, body.minZ, body.maxX, body.maxZ});
        for (const CityMap::Area& area : city.areas)
            areas.push_back({area.minX, area.minZ, area.maxX, area.maxZ});
        for (const CityMap::Ramp& ramp : city.ramps) {
            std::array<CityRect, 2> rects;
            if (CityRampMesher::PathRects(ramp, rects)) paths.insert(paths.end(), rects.begin(), rects.end());
        }
    }

    static void Cut(std::vector<CityRect>& pieces, const std::vector<CityRect>& holes) {
        for (const CityRect& hole : holes) CityRect::Subtract(pieces, hole);
    }
};

// A vertical wall over the ground line a -> b from `bottom` to `top`, facing `facing`, split into
// pieces that each go to the chunk they stand in.
void AddWall(CityChunkGrid& grid, Layer layer, Vector3 a, Vector3 b, float bottom, float top, Vector3 facing,
             Color32 color) {
    if (!(top > bottom)) return;
    const int count = std::max(1, static_cast<int>(std::ceil((b - a).magnitude() / kWallPiece)));
    for (int i = 0; i < count; ++i) {
        Vector3 from = Vector3::Lerp(a, b, static_cast<float>(i) / count);
        Vector3 to = Vector3::Lerp(a, b, static_cast<float>(i + 1) / count);
        const Vector3 middle = (from + to) * 0.5f;
        from.y = to.y = bottom;
        const Vector3 rise{0, top - bottom, 0};
        grid.Batch(middle.x, middle.z, layer).AddQuad(from, to, to + rise, from + rise, facing, color);
    }
}

// The four sides of a rectangle as (from, to, outward facing).
std::array<std::pair<std::pair<Vector3, Vector3>, Vector3>, 4> SidesOf(const CityRect& r, float y) {
    return {{{{{r.minX, y, r.minZ}, {r.maxX, y, r.minZ}}, Vector3::back},
             {{{r.maxX, y, r.minZ}, {r.maxX, y, r.maxZ}}, Vector3::right},
             {{{r.maxX, y, r.maxZ}, {r.minX, y, r.maxZ}}, Vector3::forward},
             {{{r.minX, y, r.maxZ}, {r.minX, y, r.minZ}}, Vector3::left}}};
}

// The parts of the ground line a -> b (along x or z) that no water rectangle straddles.
std::vector<std::pair<Vector3, Vector3>> OutsideWater(Vector3 a, Vector3 b,
                                                      const std::vector<CityRect>& water) {
    const bool alongX = std::fabs(b.x - a.x) > std::fabs(b.z - a.z);
    std::vector<std::pair<float, float>> spans{{0.0f, 1.0f}};
    const float start = alongX ? a.x : a.z, extent = alongX ? b.x - a.x : b.z - a.z;
    const float line = alongX ? a.z : a.x;
    for (const CityRect& w : water) {
        const float lo = alongX ? w.minZ : w.minX, hi = alongX ? w.maxZ : w.maxX;
        if (!(line > lo && line < hi)) continue;
        float t0 = ((alongX ? w.minX : w.minZ) - start) / extent,
              t1 = ((alongX ? w.maxX : w.maxZ) - start) / extent;
        if (t0 > t1) std::swap(t0, t1);
        std::vector<std::pair<float, float>> kept;
        for (const auto& [s0, s1] : spans) {
            if (t1 <= s0 || t0 >= s1) {
                kept.push_back({s0, s1});
                continue;
            }
            if (t0 > s0) kept.push_back({s0, t0});
            if (t1 < s1) kept.push_back({t1, s1});
        }
        spans.swap(kept);
    }
    std::vector<std::pair<Vector3, Vector3>> parts;
    for (const auto& [s0, s1] : spans) parts.push_back({Vector3::Lerp(a, b, s0), Vector3::Lerp(a, b, s1)});
    return parts;
}

void AddBlock(const CityMap& city, const CityMap::Block& block, const Holes& holes, CityChunkGrid& grid) {
    const CityRect rect{block.minX, block.minZ, block.maxX, block.maxZ};
    const float ground = city.groundY, top = city.groundY + block.height;

    // The top: a pavement ring round an inside of the block's own surface (or all of one surface).
    std::vector<std::pair<Surface, std::vector<CityRect>>> tops;
    const CityRect inside = rect.Shrunk(block.pavementWidth);
    if (block.pavementWidth > 0 && block.surface != Surface::Pavement && !inside.empty()) {
        std::vector<CityRect> ring{rect};
        CityRect::Subtract(ring, inside);
        tops.push_back({Surface::Pavement, std::move(ring)});
        tops.push_back({block.surface, {inside}});
    } else {
        tops.push_back({block.surface, {rect}});
    }
    for (auto& [surface, pieces] : tops) {
        Holes::Cut(pieces, holes.water);
        Holes::Cut(pieces, holes.areas);
        Holes::Cut(pieces, holes.paths);
        for (const CityRect& piece : pieces)
            grid.AddRect(piece, top, CityChunkGrid::LayerOf(surface), ColorOf(surface));
    }

    // The kerb round the outside, except where water takes the block's edge away, and the banks
    // where water cuts into the block.
    const Surface edgeSurface = block.pavementWidth > 0 ? Surface::Pavement : block.surface;
    const Layer edgeLayer = CityChunkGrid::LayerOf(edgeSurface);
    const Color32 kerb = edgeSurface == Surface::Pavement ? CityPalette::kerb : ColorOf(edgeSurface);
    const float centreX = (rect.minX + rect.maxX) * 0.5f, centreZ = (rect.minZ + rect.maxZ) * 0.5f;
    CityMeshBatch& edges = grid.Batch(centreX, centreZ, edgeLayer);
    const Vector3 rise{0, top - ground, 0};
    if (!(top > ground)) return;
    for (const auto& [line, facing] : SidesOf(rect, ground)) {
        for (const auto& [from, to] : OutsideWater(line.first, line.second, holes.water)) {
            edges.AddQuad(from, to, to + rise, from + rise, facing, kerb);
        }
    }
    for (const CityRect& water : holes.water) {
        if (!water.Overlaps(rect)) continue;
        const CityRect cut = rect.Intersect(water);
        const bool inner[4] = {cut.minZ > rect.minZ, cut.maxX < rect.maxX,
                               cut.maxZ<rect.maxZ, cut.minX> rect.minX};
        const auto sides = SidesOf(cut, ground);
        for (int i = 0; i < 4; ++i) {
            if (!inner[i]) continue;
            const auto& [line, outwards] = sides[static_cast<size_t>(i)];
            // Seen from the water, which is inside the cut.
            edges.AddQuad(line.first, line.second, line.second + rise, line.first + rise, -outwards, kerb);
        }
    }
}

void AddWater(const CityMap& city, const CityMap::WaterBody& body, CityChunkGrid& grid) {
    const CityRect rect{body.minX, body.minZ, body.maxX, body.maxZ};
    // Lighter and clearer along the shore, darker and deeper towards the middle.
    std::vector<CityRect> outer{rect}, middle{rect.Shrunk(kShallowBand)};
    const CityRect deep = rect.Shrunk(2 * kShallowBand);
    CityRect::Subtract(outer, rect.Shrunk(kShallowBand));
    CityRect::Subtract(middle, deep);
    for (const CityRect& piece : outer)
        grid.AddRect(piece, body.surfaceY, Layer::Water, CityPalette::waterShallow, CityMeshBatch::Render);
    for (const CityRect& piece : middle)
        grid.AddRect(piece, body.surfaceY, Layer::Water, CityPalette::waterMiddle, CityMeshBatch::Render);
    grid.AddRect(deep, body.surfaceY, Layer::Water, CityPalette::water, CityMeshBatch::Render);
    grid.AddWater(rect, body.bottomY, body.surfaceY);
    grid.AddRect(rect, body.bottomY, Layer::Sand, CityPalette::lakeBed);
    // The basin's walls face the water; sides on the world's edge continue in the copy beyond it.
    const float half = city.size * 0.5f - 0.01f;
    const bool onEdge[4] = {rect.minZ <= -half, rect.maxX >= half, rect.maxZ >= half, rect.minX <= -half};
    const auto sides = SidesOf(rect, city.groundY);
    for (int i = 0; i < 4; ++i) {
        if (onEdge[i]) continue;
        const auto& [line, outwards] = sides[static_cast<size_t>(i)];
        AddWall(grid, Layer::Sand, line.first, line.second, body.bottomY, city.groundY, -outwards,
                CityPalette::lakeBed);
    }
}

}  // namespace

void CityGroundMesher::Build(const CityMap& city, CityChunkGrid& grid) {
    const Holes holes(city);
    for (const CityMap::Block& block : city.blocks) AddBlock(city, block, holes, grid);
    for (const CityMap::Area& area : city.areas) {
        std::vector<CityRect> pieces{{area.minX, area.minZ, area.maxX, area.maxZ}};
        Holes::Cut(pieces, holes.water);
        Holes::Cut(pieces, holes.paths);
        for (const CityRect& piece : pieces) {
            grid.AddRect(piece, city.groundY + area.height, CityChunkGrid::LayerOf(area.surface),
                         ColorOf(area.surface));
        }
    }
    for (const CityMap::WaterBody& body : city.water) AddWater(city, body, grid);
}
