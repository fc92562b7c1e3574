// Renderers: what makes an object visible. A renderer draws its geometry with one material per
// sub-mesh, is culled against every enabled camera (frustum, the camera's far plane and the
// per-layer cull distance of its object's layer) and tells its object when it becomes visible or
// invisible: OnBecameVisible / OnBecameInvisible reach every component of the object once per frame,
// after culling and drawing. A disabled renderer counts as invisible; an object deactivated while
// seen turns invisible without being told (inactive objects hear nothing).
//
// Materials: sharedMaterial(s) are the materials as assigned, possibly shared with other renderers;
// material() / materials() give this renderer its own copies on first use (later calls return the
// same copies), so tinting one bike does not tint them all.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Bounds.h"
#include "platform/engine/Component.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace engine {

class ChunkedMeshRenderer;
class CombinedMeshRenderer;

class Renderer : public Component {
public:
    Renderer();
    ~Renderer() override;

    // ---- materials
    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // This renderer's own copy of its first material (none when it has no material).
    std::shared_ptr<Material> material();
    // This renderer's own copies of all its materials.
    std::vector<std::shared_ptr<Material>> materials();
    // Assigning materials makes them the renderer's materials as they are (no copies are made).
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
        SetSharedMaterials(std::move(materials));
    }

    // Multiplies the colour of every sub-mesh's material for this renderer alone. Unlike a material
    // copy it keeps the renderer in the same instanced draw as its neighbours (a fleet of cars in
    // many paints is one draw per mesh and material).
    Color instanceColor = Color::white;

    // ---- culling
    // Seen by at least one enabled camera in the last culled frame.
    bool isVisible() const { return visible_; }
    // The world-space box around the geometry.
    virtual Bounds bounds() const;
    // Static renderers never move: they are culled through a grid built once, with their bounds taken
    // when they join it. Moving one afterwards needs SetStatic(false) / SetStatic(true).
    bool isStatic() const { return static_; }
    void SetStatic(bool isStatic);

    // Whether it darkens what lies behind it from the sun (flat ground need not).
    bool castShadows = true;

    // What it draws; nullptr (or an empty mesh) draws nothing.
    virtual const Mesh* drawnMesh() const = 0;

    // The world box it was culled with in the last frame.
    const Bounds& culledBounds() const { return cachedBounds_; }
    // Set when it is a ChunkedMeshRenderer, which the pass builder asks what each view draws.
    ChunkedMeshRenderer* chunked() const { return chunked_; }
    // Set when it is a CombinedMeshRenderer; and set on the parts such a renderer draws, which are
    // culled (and told about visibility) as ever but not drawn on their own.
    CombinedMeshRenderer* combined() const { return combined_; }
    bool drawnByCombined() const { return drawnBy_ != nullptr; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    // The world box round `local` moved by `m`.
    static Bounds Transformed(const Matrix4x4& m, const Bounds& local);

    ChunkedMeshRenderer* chunked_ = nullptr;
    CombinedMeshRenderer* combined_ = nullptr;

private:
    friend class VisibilityCuller;
    friend class CombinedMeshRenderer;

    const CombinedMeshRenderer* drawnBy_ = nullptr;

    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> ownCopies_;  // per slot: materials_[i] is this renderer's own copy
    bool visible_ = false;
    bool static_ = false;
    bool inStaticGrid_ = false;
    Bounds cachedBounds_{};   // world bounds at the last cull (static: when the grid was built)
    uint64_t seenStamp_ = 0;  // the cull that last found it in a camera
    int listPosition_ = -1;
    int enabledPosition_ = -1;
    int visiblePosition_ = -1;
};

}  // namespace engine
