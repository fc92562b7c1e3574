#include "platform/render/CombinedMeshRenderer.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace engine {

namespace {

// Blended surfaces are drawn back to front one by one; a part that draws any stays on its own.
bool AllOpaque(const Renderer& renderer, const Mesh& mesh) {
    const auto& materials = renderer.sharedMaterials();
    for (size_t s = 0; s < materials.size() && s < size_t(mesh.subMeshCount()); ++s) {
        const Material* material = materials[s].get();
        if (material && !mesh.GetTriangles(int(s)).empty() &&
            (material->shader == Material::Shader::Transparent ||
             material->shader == Material::Shader::Additive))
            return false;
    }
    return true;
}

}  // namespace

CombinedMeshRenderer::CombinedMeshRenderer() {
    ++live_;
    combined_ = this;
    receivesFrameCallbacks_ = true;  // LateUpdate: after everything that may change the parts, before drawing
}

CombinedMeshRenderer::~CombinedMeshRenderer() {
    --live_;
    Release();
}

void CombinedMeshRenderer::OnEnable() {
    Renderer::OnEnable();
    Combine();
}

void CombinedMeshRenderer::OnDisable() {
    Renderer::OnDisable();
    Release();
}

void CombinedMeshRenderer::LateUpdate() {
    if (PartsChanged()) Combine();
}

void CombinedMeshRenderer::Release() {
    for (const Part& part : parts_) {
        if (part.renderer && part.renderer->drawnBy_ == this) part.renderer->drawnBy_ = nullptr;
    }
    parts_.clear();
    waiting_.clear();
    mesh_.reset();
    SetSharedMaterials({});
}

void CombinedMeshRenderer::Combine() {
    Release();
    renderersChanged_ = false;
    std::vector<MeshRenderer*> found;
    gameObject().GetComponentsInChildren(found, true);
    const int layer = gameObject().layer();
    std::vector<std::shared_ptr<Material>> materials;  // one of each look
    std::vector<Look> looks;
    for (MeshRenderer* renderer : found) {
        if (partCount() == MaxParts) break;
        const Mesh* mesh = renderer->drawnMesh();
        if (renderer->drawnBy_ || !mesh || mesh->vertexCount() == 0 ||
            renderer->gameObject().layer() != layer || renderer->castShadows != castShadows ||
            !AllOpaque(*renderer, *mesh))
            continue;
        if (!renderer->isActiveAndEnabled()) {
            waiting_.emplace_back(renderer);
            continue;
        }
        Part part{Handle<MeshRenderer>(renderer), mesh, mesh->version(), {}, {}, layer};
        const auto& own = renderer->sharedMaterials();
        for (size_t s = 0; s < own.size(); ++s) {
            part.materials.push_back(own[s].get());
            part.looks.push_back(own[s] ? Look::Of(*own[s]) : Look{});
            const bool drawn =
                own[s] && s < size_t(mesh->subMeshCount()) && !mesh->GetTriangles(int(s)).empty();
            if (drawn && std::none_of(looks.begin(), looks.end(),
                                      [&](const Look& l) { return l == part.looks.back(); })) {
                materials.push_back(own[s]);
                looks.push_back(part.looks.back());
            }
        }
        renderer->drawnBy_ = this;
        parts_.push_back(std::move(part));
    }
    if (parts_.empty()) return;

    // One sub-mesh per material, holding the triangles of every part's sub-meshes drawn with it.
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uvs;
    std::vector<Color32> colors;
    std::vector<uint8_t> partOf;
    std::vector<std::vector<uint32_t>> triangles(materials.size());
    for (size_t p = 0; p < parts_.size(); ++p) {
        const Mesh& mesh = *parts_[p].mesh;
        const uint32_t base = static_cast<uint32_t>(vertices.size());
        const size_t count = size_t(mesh.vertexCount());
        vertices.insert(vertices.end(), mesh.vertices().begin(), mesh.vertices().end());
        // Missing streams take the values the backend gives a mesh without them.
        for (size_t i = 0; i < count; ++i) {
            normals.push_back(i < mesh.normals().size() ? mesh.normals()[i] : Vector3::up);
            uvs.push_back(i < mesh.uv().size() ? mesh.uv()[i] : Vector2::zero);
            colors.push_back(i < mesh.colors().size() ? mesh.colors()[i] : Color32{255, 255, 255, 255});
        }
        partOf.insert(partOf.end(), count, static_cast<uint8_t>(p));
        const int subMeshes = std::min(mesh.subMeshCount(), static_cast<int>(parts_[p].materials.size()));
        for (int s = 0; s < subMeshes; ++s) {
            if (!parts_[p].materials[size_t(s)]) continue;
            const auto at = std::find(looks.begin(), looks.end(), parts_[p].looks[size_t(s)]);
            if (at == looks.end()) continue;
            std::vector<uint32_t>& into = triangles[size_t(at - looks.begin())];
            for (const uint32_t index : mesh.GetTriangles(s)) into.push_back(base + index);
        }
    }
    mesh_ = std::make_shared<Mesh>(gameObject().name + " (combined)");
    mesh_->SetVertices(vertices);
    mesh_->SetNormals(normals);
    mesh_->SetUVs(uvs);
    mesh_->SetColors(colors);
    mesh_->SetParts(partOf);
    mesh_->SetSubMeshCount(static_cast<int>(materials.size()));
    for (size_t s = 0; s < triangles.size(); ++s) mesh_->SetTriangles(triangles[s], static_cast<int>(s));
    SetSharedMaterials(std::move(materials));
    paletteFrame_ = -1;
}

CombinedMeshRenderer::Look CombinedMeshRenderer::Look::Of(const Material& material) {
    return {material.shader,     material.renderQueue,           material.metallic,
            material.smoothness, material.textureAlphaMasksTint, material.textureScroll,
            material.color(),    material.emissionColor(),       material.mainTexture().get()};
}

bool CombinedMeshRenderer::PartsChanged() const {
    if (renderersChanged_) return true;
    for (const Handle<MeshRenderer>& renderer : waiting_) {
        if (renderer && renderer->isActiveAndEnabled()) return true;
    }
    for (const Part& part : parts_) {
        const MeshRenderer* renderer = part.renderer.get();
        if (!renderer || !renderer->isActiveAndEnabled() || renderer->drawnMesh() != part.mesh ||
            part.mesh->version() != part.meshVersion || renderer->gameObject().layer() != part.layer ||
            renderer->sharedMaterials().size() != part.materials.size())
            return true;
        for (size_t s = 0; s < part.materials.size(); ++s) {
            const Material* material = renderer->sharedMaterials()[s].get();
            if (material != part.materials[s] || (material && !(Look::Of(*material) == part.looks[s])))
                return true;
        }
    }
    return false;
}

Bounds CombinedMeshRenderer::bounds() const {
    bool any = false;
    Bounds all{transform().position(), Vector3::zero};
    for (const Part& part : parts_) {
        if (!part.renderer) continue;
        const Bounds box = part.renderer->bounds();
        if (!any) all = box;
        all.Encapsulate(box);
        any = true;
    }
    return all;
}

std::span<const Matrix4x4> CombinedMeshRenderer::Palette() {
    if (paletteFrame_ == Time::frameCount()) return palette_;
    if (PartsChanged()) Combine();  // changed after LateUpdate
    paletteFrame_ = Time::frameCount();
    palette_.resize(parts_.size());
    for (size_t p = 0; p < parts_.size(); ++p)
        palette_[p] = parts_[p].renderer->transform().localToWorldMatrix();
    return palette_;
}

}  // namespace engine
