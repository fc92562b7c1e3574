/*
 * Keeps a renderer's places in the registry lists, its material slots and its world box. The first
 * OnEnable joins the list of all renderers and every OnEnable the enabled list; OnDisable leaves
 * only the latter, and destruction leaves them all. A negative position means not listed. The
 * vectors materials_ and ownCopies_ run in parallel, so they must change together.
 */
#include "platform/render/Renderer.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/render/CombinedMeshRenderer.h"
#include "platform/render/RenderRegistry.h"

namespace engine {

Renderer::Renderer() {
    receivesFrameCallbacks_ = false;
}

Renderer::~Renderer() {
    // A renderer that was never enabled is not listed, so its end leaves the static set as it was.
    if (static_ && listPosition_ >= 0) RenderRegistry::StaticSetChanged();
    RenderRegistry::renderers().Remove(listPosition_);
    RenderRegistry::enabledRenderers().Remove(enabledPosition_);
    RenderRegistry::visibleRenderers().Remove(visiblePosition_);
}

void Renderer::OnEnable() {
    // Disabling keeps this place, so switching a static renderer off and on does not report a
    // changed static set.
    if (listPosition_ < 0) {
        RenderRegistry::renderers().Add(this, listPosition_);
        if (static_) RenderRegistry::StaticSetChanged();
    }
    RenderRegistry::enabledRenderers().Add(this, enabledPosition_);
    // A combined model above it takes it in.
    if (combined_ || CombinedMeshRenderer::liveCount() == 0) return;
    // Every combined model on this object or its ancestors is told; the live count above spares
    // the walk when there are none.
    for (const Transform* at = &transform(); at; at = at->parent()) {
        if (auto* model = at->gameObject().GetComponent<CombinedMeshRenderer>()) model->RenderersChanged();
    }
}

void Renderer::OnDisable() {
    RenderRegistry::enabledRenderers().Remove(enabledPosition_);
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return materials_.empty() ? nullptr : materials_[0];
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty()) {
        materials_.push_back(std::move(material));
        ownCopies_.push_back(false);
    } else {
        materials_[0] = std::move(material);
        // The new material may be shared, so material() must copy it again before handing it out
        // for changes.
        ownCopies_[0] = false;
    }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    ownCopies_.assign(materials_.size(), false);
}

std::shared_ptr<Material> Renderer::material() {
    if (materials_.empty() || !materials_[0]) return nullptr;
    if (!ownCopies_[0]) {
        materials_[0] = materials_[0]->Instantiate();
        ownCopies_[0] = true;
    }
    return materials_[0];
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
    for (size_t i = 0; i < materials_.size(); ++i) {
        if (materials_[i] && !ownCopies_[i]) {
            materials_[i] = materials_[i]->Instantiate();
            ownCopies_[i] = true;
        }
    }
    return materials_;
}

Bounds Renderer::bounds() const {
    const Mesh* mesh = drawnMesh();
    if (!mesh || mesh->vertexCount() == 0) return {transform().position(), Vector3::zero};
    return Transformed(transform().localToWorldMatrix(), mesh->bounds());
}

Bounds Renderer::Transformed(const Matrix4x4& m, const Bounds& local) {
    // The box of a transformed box: the centre moves, the extents spread by the absolute matrix.
    const Vector3 centre = m.MultiplyPoint3x4(local.center);
    const Vector3 e = local.extents;
    // Extents (1, 2, 3) turned 90 degrees about y become (3, 2, 1). Without the absolute values,
    // terms of opposite sign would cancel and the box would come out too small.
    const Vector3 extents{std::fabs(m(0, 0)) * e.x + std::fabs(m(0, 1)) * e.y + std::fabs(m(0, 2)) * e.z,
                          std::fabs(m(1, 0)) * e.x + std::fabs(m(1, 1)) * e.y + std::fabs(m(1, 2)) * e.z,
                          std::fabs(m(2, 0)) * e.x + std::fabs(m(2, 1)) * e.y + std::fabs(m(2, 2)) * e.z};
    return {centre, extents};
}

void Renderer::SetStatic(bool isStatic) {
    if (static_ == isStatic) return;
    static_ = isStatic;
    // One not yet listed is reported by OnEnable when it joins.
    if (listPosition_ >= 0) RenderRegistry::StaticSetChanged();
}

}  // namespace engine
