// Draws the mesh renderers under its object (its parts) as one mesh: the parts' meshes merged once,
// each vertex tagged with its part and its look, each part placed every frame by its own object's
// matrix (a palette of matrices in the vertex shader). A look is what a material draws like;
// materials that differ only in colour, emission, metallic and smoothness share a sub-mesh and a
// draw, each vertex taking those from the sub-mesh's table of looks (up to MaxLooks a sub-mesh). A
// bike of five moving parts in ten untextured opaque colours is then one or two draws (matte and
// glossy shade apart) rather than thirty, and one into the shadow map. The
// parts are still culled on their own and hear about their visibility as ever; only their drawing
// moves here.
//
// Parts: the enabled mesh renderers on active objects under this one (itself included) that are on
// its layer, cast shadows as it does and have only opaque materials, up to MaxParts; the others draw
// themselves. A part that goes
// (destroyed, disabled, deactivated) or changes its mesh, materials (or how they look) or layer, one
// that was off and
// is switched on, and a mesh renderer made or destroyed under it (a wheel fitted) make the model
// combine again in LateUpdate (or, changed later, before it is drawn). The parts'
// instanceColor is not used: this renderer's own applies to the whole model. While this renderer is
// disabled, the parts draw themselves.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Object.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderFrame.h"

namespace engine {

class CombinedMeshRenderer : public Renderer {
public:
    static constexpr int MaxParts = 32;
    static constexpr int MaxLooks = 16;

    CombinedMeshRenderer();
    ~CombinedMeshRenderer() override;

    // Gathers the parts and merges their meshes (done when enabled and whenever a part changes).
    void Combine();
    int partCount() const { return static_cast<int>(parts_.size()); }
    // A mesh renderer under it was switched on (made, fitted): combine again before the next draw.
    void RenderersChanged() { renderersChanged_ = true; }
    // How many exist: while none does, a renderer switched on need not look for one above it.
    static int liveCount() { return live_; }

    const Mesh* drawnMesh() const override { return mesh_.get(); }
    // Round every part where it is now.
    Bounds bounds() const override;

    // For the pass builder: each part's world matrix this frame, in part order (combining again
    // first when a part has changed).
    std::span<const Matrix4x4> Palette();
    // The table of looks a sub-mesh's vertices are coloured from.
    std::span<const RenderFrame::Look> LooksOf(int subMesh) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    // What a material draws like: materials that look alike (the per-renderer copies a recolour
    // makes) share a sub-mesh and a draw.
    struct Look {
        Material::Shader shader;
        int renderQueue;
        float metallic, smoothness;
        bool tintMask;
        Vector2 textureScroll;
        Color color, emission;
        const Texture2D* texture;
        static Look Of(const Material& material);
        bool operator==(const Look&) const = default;
        // Whether two looks can share a draw: all but the entries of the table agree.
        bool DrawsWith(const Look& other) const;
        RenderFrame::Look Entry() const;
    };
    struct Part {
        Handle<MeshRenderer> renderer;
        const Mesh* mesh;
        uint64_t meshVersion;
        std::vector<const Material*> materials;
        std::vector<Look> looks;  // of those materials when combined
        int layer;
    };
    bool PartsChanged() const;
    void Release();

    std::shared_ptr<Mesh> mesh_;
    std::vector<Part> parts_;
    std::vector<Matrix4x4> palette_;
    std::vector<std::vector<RenderFrame::Look>> looks_;  // a table per sub-mesh
    std::vector<Handle<MeshRenderer>> waiting_;          // left out while switched off: they join when on
    bool renderersChanged_ = false;
    static inline int live_ = 0;
    int64_t paletteFrame_ = -1;
};

}  // namespace engine
