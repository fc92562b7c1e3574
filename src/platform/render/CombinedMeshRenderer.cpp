/*
 * Merges the meshes of child renderers into one mesh and keeps it matching them. Combine claims
 * each part through its drawnBy_, records its mesh, materials and looks, and copies its vertices
 * tagged with a part index and a look slot. PartsChanged compares those records with the live
 * renderers, from LateUpdate and again from Palette. The tags index Palette's matrices and the
 * sub-mesh's LooksOf table, so parts_, looks_ and mesh_ have to be replaced together. Release
 * drops them and hands the parts back.
 */
#include "platform/render/CombinedMeshRenderer.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"

namespace engine {

namespace {

// Blended surfaces are drawn back to front one by one; a part that draws any stays on its own.
bool AllOpaque(const Renderer& renderer, const Mesh& mesh) {
    const auto& materials = renderer.sharedMaterials();
    // Combine copies nothing for a missing material or an empty sub-mesh, so neither keeps a part
    // out.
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
    // Parts can outlive this object, and their drawnBy_ would be left dangling without this.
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
        // The part may have been destroyed since it was claimed, and a claim held by another
        // combined renderer must stay.
        if (part.renderer && part.renderer->drawnBy_ == this) part.renderer->drawnBy_ = nullptr;
    }
    parts_.clear();
    waiting_.clear();
    mesh_.reset();
    looks_.clear();
    SetSharedMaterials({});
}

void CombinedMeshRenderer::Combine() {
    // Clears our own claims first; otherwise the drawnBy_ test below would pass over every current
    // part.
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
        // Reached only after the tests above, so what waits here could have joined had it been on.
        // PartsChanged watches these for being switched on.
        if (!renderer->isActiveAndEnabled()) {
            waiting_.emplace_back(renderer);
            continue;
        }
        Part part{Handle<MeshRenderer>(renderer), mesh, mesh->version(), {}, {}, layer};
        const auto& own = renderer->sharedMaterials();
        for (size_t s = 0; s < own.size(); ++s) {
            // Both lists keep a slot for each of the renderer's materials, null ones included,
            // because PartsChanged compares them slot by slot.
            part.materials.push_back(own[s].get());
            part.looks.push_back(own[s] ? Look::Of(*own[s]) : Look{});
            const bool drawn =
                own[s] && s < size_t(mesh->subMeshCount()) && !mesh->GetTriangles(int(s)).empty();
            // A look enters the table only if some triangle uses it, and once: two parts with
            // separate but equal red materials add one look.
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

    // Looks in the order their materials drew in when each was a draw of its own (the order
    // triangles at one depth are drawn in), gathered into sub-meshes of looks that draw alike.
    std::vector<size_t> order(looks.size());
    for (size_t l = 0; l < order.size(); ++l) order[l] = l;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return materials[a]->sortId() < materials[b]->sortId(); });
    std::vector<std::vector<size_t>> groups;  // looks, by index
    for (const size_t l : order) {
        // A full group is passed over and another opened, so 20 looks that draw alike make one
        // group of 16 and one of 4.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const std::vector<size_t>& g) {
            return g.size() < size_t(MaxLooks) && looks[g.front()].DrawsWith(looks[l]);
        });
        if (group == groups.end()) group = groups.insert(groups.end(), std::vector<size_t>{});
        group->push_back(l);
    }

    // Each part's vertices are copied for every look they are drawn in, tagged with part and look.
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uvs;
    std::vector<Color32> colors;
    std::vector<uint8_t> partOf, lookOf;
    std::vector<std::vector<uint32_t>> triangles(groups.size());
    std::vector<std::shared_ptr<Material>> drawn;
    std::vector<uint32_t> copyOf;
    constexpr uint32_t None = ~0u;
    looks_.assign(groups.size(), {});
    for (size_t g = 0; g < groups.size(); ++g) {
        // The first look's material stands for the whole group, since DrawsWith made sure the rest
        // differ only in what the table supplies.
        drawn.push_back(materials[groups[g].front()]);
        for (size_t slot = 0; slot < groups[g].size(); ++slot) {
            const Look& look = looks[groups[g][slot]];
            looks_[g].push_back(look.Entry());
            for (size_t p = 0; p < parts_.size(); ++p) {
                const Mesh& mesh = *parts_[p].mesh;
                // Maps a source vertex to its copy, for one part in one look. Within that pair a
                // vertex used by several triangles is copied once; a vertex shared by a red and a
                // blue sub-mesh is copied twice, because a copy carries a single look slot.
                copyOf.assign(size_t(mesh.vertexCount()), None);
                const int subMeshes =
                    std::min(mesh.subMeshCount(), static_cast<int>(parts_[p].materials.size()));
                for (int s = 0; s < subMeshes; ++s) {
                    if (!parts_[p].materials[size_t(s)] || !(parts_[p].looks[size_t(s)] == look)) continue;
                    for (const uint32_t index : mesh.GetTriangles(s)) {
                        if (copyOf[index] == None) {
                            copyOf[index] = static_cast<uint32_t>(vertices.size());
                            // Missing streams take the values the backend gives a mesh without them.
                            vertices.push_back(mesh.vertices()[index]);
                            normals.push_back(index < mesh.normals().size() ? mesh.normals()[index]
                                                                            : Vector3::up);
                            uvs.push_back(index < mesh.uv().size() ? mesh.uv()[index] : Vector2::zero);
                            colors.push_back(index < mesh.colors().size() ? mesh.colors()[index]
                                                                          : Color32{255, 255, 255, 255});
                            // Both tags fit a byte: MaxParts keeps p below 32 and MaxLooks keeps
                            // slot below 16.
                            partOf.push_back(static_cast<uint8_t>(p));
                            lookOf.push_back(static_cast<uint8_t>(slot));
                        }
                        triangles[g].push_back(copyOf[index]);
                    }
                }
            }
        }
    }
    mesh_ = std::make_shared<Mesh>(gameObject().name + " (combined)");
    mesh_->SetVertices(vertices);
    mesh_->SetNormals(normals);
    mesh_->SetUVs(uvs);
    mesh_->SetColors(colors);
    mesh_->SetParts(partOf);
    mesh_->SetLooks(lookOf);
    mesh_->SetSubMeshCount(static_cast<int>(groups.size()));
    for (size_t s = 0; s < triangles.size(); ++s) mesh_->SetTriangles(triangles[s], static_cast<int>(s));
    SetSharedMaterials(std::move(drawn));
    // The parts may now be numbered differently, so a palette made earlier in this frame must not
    // be reused.
    paletteFrame_ = -1;
}

CombinedMeshRenderer::Look CombinedMeshRenderer::Look::Of(const Material& material) {
    // The texture counts by its address, so two textures with equal pixels are still different
    // looks.
    return {material.shader,     material.renderQueue,           material.metallic,
            material.smoothness, material.textureAlphaMasksTint, material.textureScroll,
            material.color(),    material.emissionColor(),       material.mainTexture().get()};
}

// Metallic and smoothness may differ within a draw, but matte and non-matte looks do not mix. With
// metallic 0, smoothness 0.2 and 0.8 can share a draw, while 0 and 0.2 cannot.
bool CombinedMeshRenderer::Look::DrawsWith(const Look& other) const {
    const auto matte = [](const Look& look) { return look.metallic <= 0 && look.smoothness <= 0; };
    return shader == other.shader && renderQueue == other.renderQueue && tintMask == other.tintMask &&
           textureScroll == other.textureScroll && texture == other.texture && matte(*this) == matte(other);
}

// Clamping happens only on the way into the table: a metallic of 1.5 is entered as 1, while
// comparisons between looks use the raw value.
RenderFrame::Look CombinedMeshRenderer::Look::Entry() const {
    return {{color.r, color.g, color.b, color.a},
            {emission.r, emission.g, emission.b, 0},
            {Mathf::Clamp01(metallic), Mathf::Clamp01(smoothness), 0, 0}};
}

// The span points into looks_, so it holds only until the next Combine or Release. An index out of
// range gives an empty span.
std::span<const RenderFrame::Look> CombinedMeshRenderer::LooksOf(int subMesh) const {
    if (subMesh < 0 || size_t(subMesh) >= looks_.size()) return {};
    return looks_[size_t(subMesh)];
}

bool CombinedMeshRenderer::PartsChanged() const {
    if (renderersChanged_) return true;
    for (const Handle<MeshRenderer>& renderer : waiting_) {
        if (renderer && renderer->isActiveAndEnabled()) return true;
    }
    for (const Part& part : parts_) {
        const MeshRenderer* renderer = part.renderer.get();
        // part.mesh is a plain pointer that may outlive its mesh, so its version is read only
        // after drawnMesh() has returned the same address. The order of these tests matters.
        if (!renderer || !renderer->isActiveAndEnabled() || renderer->drawnMesh() != part.mesh ||
            part.mesh->version() != part.meshVersion || renderer->gameObject().layer() != part.layer ||
            renderer->sharedMaterials().size() != part.materials.size())
            return true;
        for (size_t s = 0; s < part.materials.size(); ++s) {
            const Material* material = renderer->sharedMaterials()[s].get();
            // An edit to a material in place leaves its address the same, so the recorded look is
            // compared as well.
            if (material != part.materials[s] || (material && !(Look::Of(*material) == part.looks[s])))
                return true;
        }
    }
    return false;
}

Bounds CombinedMeshRenderer::bounds() const {
    bool any = false;
    // Without parts this is an empty box at the object's position. The first part's box replaces
    // it, so that the object's own position does not stretch the result.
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
    // Worked out at most once a frame unless Combine runs again, so a part moved after the first
    // call shows its new place in the next frame.
    if (paletteFrame_ == Time::frameCount()) return palette_;
    // This replaces mesh_ and looks_, so a caller should fetch drawnMesh() and LooksOf() after the
    // palette.
    if (PartsChanged()) Combine();  // changed after LateUpdate
    paletteFrame_ = Time::frameCount();
    palette_.resize(parts_.size());
    // Every handle is live here, as either PartsChanged found nothing or Combine has just run.
    // Entry p places the vertices tagged p.
    for (size_t p = 0; p < parts_.size(); ++p)
        palette_[p] = parts_[p].renderer->transform().localToWorldMatrix();
    return palette_;
}

}  // namespace engine
