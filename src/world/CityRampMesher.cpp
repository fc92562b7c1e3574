/*
 * Turns each ramp of the map into a take-off wedge, a landing wedge and two flat paths. All points
 * are worked out in the ramp's own frame, so the same code serves every heading. The wedges go
 * into the ramp batch of the chunk that holds the foot. The paths take one of two routes: ground
 * rectangles when the ramp follows the x or z axis, otherwise quads laid slightly above the
 * ground.
 */
#include "world/CityRampMesher.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Mathf.h"
#include "world/CityPalette.h"

using engine::Vector3;

namespace {

constexpr float kOverlayLift = 0.02f;  // paths laid over the ground sit this much above it

// A ramp's own frame: `along` from the foot towards the landing, `across` to the right, `up`.
struct RampFrame {
    Vector3 foot, forward, right;

    // Yaw is in degrees and turns from z towards x: 0 gives forward (0, 0, 1) and right (1, 0, 0),
    // while 90 gives forward (1, 0, 0) and right (0, 0, -1).
    explicit RampFrame(const CityMap::Ramp& ramp) {
        const float yaw = ramp.yaw * engine::Mathf::Deg2Rad;
        foot = {ramp.foot.x, ramp.foot.y, ramp.foot.z};
        forward = {std::sin(yaw), 0, std::cos(yaw)};
        right = {std::cos(yaw), 0, -std::sin(yaw)};
    }
    Vector3 At(float along, float across, float up) const {
        return foot + forward * along + right * across + Vector3{0, up, 0};
    }
    // Sine and cosine of a right angle are not exactly zero in floats, so a component below 0.001
    // counts as zero. That accepts headings within about 0.06 degrees of an axis.
    bool alignedWithGrid() const { return std::fabs(forward.x) < 1e-3f || std::fabs(forward.z) < 1e-3f; }
};

// The stretches along the ramp that the run-up and the run-out cover.
std::array<std::array<float, 2>, 2> PathSpans(const CityMap::Ramp& ramp) {
    // Distances count from the foot. With a length of 10, a gap of 8 and a landing of 12, the
    // run-up covers -14 to 0 and the run-out 30 to 42.
    const float landed = ramp.length + ramp.gap + ramp.landingLength;
    return {{{-CityRampMesher::RunUp, 0}, {landed, landed + CityRampMesher::RunOut}}};
}

}  // namespace

// On false, `out` is left untouched, so callers must test the result before reading it.
bool CityRampMesher::PathRects(const CityMap::Ramp& ramp, std::array<CityRect, 2>& out) {
    const RampFrame frame(ramp);
    if (!frame.alignedWithGrid()) return false;
    const float half = ramp.width * 0.5f;
    const auto spans = PathSpans(ramp);
    for (size_t i = 0; i < spans.size(); ++i) {
        // Takes two opposite corners of the path. For a ramp heading towards -x or -z they come
        // out in reverse order, so the minimum and maximum are sorted afterwards; otherwise the
        // rectangle would count as empty.
        const Vector3 a = frame.At(spans[i][0], -half, 0), b = frame.At(spans[i][1], half, 0);
        out[i] = {std::min(a.x, b.x), std::min(a.z, b.z), std::max(a.x, b.x), std::max(a.z, b.z)};
    }
    return true;
}

void CityRampMesher::Build(const CityMap& city, CityChunkGrid& grid) {
    using Layer = CityChunkGrid::Layer;
    for (const CityMap::Ramp& ramp : city.ramps) {
        const RampFrame f(ramp);
        CityMeshBatch& batch = grid.Batch(f.foot.x, f.foot.z, Layer::Ramp);
        const float w = ramp.width * 0.5f, h = ramp.height;
        const Vector3 forward = f.forward, right = f.right;

        // Take-off: a slope up to the lip, which drops straight down to the ground.
        const float lip = ramp.length;
        // The face slopes, so up gives only its rough direction, not its exact normal.
        batch.AddQuad(f.At(0, -w, 0), f.At(lip, -w, h), f.At(lip, w, h), f.At(0, w, 0), Vector3::up,
                      CityPalette::rampWedge);
        batch.AddQuad(f.At(lip, -w, h), f.At(lip, w, h), f.At(lip, w, 0), f.At(lip, -w, 0), forward,
                      CityPalette::rampSide);
        batch.AddTriangle(f.At(0, -w, 0), f.At(lip, -w, h), f.At(lip, -w, 0), -right, CityPalette::rampSide);
        batch.AddTriangle(f.At(0, w, 0), f.At(lip, w, h), f.At(lip, w, 0), right, CityPalette::rampSide);

        // Landing: rises straight up beyond the gap and slopes back down to the ground.
        const float top = ramp.length + ramp.gap, end = top + ramp.landingLength;
        batch.AddQuad(f.At(top, -w, h), f.At(end, -w, 0), f.At(end, w, 0), f.At(top, w, h), Vector3::up,
                      CityPalette::rampWedge);
        // This upright face looks back across the gap towards the take-off, hence the reversed
        // forward.
        batch.AddQuad(f.At(top, -w, h), f.At(top, w, h), f.At(top, w, 0), f.At(top, -w, 0), -forward,
                      CityPalette::rampSide);
        batch.AddTriangle(f.At(top, -w, h), f.At(end, -w, 0), f.At(top, -w, 0), -right,
                          CityPalette::rampSide);
        batch.AddTriangle(f.At(top, w, h), f.At(end, w, 0), f.At(top, w, 0), right, CityPalette::rampSide);

        std::array<CityRect, 2> paths;
        // An aligned path lies exactly at foot height. The overlay below must then be skipped, or
        // the stretch would be paved twice.
        if (PathRects(ramp, paths)) {
            for (const CityRect& path : paths)
                grid.AddRect(path, f.foot.y, Layer::Ramp, CityPalette::rampPath);
            continue;
        }
        for (const auto& span : PathSpans(ramp)) {
            // The lift keeps the path from sharing a plane with the ground beneath it, which would
            // make the two flicker.
            batch.AddQuad(f.At(span[0], -w, kOverlayLift), f.At(span[1], -w, kOverlayLift),
                          f.At(span[1], w, kOverlayLift), f.At(span[0], w, kOverlayLift), Vector3::up,
                          CityPalette::rampPath);
        }
    }
}
