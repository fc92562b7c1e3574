// Decides which renderers each camera sees and tracks visibility from frame to frame.
//
// A renderer is seen by a camera when it is enabled on an active object, its layer is in the
// camera's culling mask, and its world box meets the camera's frustum with the far plane pulled in
// to the cull distance of the renderer's layer. Static renderers are found through a grid of cells
// whose boxes are tested first, so a city of mostly culled buildings costs a few cell tests; the
// grid is rebuilt only when the set of static renderers changes.
//
// A frame: BeginFrame() (which takes the boxes of the renderers that may move), CullCamera() for
// each enabled camera and CullUnseen() for other views, then EndFrame(), which lists the renderers
// that became visible (seen by some camera now, by none before) or invisible. Nothing may move
// between BeginFrame() and EndFrame().
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/engine/Bounds.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

namespace engine {

class VisibilityCuller {
public:
    // Side of a grid cell in world units (x and z).
    static constexpr float CellSize = 64;

    // The camera's view, as the tests need it.
    struct Frustum {
        std::array<Plane, 6> planes;  // left, right, bottom, top, near, far (normals inside)
        Vector3 position, forward;
        std::array<float, Layers::Count> layerDistance;  // the far distance per layer
        LayerMask mask;
        // True when the box meets the view within the cull distance of `layer`.
        bool Sees(const Bounds& bounds, int layer) const;
        // True when the box meets the view up to the furthest distance of any layer.
        bool SeesAnyLayer(const Bounds& bounds) const;
    };
    static Frustum MakeFrustum(const Camera& camera);
    // A box seen along `direction` (the sun's view for a shadow map): `viewProjection` gives its
    // sides, `nearCentre` and `depth` where it starts and how deep it reaches; every layer counts.
    static Frustum MakeBoxFrustum(const Matrix4x4& viewProjection, Vector3 nearCentre, Vector3 direction,
                                  float depth);

    void BeginFrame();
    // Appends the renderers seen through `frustum` to `seen` (each at most once per camera).
    void CullCamera(const Frustum& frustum, std::vector<Renderer*>& seen);
    // Appends the renderers inside `frustum` without counting them as seen (a shadow pass is not a
    // camera: nothing becomes visible through it).
    void CullUnseen(const Frustum& frustum, std::vector<Renderer*>& found);
    void EndFrame(std::vector<Handle<Renderer>>& becameVisible,
                  std::vector<Handle<Renderer>>& becameInvisible);

    size_t staticCellCount() const { return cells_.size(); }

private:
    struct Cell {
        Bounds bounds;          // around every member, which may reach beyond the cell
        uint32_t first, count;  // into members_
    };
    void RebuildGrid();
    template <typename Found>
    void Cull(const Frustum& frustum, Found&& found);
    bool Inside(Renderer& renderer, const Frustum& frustum) const;

    uint64_t stamp_ = 0;
    uint64_t gridGeneration_ = UINT64_MAX;
    std::vector<Cell> cells_;
    std::vector<Renderer*> members_;
    std::vector<Renderer*> seenThisFrame_;
};

}  // namespace engine
