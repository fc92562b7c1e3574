/*
 * Paints the road markings as flat quads and triangles that are only rendered, lifted slightly
 * above the asphalt. Build turns a strip of two points into a Stretch, finds the lanes that run
 * along it, and derives the lane width from their spacing before drawing anything. The lanes are
 * sorted from left to right, and the line painting depends on that order. Strips with more points
 * get edge lines only. A strip's markings share the Street batch at its middle, except zebras,
 * which go to the chunk they lie in.
 */
#include "world/CityMarkingMesher.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "world/CityPalette.h"
#include "world/CityVectors.h"

using engine::Color32;
using engine::Vector3;
using Layer = CityChunkGrid::Layer;

namespace {

constexpr float kShoulder = 0.45f;                   // edge lines sit this far in from the asphalt's edge
constexpr float kStopLineWidth = 0.45f;              // along the lane
constexpr float kZebraFrom = 1.0f, kZebraTo = 4.0f;  // beyond the end of the strip
// The stripe is half the pitch, so the gaps are as wide as the stripes.
constexpr float kZebraStripe = 0.55f, kZebraPitch = 1.1f;
constexpr float kArrowPitch = 45, kArrowMargin = 18;
constexpr float kMedianWider = 0.5f;  // a gap this much wider than a lane between the directions is a median

Vector3 V(const CityMap::Vec3& v) {
    return CityVectors::Of(v);
}
constexpr auto Flat = CityVectors::Flat;
constexpr auto RightOf = CityVectors::RightOf;

bool IsGroundStreet(CityMap::StripKind kind) {
    return kind == CityMap::StripKind::Street || kind == CityMap::StripKind::Avenue;
}

// A straight stretch of road: from `a` to `b` (heights included), with its right-hand direction.
struct Stretch {
    // The ends keep their heights, while along and right are flat unit vectors and length is
    // measured on the ground.
    Vector3 a, b, along, right;
    float length;

    Stretch(Vector3 from, Vector3 to) : a(from), b(to) {
        along = Flat(b - a);
        length = along.magnitude();
        // Two points above each other give no direction; a fixed one avoids dividing by zero.
        along = length > 0 ? along / length : Vector3::forward;
        right = RightOf(along);
    }
    // The point `t` along the stretch and `offset` to its right, lifted above the asphalt.
    Vector3 At(float t, float offset) const {
        // t may lie below 0 or beyond length: the unclamped blend then carries on along the same
        // slope, which the zebras need.
        const float f = length > 0 ? t / length : 0;
        return Vector3::LerpUnclamped(a, b, f) + right * offset + Vector3{0, CityMarkingMesher::PaintLift, 0};
    }
    // A painted rectangle from t0 to t1 along, `offset` to the right, `width` across.
    void Paint(CityMeshBatch& batch, float t0, float t1, float offset, float width, Color32 color) const {
        const float h = width * 0.5f;
        batch.AddQuad(At(t0, offset - h), At(t1, offset - h), At(t1, offset + h), At(t0, offset + h),
                      Vector3::up, color, CityMeshBatch::Render);
    }
    // On a length of 100 with dashes of 4.5 and gaps of 7.5, the pitch is 12 and count is 7. That
    // makes 8 dashes, the first starting at 5.75 and the last ending at 94.25. A stretch shorter
    // than one dash gives a count of -1 and stays bare.
    void Dashes(CityMeshBatch& batch, float offset, float dash, float gap, Color32 color) const {
        const float pitch = dash + gap;
        const int count = static_cast<int>(std::floor((length - dash) / pitch));
        const float start = (length - (count * pitch + dash)) * 0.5f;  // centred, so both ends match
        for (int i = 0; i <= count; ++i) {
            const float t = start + i * pitch;
            Paint(batch, t, t + dash, offset, CityMarkingMesher::LineWidth, color);
        }
    }
};

// A lane of the strip's road that runs along it: how far right of the centreline, and which way.
struct LaneLine {
    float offset;
    bool forward;
    // Points into city.roads, which must not change while the list is in use.
    const CityMap::Lane* lane;
};

// Measures each lane's offset by projecting its middle onto the stretch's right-hand direction.
// The result is sorted by offset, so neighbours in the list are neighbours on the road.
std::vector<LaneLine> LanesAlong(const CityMap& city, const CityMap::RoadStrip& strip,
                                 const Stretch& stretch) {
    std::vector<LaneLine> lines;
    // A strip without a valid road gets no lanes, and so only its edge lines and perhaps zebras.
    if (strip.roadId < 0 || strip.roadId >= static_cast<int>(city.roads.size())) return lines;
    for (const CityMap::Lane& lane : city.roads[static_cast<size_t>(strip.roadId)].lanes) {
        if (lane.controlCount != 0) continue;
        const Vector3 direction = Flat(V(lane.end) - V(lane.start)).normalized();
        const float alignment = Vector3::Dot(direction, stretch.along);
        // Lets through lanes within about 2.6 degrees of the stretch, in either direction.
        if (std::fabs(alignment) < 0.999f) continue;  // lane changes cross the lines
        const Vector3 middle = (V(lane.start) + V(lane.end)) * 0.5f;
        lines.push_back({Vector3::Dot(Flat(middle - stretch.a), stretch.right), alignment > 0, &lane});
    }
    std::sort(lines.begin(), lines.end(),
              [](const LaneLine& x, const LaneLine& y) { return x.offset < y.offset; });
    return lines;
}

// The width of one lane: the spacing of neighbours in one direction, else what the strip leaves.
float LaneWidthOf(const std::vector<LaneLine>& lanes, const CityMap::RoadStrip& strip) {
    for (size_t i = 0; i + 1 < lanes.size(); ++i) {
        if (lanes[i].forward == lanes[i + 1].forward) return lanes[i + 1].offset - lanes[i].offset;
    }
    // Two lanes of opposite directions: their spacing counts as the lane width, so AddLaneLines
    // draws the double line between them rather than a median.
    if (lanes.size() == 2) return lanes[1].offset - lanes[0].offset;
    // A strip 6 wide with a single lane gives 5.1, the space between its edge lines.
    return strip.width - 2 * kShoulder;
}

// One following lane on a road that belongs to an intersection is enough; references to roads out
// of range are passed over.
bool EndsInJunction(const CityMap& city, const CityMap::Lane& lane) {
    for (const CityMap::LaneRef& next : lane.jointLanes) {
        if (next.roadId >= 0 && next.roadId < static_cast<int>(city.roads.size()) &&
            city.roads[static_cast<size_t>(next.roadId)].intersectionId >= 0) {
            return true;
        }
    }
    return false;
}

// Whether the ground point lies on a junction's asphalt at about height y.
bool OnJunction(const CityMap& city, Vector3 point) {
    for (const CityMap::Junction& junction : city.junctions) {
        for (const CityMap::Quad& piece : junction.pieces) {
            // Keeps a junction on another level, such as one under a bridge, from counting. Only
            // the first corner's height is compared.
            if (std::fabs(piece.corners[0].y - point.y) > 1) continue;
            // Inside a convex quad: on the same side of all four edges, whichever way it winds.
            int positive = 0, negative = 0;
            for (size_t i = 0; i < 4; ++i) {
                const CityMap::Vec3 &a = piece.corners[i], &b = piece.corners[(i + 1) % 4];
                const float side = (b.x - a.x) * (point.z - a.z) - (b.z - a.z) * (point.x - a.x);
                positive += side > 0;
                negative += side < 0;
            }
            // A point exactly on an edge adds to neither count and so can still be inside. For a
            // square from 0 to 10, the point (5, 5) has all four sides positive, while (15, 5)
            // gets both signs and is outside.
            if (positive == 0 || negative == 0) return true;
        }
    }
    return false;
}

// Paints the two edge lines, then one marking between each pair of neighbouring lanes: dashes
// where both run the same way, yellow lines where they oppose.
void AddLaneLines(const std::vector<LaneLine>& lanes, float laneWidth, const CityMap::RoadStrip& strip,
                  const Stretch& stretch, CityMeshBatch& batch) {
    const float edge = strip.width * 0.5f - kShoulder;
    for (float side : {-1.0f, 1.0f})
        stretch.Paint(batch, 0, stretch.length, side * edge, CityMarkingMesher::LineWidth,
                      CityPalette::paintWhite);
    const bool highway = strip.kind == CityMap::StripKind::Highway;
    for (size_t i = 0; i + 1 < lanes.size(); ++i) {
        const LaneLine &left = lanes[i], &right = lanes[i + 1];
        const float between = (left.offset + right.offset) * 0.5f;
        if (left.forward == right.forward) {
            stretch.Dashes(batch, between, highway ? 4.5f : CityMarkingMesher::DashLength,
                           highway ? 7.5f : CityMarkingMesher::DashGap, CityPalette::paintWhite);
            continue;
        }
        // With lanes 3.5 wide at -4 and 4, the gap of 8 exceeds 4, so it is a median. Its lines
        // lie 1.85 in from the lanes' centres, at -2.15 and 2.15.
        const float gap = right.offset - left.offset;
        if (gap > laneWidth + kMedianWider) {
            // A median: a yellow line along each of its edges and hatching between them.
            const float inner = laneWidth * 0.5f + 0.1f;
            stretch.Paint(batch, 0, stretch.length, left.offset + inner, CityMarkingMesher::LineWidth,
                          CityPalette::paintYellow);
            stretch.Paint(batch, 0, stretch.length, right.offset - inner, CityMarkingMesher::LineWidth,
                          CityPalette::paintYellow);
        } else {
            for (float side : {-0.13f, 0.13f})
                stretch.Paint(batch, 0, stretch.length, between + side, CityMarkingMesher::LineWidth,
                              CityPalette::paintYellow);
        }
    }
}

void AddStopLines(const CityMap& city, const std::vector<LaneLine>& lanes, float laneWidth,
                  const Stretch& stretch, CityMeshBatch& batch) {
    for (const LaneLine& line : lanes) {
        if (!EndsInJunction(city, *line.lane)) continue;
        // A lane running against the stretch ends at its start, so its line lies at 0 and reaches
        // forward into the stretch instead of back from the far end.
        const float t = line.forward ? stretch.length : 0;
        const float back = line.forward ? -kStopLineWidth : kStopLineWidth;
        // The line is 0.3 narrower than the lane, leaving 0.15 free on each side.
        stretch.Paint(batch, t + back, t, line.offset, laneWidth - 0.3f, CityPalette::paintWhite);
    }
}

void AddZebras(const CityMap& city, const CityMap::RoadStrip& strip, const Stretch& stretch,
               CityChunkGrid& grid) {
    const float edge = strip.width * 0.5f - kShoulder;
    for (bool atEnd : {false, true}) {
        const float t = atEnd ? stretch.length : 0, outwards = atEnd ? 1.0f : -1.0f;
        // Tests the middle of the crossing, 2.5 beyond the strip's end: on a stretch of 80 that is
        // 82.5 or -2.5. No junction there means no zebra.
        const Vector3 probe = stretch.At(t + outwards * (kZebraFrom + kZebraTo) * 0.5f, 0);
        if (!OnJunction(city, probe)) continue;
        // The strip's own batch may belong to a chunk further back, so the crossing picks its
        // chunk by its own position.
        CityMeshBatch& batch = grid.Batch(probe.x, probe.z, Layer::Street);
        // A strip 10 wide has 9.1 between its edge lines, which fits 8 stripes. Their centres run
        // from -3.85 to 3.85, even about the centreline.
        const int stripes = static_cast<int>(std::floor((2 * edge - kZebraStripe) / kZebraPitch)) + 1;
        const float first = -((stripes - 1) * kZebraPitch) * 0.5f;
        for (int i = 0; i < stripes; ++i) {
            stretch.Paint(batch, t + outwards * kZebraFrom, t + outwards * kZebraTo, first + i * kZebraPitch,
                          kZebraStripe, CityPalette::paintWhite);
        }
    }
}

// A straight-on arrow pointing along the lane, every so often along a one-way street.
void AddArrows(const std::vector<LaneLine>& lanes, const Stretch& stretch, CityMeshBatch& batch) {
    for (const LaneLine& line : lanes) {
        const float direction = line.forward ? 1.0f : -1.0f;
        // On a length of 100, arrows start at 18 and 63; the next, at 108, no longer fits. Streets
        // shorter than 36 get none.
        for (float t = kArrowMargin; t + kArrowMargin <= stretch.length; t += kArrowPitch) {
            // For a lane running backwards the distance counts from the far end, so 18 becomes 82
            // and the tip lies at 78.
            const float from = line.forward ? t : stretch.length - t;
            const float shaftEnd = from + direction * 2.6f, tip = from + direction * 4.0f;
            // Sorted because the shaft of a backward arrow ends at a smaller t than it starts.
            stretch.Paint(batch, std::min(from, shaftEnd), std::max(from, shaftEnd), line.offset, 0.3f,
                          CityPalette::paintWhite);
            batch.AddTriangle(stretch.At(shaftEnd, line.offset - 0.5f),
                              stretch.At(shaftEnd, line.offset + 0.5f), stretch.At(tip, line.offset),
                              Vector3::up, CityPalette::paintWhite, CityMeshBatch::Render);
        }
    }
}

}  // namespace

void CityMarkingMesher::Build(const CityMap& city, CityChunkGrid& grid) {
    for (const CityMap::RoadStrip& strip : city.strips) {
        if (strip.points.size() < 2) continue;
        const Vector3 middle = (V(strip.points.front()) + V(strip.points.back())) * 0.5f;
        // Chosen once from the midpoint between the strip's ends, so a long strip's lines stay
        // whole in one chunk even where they cross its border.
        CityMeshBatch& batch = grid.Batch(middle.x, middle.z, Layer::Street);
        if (strip.points.size() > 2) {
            // Curved slip roads: their edge lines, stretch by stretch.
            const float edge = strip.width * 0.5f - kShoulder;
            // Each pair of points makes a stretch with its own right-hand direction, so the edge
            // lines follow the bend in straight pieces.
            for (size_t i = 0; i + 1 < strip.points.size(); ++i) {
                const Stretch stretch(V(strip.points[i]), V(strip.points[i + 1]));
                for (float side : {-1.0f, 1.0f})
                    stretch.Paint(batch, 0, stretch.length, side * edge, LineWidth, CityPalette::paintWhite);
            }
            continue;
        }
        const Stretch stretch(V(strip.points[0]), V(strip.points[1]));
        const std::vector<LaneLine> lanes = LanesAlong(city, strip, stretch);
        const float laneWidth = LaneWidthOf(lanes, strip);
        AddLaneLines(lanes, laneWidth, strip, stretch, batch);
        AddStopLines(city, lanes, laneWidth, stretch, batch);
        // Highways and other kinds of strip get neither zebras nor arrows.
        if (IsGroundStreet(strip.kind)) AddZebras(city, strip, stretch, grid);
        if (strip.oneWay && IsGroundStreet(strip.kind)) AddArrows(lanes, stretch, batch);
    }
}
