/*
 * Finds the renderers inside a view and works out which ones entered or left sight since the
 * previous frame. BeginFrame() refreshes the cached boxes that the tests read, and Cull() tests
 * static renderers through grid cells and the other enabled ones singly. CullCamera() marks what
 * it finds with the frame's stamp, and EndFrame() compares those marks with the registry's visible
 * list to report the changes. CullUnseen() leaves no mark, so it has no effect on visibility.
 */
#include "platform/render/VisibilityCuller.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/engine/GameObject.h"
#include "platform/render/RenderRegistry.h"

namespace engine {

namespace {

// Like GeometryUtility::TestPlanesAABB, with the far plane given separately.
bool BoxInside(const std::array<Plane, 6>& planes, const Plane& far, const Bounds& box) {
    auto outside = [&](const Plane& plane) {
        const Vector3 n = plane.normal;
        // The furthest the box extends from its centre along the normal. A box is outside when
        // even its corner nearest the inside lies behind the plane: a centre at -5 with reach 3
        // gives -2, outside, while reach 6 gives 1, not outside.
        const float reach =
            std::fabs(n.x) * box.extents.x + std::fabs(n.y) * box.extents.y + std::fabs(n.z) * box.extents.z;
        return plane.GetDistanceToPoint(box.center) + reach < 0;
    };
    // The sixth plane is skipped because the caller passes the far plane to use.
    for (int i = 0; i < 5; ++i)
        if (outside(planes[i])) return false;
    return !outside(far);
}

Plane FarPlaneAt(const VisibilityCuller::Frustum& frustum, float distance) {
    // Points p with Dot(forward, p - position) <= distance are inside.
    return Plane(-frustum.forward, Vector3::Dot(frustum.forward, frustum.position) + distance);
}

}  // namespace

VisibilityCuller::Frustum VisibilityCuller::MakeFrustum(const Camera& camera) {
    Frustum f;
    // The planes come out in world space because the view matrix is part of the product, matching
    // the world boxes they are tested against.
    GeometryUtility::CalculateFrustumPlanes(camera.projectionMatrix() * camera.worldToCameraMatrix(),
                                            f.planes);
    f.position = camera.transform().position();
    f.forward = camera.transform().forward();
    for (int layer = 0; layer < Layers::Count; ++layer) f.layerDistance[layer] = camera.CullDistance(layer);
    f.mask = camera.cullingMask;
    return f;
}

VisibilityCuller::Frustum VisibilityCuller::MakeBoxFrustum(const Matrix4x4& viewProjection,
                                                           Vector3 nearCentre, Vector3 direction,
                                                           float depth) {
    Frustum f;
    GeometryUtility::CalculateFrustumPlanes(viewProjection, f.planes);
    f.position = nearCentre;
    f.forward = direction;
    f.layerDistance.fill(depth);
    f.mask = LayerMask::Everything();
    return f;
}

bool VisibilityCuller::Frustum::Sees(const Bounds& bounds, int layer) const {
    return BoxInside(planes, FarPlaneAt(*this, layerDistance[size_t(layer)]), bounds);
}

bool VisibilityCuller::Frustum::SeesAnyLayer(const Bounds& bounds) const {
    // A cell can mix layers, so no single layer's distance fits it. The view's own far plane is
    // used here, and Inside() then applies each member's distance.
    return BoxInside(planes, planes[5], bounds);
}

void VisibilityCuller::BeginFrame() {
    // A new stamp makes the marks of earlier frames stale at once, without a walk over the
    // renderers to clear them.
    ++stamp_;
    seenThisFrame_.clear();
    // This comes before the loop below, which relies on inStaticGrid_ to tell which boxes the
    // rebuild has already cached.
    if (gridGeneration_ != RenderRegistry::staticGeneration()) RebuildGrid();
    // The boxes of what may move, once for every view of the frame; switched-off renderers (the
    // city's hidden props) are not walked at all.
    for (Renderer* renderer : RenderRegistry::enabledRenderers()) {
        if (!renderer->inStaticGrid_) renderer->cachedBounds_ = renderer->bounds();
    }
}

void VisibilityCuller::RebuildGrid() {
    gridGeneration_ = RenderRegistry::staticGeneration();
    // members_ may hold renderers destroyed since the last build: only the registry's are alive.
    for (Renderer* renderer : RenderRegistry::renderers()) renderer->inStaticGrid_ = false;
    members_.clear();
    cells_.clear();
    // Bucket the static renderers by the cell of their centre, then lay the buckets out flat.
    std::unordered_map<int64_t, std::vector<Renderer*>> buckets;
    for (Renderer* renderer : RenderRegistry::renderers()) {
        if (!renderer->static_) continue;
        renderer->cachedBounds_ = renderer->bounds();
        const Vector3 c = renderer->cachedBounds_.center;
        // floor, not truncation, keeps cells equally wide around zero: x = -10 falls in cell -1
        // and x = 10 in cell 0, where truncation would put both in 0.
        const int64_t cx = static_cast<int64_t>(std::floor(c.x / CellSize));
        const int64_t cz = static_cast<int64_t>(std::floor(c.z / CellSize));
        // cx takes the high 32 bits and cz the low 32. The mask stops the sign bits of a negative
        // cz from flipping the cx half.
        buckets[(cx << 32) ^ (cz & 0xFFFFFFFF)].push_back(renderer);
    }
    for (auto& [key, bucket] : buckets) {
        // members_.size() is read before the bucket is appended, so it is the index of this cell's
        // first member. The box starts from a real member, as an empty box at the origin would
        // stretch the cell towards it.
        Cell cell{bucket.front()->cachedBounds_, static_cast<uint32_t>(members_.size()),
                  static_cast<uint32_t>(bucket.size())};
        for (Renderer* renderer : bucket) {
            cell.bounds.Encapsulate(renderer->cachedBounds_);
            renderer->inStaticGrid_ = true;
            members_.push_back(renderer);
        }
        cells_.push_back(cell);
    }
}

bool VisibilityCuller::Inside(Renderer& renderer, const Frustum& frustum) const {
    // Tested at each cull, since grid members stay in the grid while they are disabled or have no
    // mesh to draw.
    if (!renderer.drawnMesh() || !renderer.isActiveAndEnabled()) return false;
    const int layer = renderer.gameObject().layer();
    return frustum.mask.Contains(layer) && frustum.Sees(renderer.cachedBounds_, layer);
}

template <typename Found>
void VisibilityCuller::Cull(const Frustum& frustum, Found&& found) {
    for (const Cell& cell : cells_) {
        if (!frustum.SeesAnyLayer(cell.bounds)) continue;
        for (uint32_t i = cell.first; i < cell.first + cell.count; ++i) {
            if (Inside(*members_[i], frustum)) found(*members_[i]);
        }
    }
    for (Renderer* renderer : RenderRegistry::enabledRenderers()) {
        // Grid members can be in the enabled list as well; skipping them here keeps a renderer
        // from being found twice in one view.
        if (!renderer->inStaticGrid_ && Inside(*renderer, frustum)) found(*renderer);
    }
}

void VisibilityCuller::CullCamera(const Frustum& frustum, std::vector<Renderer*>& seen) {
    Cull(frustum, [&](Renderer& renderer) {
        seen.push_back(&renderer);
        // Several cameras may see the same renderer. Each camera's list gets it, but the stamp
        // lets it into seenThisFrame_ once.
        if (renderer.seenStamp_ != stamp_) {
            renderer.seenStamp_ = stamp_;
            seenThisFrame_.push_back(&renderer);
        }
    });
}

void VisibilityCuller::CullUnseen(const Frustum& frustum, std::vector<Renderer*>& found) {
    Cull(frustum, [&](Renderer& renderer) { found.push_back(&renderer); });
}

void VisibilityCuller::EndFrame(std::vector<Handle<Renderer>>& becameVisible,
                                std::vector<Handle<Renderer>>& becameInvisible) {
    becameVisible.clear();
    becameInvisible.clear();
    ComponentList<Renderer>& visible = RenderRegistry::visibleRenderers();
    // Walking from the back means that removing the current entry leaves the indices still to be
    // visited valid.
    for (size_t i = visible.size(); i-- > 0;) {
        Renderer* renderer = visible[i];
        if (renderer->seenStamp_ == stamp_) continue;
        renderer->visible_ = false;
        visible.Remove(renderer->visiblePosition_);
        becameInvisible.emplace_back(renderer);
    }
    for (Renderer* renderer : seenThisFrame_) {
        // Still visible from an earlier frame, so there is no change to report.
        if (renderer->visible_) continue;
        renderer->visible_ = true;
        visible.Add(renderer, renderer->visiblePosition_);
        becameVisible.emplace_back(renderer);
    }
}

}  // namespace engine
