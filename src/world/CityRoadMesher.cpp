/*
 * Turns road strips, junctions and pillars into meshes. Each strip's centreline is first widened
 * into a left and a right edge, and the asphalt, the deck and the barriers are all built from
 * those same edges, so they meet exactly. Before any barrier is placed, an index of all strips and
 * junction pieces is built, which tells whether another road continues beyond an edge. Each strip
 * goes as a whole into one chunk.
 */
#include "world/CityRoadMesher.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "world/CityPalette.h"
#include "world/CityVectors.h"

using engine::Color32;
using engine::Vector3;
using Layer = CityChunkGrid::Layer;

namespace {

constexpr float kBarrierPiece = 5;          // barriers are checked for joining roads this often
constexpr float kJoinProbe = 0.1f;          // how far beyond the edge a joining road is looked for
constexpr float kSameLevel = 1.5f;          // surfaces closer than this in height meet
constexpr float kGroundBarrierRise = 0.5f;  // decks this close to the ground need no barrier

Vector3 V(const CityMap::Vec3& v) {
    return CityVectors::Of(v);
}
constexpr auto Flat = CityVectors::Flat;
constexpr auto RightOf = CityVectors::RightOf;

// Decides by kind and not by height, so a slip road gets deck sides even where it comes down to
// the ground.
bool Elevated(CityMap::StripKind kind) {
    return kind == CityMap::StripKind::Highway || kind == CityMap::StripKind::SlipRoad ||
           kind == CityMap::StripKind::Bridge;
}

// The switch has no default, so compilers that check enums can warn when a new kind isn't handled.
// Street leaves the switch and takes the final return.
Color32 AsphaltOf(CityMap::StripKind kind) {
    switch (kind) {
        case CityMap::StripKind::Avenue:
            return CityPalette::avenue;
        case CityMap::StripKind::Highway:
        case CityMap::StripKind::SlipRoad:
            return CityPalette::highway;
        case CityMap::StripKind::Bridge:
            return CityPalette::bridge;
        case CityMap::StripKind::Street:
            break;
    }
    return CityPalette::street;
}

// A strip's outline: its centreline moved half its width to either side, mitred at the bends.
struct Outline {
    // Both lists have the same length, and equal indices belong to the same point of the
    // centreline.
    std::vector<Vector3> left, right;
};

// Returns empty lists when fewer than two distinct points remain, and Build skips such a strip.
Outline OutlineOf(const CityMap::RoadStrip& strip) {
    Outline outline;
    std::vector<Vector3> points;
    for (const CityMap::Vec3& p : strip.points) {
        // Drops a point within a millimetre, seen from above, of the last one kept, since a
        // segment that short has no usable direction.
        if (points.empty() || Flat(V(p) - points.back()).sqrMagnitude() > 1e-6f) points.push_back(V(p));
    }
    const size_t n = points.size();
    if (n < 2) return outline;
    const float half = strip.width * 0.5f;
    for (size_t i = 0; i < n; ++i) {
        // At either end the missing neighbour counts as zero, so the sum below is simply the
        // direction of the one segment there.
        const Vector3 before = i > 0 ? Flat(points[i] - points[i - 1]).normalized() : Vector3::zero;
        const Vector3 after = i + 1 < n ? Flat(points[i + 1] - points[i]).normalized() : Vector3::zero;
        const Vector3 along = (before + after).normalized();
        const Vector3 right = RightOf(along);
        // The dot product is the cosine of half the bend. At a 90 degree bend it is about 0.71, so
        // the corner moves out by 1.41 half widths and the road keeps its width. The floor of 0.5
        // limits the factor to 2, reached at a 120 degree bend, so sharper corners don't shoot out
        // into spikes.
        const float mitre = i > 0 && i + 1 < n ? 1 / std::max(0.5f, Vector3::Dot(right, RightOf(after))) : 1;
        outline.left.push_back(points[i] - right * (half * mitre));
        outline.right.push_back(points[i] + right * (half * mitre));
    }
    return outline;
}

// Where the drivable surfaces are, to leave barriers open where another road joins a deck.
class RoadSurfaces {
public:
    // Keeps a reference to the city and pointers to its junction pieces, so the city must outlive
    // this object and stay unchanged meanwhile. The boxes are a cheap first test; their margin
    // includes kSameLevel, so they don't reject a point that the exact test would accept by
    // height.
    explicit RoadSurfaces(const CityMap& city) : city_(city) {
        for (const CityMap::RoadStrip& strip : city.strips) {
            Box box;
            for (const CityMap::Vec3& p : strip.points) box.Grow(V(p), strip.width * 0.5f + kSameLevel);
            stripBoxes_.push_back(box);
        }
        for (const CityMap::Junction& junction : city.junctions) {
            for (const CityMap::Quad& piece : junction.pieces) {
                Box box;
                for (const CityMap::Vec3& c : piece.corners) box.Grow(V(c), kSameLevel);
                pieces_.push_back({&piece, box});
            }
        }
    }

    // Whether `point` lies on a road surface other than strip `self`, at about its height.
    bool Covers(Vector3 point, size_t self) const {
        // Strip boxes are stored in the order of city.strips, so one index serves both lists and
        // `self` as well.
        for (size_t s = 0; s < city_.strips.size(); ++s) {
            if (s != self && stripBoxes_[s].Contains(point) && OnStrip(city_.strips[s], point)) return true;
        }
        for (const auto& [piece, box] : pieces_) {
            if (box.Contains(point) && OnPiece(*piece, point)) return true;
        }
        return false;
    }

private:
    struct Box {
        // Starts inside out, so the first Grow sets both corners, and a box that never grew
        // contains nothing.
        Vector3 min{1e9f, 1e9f, 1e9f}, max{-1e9f, -1e9f, -1e9f};
        void Grow(Vector3 p, float margin) {
            min = Vector3::Min(min, p - Vector3{margin, margin, margin});
            max = Vector3::Max(max, p + Vector3{margin, margin, margin});
        }
        bool Contains(Vector3 p) const {
            return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
                   p.z <= max.z;
        }
    };

    // Projects the point onto each segment in plan, then compares its sideways distance with the
    // half width and its height with the road's height at that spot.
    static bool OnStrip(const CityMap::RoadStrip& strip, Vector3 point) {
        for (size_t i = 0; i + 1 < strip.points.size(); ++i) {
            const Vector3 a = V(strip.points[i]), b = V(strip.points[i + 1]);
            const Vector3 ab = Flat(b - a);
            const float length2 = ab.sqrMagnitude();
            // Skips segments with no length in plan, which would lead to a division by zero.
            if (length2 < 1e-6f) continue;
            // The fraction of the way from a to b; outside 0 to 1 the point lies before or beyond
            // this segment.
            const float u = Vector3::Dot(Flat(point - a), ab) / length2;
            if (u < 0 || u > 1) continue;
            const float across = (Flat(point - a) - ab * u).magnitude();
            const float height = a.y + (b.y - a.y) * u;
            // The extra 0.05 absorbs rounding at the edge. The height test keeps a street passing
            // well below a deck from opening the deck's barrier.
            if (across <= strip.width * 0.5f + 0.05f && std::fabs(point.y - height) < kSameLevel) return true;
        }
        return false;
    }

    // Works for corners listed in either direction, because only agreement between the sides
    // matters. A point exactly on an edge line gives zero and fits both. The height is compared
    // with the first corner alone, so the piece is taken as level.
    static bool OnPiece(const CityMap::Quad& piece, Vector3 point) {
        // Inside a convex quad: on the same side of all four edges.
        int sign = 0;
        for (int i = 0; i < 4; ++i) {
            const Vector3 a = V(piece.corners[i]), b = V(piece.corners[(i + 1) % 4]);
            const float side = (b.x - a.x) * (point.z - a.z) - (b.z - a.z) * (point.x - a.x);
            const int s = side > 0 ? 1 : (side < 0 ? -1 : 0);
            if (s != 0 && sign != 0 && s != sign) return false;
            if (s != 0) sign = s;
        }
        return std::fabs(point.y - piece.corners[0].y) < kSameLevel;
    }

    const CityMap& city_;
    std::vector<Box> stripBoxes_;
    std::vector<std::pair<const CityMap::Quad*, Box>> pieces_;
};

// Adds the two sides and the underside; the top is the asphalt that Build has already drawn. The
// ends stay open.
void AddDeck(const Outline& outline, CityMeshBatch& structures) {
    const Vector3 down{0, -CityRoadMesher::DeckThickness, 0};
    for (size_t i = 0; i + 1 < outline.left.size(); ++i) {
        const Vector3 l0 = outline.left[i], l1 = outline.left[i + 1];
        const Vector3 r0 = outline.right[i], r1 = outline.right[i + 1];
        const Vector3 right = RightOf(Flat(l1 - l0).normalized());
        structures.AddQuad(l0, l1, l1 + down, l0 + down, -right, CityPalette::deck);
        structures.AddQuad(r0, r1, r1 + down, r0 + down, right, CityPalette::deck);
        structures.AddQuad(l0 + down, l1 + down, r1 + down, r0 + down, Vector3::down, CityPalette::deck);
    }
}

// A barrier along one edge (`outwards` +1 for the right edge, -1 for the left), cut into pieces
// that are left out where the deck meets the ground or another road continues beyond the edge.
void AddBarrier(const CityMap& city, const RoadSurfaces& surfaces, size_t stripIndex,
                const std::vector<Vector3>& edge, float outwards, CityMeshBatch& structures) {
    const CityMap::RoadStrip& strip = city.strips[stripIndex];
    const Vector3 up{0, CityRoadMesher::BarrierHeight, 0};
    struct Piece {
        Vector3 from, to, out;
        bool kept;
    };
    // The pieces are collected before any is drawn, because the end caps depend on whether the
    // next piece is kept too.
    std::vector<Piece> pieces;
    for (size_t i = 0; i + 1 < edge.size(); ++i) {
        const Vector3 a = edge[i], b = edge[i + 1];
        const Vector3 out = RightOf(Flat(b - a).normalized()) * outwards;
        // An edge of 12 becomes three pieces of 4, as the count is rounded up. At least one piece
        // is needed, since the count is a divisor below.
        const int count = std::max(1, static_cast<int>(std::ceil((b - a).magnitude() / kBarrierPiece)));
        for (int k = 0; k < count; ++k) {
            const Vector3 from = Vector3::Lerp(a, b, static_cast<float>(k) / count);
            const Vector3 to = Vector3::Lerp(a, b, static_cast<float>(k + 1) / count);
            const Vector3 middle = (from + to) * 0.5f;
            // Bridges are exempt and keep their barriers even where they come close to the ground.
            const bool grounded =
                strip.kind != CityMap::StripKind::Bridge && middle.y < city.groundY + kGroundBarrierRise;
            // Only the middle of the piece is probed, so an opening starts and ends at piece
            // borders, not exactly where the other road does.
            const bool joined = surfaces.Covers(middle + out * kJoinProbe, stripIndex);
            pieces.push_back({from, to, out, !grounded && !joined});
        }
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        if (!piece.kept) continue;
        // The barrier's thickness grows inwards from the edge, so it stands on the deck and
        // doesn't overhang.
        const Vector3 inset = piece.out * -CityRoadMesher::BarrierWidth;
        const Vector3 along = (piece.to - piece.from).normalized();
        const Vector3 o0 = piece.from, o1 = piece.to, i0 = piece.from + inset, i1 = piece.to + inset;
        structures.AddQuad(o0, o1, o1 + up, o0 + up, piece.out, CityPalette::barrier);
        structures.AddQuad(i0, i1, i1 + up, i0 + up, -piece.out, CityPalette::barrier);
        structures.AddQuad(o0 + up, o1 + up, i1 + up, i0 + up, Vector3::up, CityPalette::barrier);
        // A cap is drawn only where a run of kept pieces begins or ends; between two kept pieces
        // it would be hidden inside the barrier.
        if (i == 0 || !pieces[i - 1].kept)
            structures.AddQuad(o0, i0, i0 + up, o0 + up, -along, CityPalette::barrier);
        if (i + 1 == pieces.size() || !pieces[i + 1].kept) {
            structures.AddQuad(o1, i1, i1 + up, o1 + up, along, CityPalette::barrier);
        }
    }
}

}  // namespace

// The surface index must cover the whole city before the first strip is built, since a barrier may
// have to open for a strip that comes later in the list.
void CityRoadMesher::Build(const CityMap& city, CityChunkGrid& grid) {
    const RoadSurfaces surfaces(city);
    for (size_t s = 0; s < city.strips.size(); ++s) {
        const CityMap::RoadStrip& strip = city.strips[s];
        const Outline outline = OutlineOf(strip);
        if (outline.left.empty()) continue;
        // The midpoint between the first and last point picks the chunk. For a curved strip this
        // can lie off the road itself.
        const Vector3 middle = (V(strip.points.front()) + V(strip.points.back())) * 0.5f;
        CityChunkGrid::Chunk& chunk = grid.At(middle.x, middle.z);
        const Color32 asphalt = AsphaltOf(strip.kind);
        for (size_t i = 0; i + 1 < outline.left.size(); ++i) {
            chunk[Layer::Street].AddQuad(outline.left[i], outline.left[i + 1], outline.right[i + 1],
                                         outline.right[i], Vector3::up, asphalt);
        }
        // Streets and avenues end here with asphalt only; the deck and barriers below are for
        // raised kinds.
        if (!Elevated(strip.kind)) continue;
        AddDeck(outline, chunk[Layer::Structures]);
        AddBarrier(city, surfaces, s, outline.left, -1, chunk[Layer::Structures]);
        AddBarrier(city, surfaces, s, outline.right, 1, chunk[Layer::Structures]);
    }
    for (const CityMap::Junction& junction : city.junctions) {
        // A junction's pieces all go to the chunk of its centre, even those reaching over the
        // border.
        CityMeshBatch& batch = grid.Batch(junction.centre.x, junction.centre.z, Layer::Street);
        for (const CityMap::Quad& piece : junction.pieces) {
            const auto& c = piece.corners;
            batch.AddQuad(V(c[0]), V(c[1]), V(c[2]), V(c[3]), Vector3::up, CityPalette::street);
        }
    }
    for (const CityMap::Pillar& pillar : city.pillars) {
        grid.Batch(pillar.base.x, pillar.base.z, Layer::Structures)
            .AddPrism(V(pillar.base), pillar.radius, pillar.height, 8, CityPalette::pillar);
    }
}
