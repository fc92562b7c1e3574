/*
 * Stores skid marks in a ring and turns neighbouring marks of a chain into quads of one mesh. Mark
 * indices keep growing and are reduced modulo MaxMarks only to find a slot, so an old index can be
 * told from the newer mark that took its place. Adding a mark only sets a flag; the mesh is
 * rebuilt at most once per LateUpdate, however many marks came in. Awake has to run first, since
 * it makes the slots and the mesh.
 */
#include "vehicle/Skidmarks.h"

#include "platform/engine/Color.h"
#include "platform/engine/Mathf.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

using engine::Vector3;

void Skidmarks::Awake() {
    if (!Instance) Instance = this;
    // At least one slot, because every slot lookup divides by MaxMarks.
    MaxMarks = engine::Mathf::Max(1, MaxMarks);
    marks_.assign(static_cast<size_t>(MaxMarks), MarkSection{});
    // Each mark adds at most one quad, so 1024 marks need 4096 vertices and 6144 triangle indices.
    const auto vertexCapacity = static_cast<size_t>(MaxMarks) * 4;
    vertices_.reserve(vertexCapacity);
    normals_.reserve(vertexCapacity);
    colors_.reserve(vertexCapacity);
    uvs_.reserve(vertexCapacity);
    triangles_.reserve(static_cast<size_t>(MaxMarks) * 6);

    mesh_ = std::make_shared<engine::Mesh>("Skidmarks");
    mesh_->MarkDynamic();
    auto* renderer = gameObject().GetComponent<engine::MeshRenderer>();
    if (!renderer) renderer = gameObject().AddComponent<engine::MeshRenderer>();
    renderer->SetMesh(mesh_);
    if (material) renderer->SetSharedMaterial(material);
}

void Skidmarks::OnDestroy() {
    // Another instance may hold the pointer, so only the registered one clears it.
    if (Instance == this) Instance = nullptr;
}

const Skidmarks::MarkSection* Skidmarks::Mark(int index) const {
    return IsLive(index) ? &marks_[static_cast<size_t>(index % MaxMarks)] : nullptr;
}

int Skidmarks::AddSkidMark(Vector3 pos, Vector3 normal, float intensity, float width, int lastIndex) {
    // The slot the new mark takes may hold the previous one itself: then the chain starts afresh.
    if (lastIndex >= 0 && (!IsLive(lastIndex) || markCount_ - lastIndex >= MaxMarks)) lastIndex = -1;
    const Vector3 lifted = pos + normal * GroundOffset;
    // Answering the old index keeps the emitter's chain intact, and the distance keeps growing
    // until a mark is due.
    if (lastIndex >= 0 && Vector3::Distance(lifted, Slot(lastIndex).Pos) < MinDistance) return lastIndex;

    const int index = markCount_;
    MarkSection& mark = Slot(index);
    mark = MarkSection{};
    mark.Pos = lifted;
    mark.Normal = normal;
    mark.Intensity = engine::Mathf::Min(intensity, 1.0f);
    mark.LastIndex = lastIndex;
    if (lastIndex >= 0) {
        MarkSection& previous = Slot(lastIndex);
        const Vector3 along = mark.Pos - previous.Pos;
        // For travel along +z on flat ground this points to -x, so with a width of 0.2 the left
        // edge lies at x -0.1 and the right at +0.1.
        const Vector3 across = Vector3::Cross(along, normal);
        const Vector3 offset =
            across.magnitude() < 1e-5f ? Vector3::zero : across.normalized() * (width * 0.5f);
        mark.Posl = mark.Pos + offset;
        mark.Posr = mark.Pos - offset;
        mark.Tangent = {along.x, along.y, along.z, 1};
        if (previous.LastIndex < 0) {
            // The chain's first mark takes its edges from the same direction.
            previous.Tangent = mark.Tangent;
            previous.Posl = previous.Pos + offset;
            previous.Posr = previous.Pos - offset;
        }
    } else {
        // No direction is known yet, so the mark has no width until a second one joins it.
        mark.Posl = mark.Posr = mark.Pos;
    }
    ++markCount_;
    updated_ = true;
    return index;
}

void Skidmarks::LateUpdate() {
    RebuildIfChanged();
}

void Skidmarks::RebuildIfChanged() {
    if (!updated_ || !mesh_) return;
    updated_ = false;
    vertices_.clear();
    normals_.clear();
    colors_.clear();
    uvs_.clear();
    triangles_.clear();
    // With 1030 marks added and room for 1024, the oldest one left is index 6.
    const int first = engine::Mathf::Max(0, markCount_ - MaxMarks);
    for (int index = first; index < markCount_; ++index) {
        const MarkSection& mark = Slot(index);
        if (mark.LastIndex < first) continue;  // a chain start, or its previous mark has gone
        const MarkSection& previous = Slot(mark.LastIndex);
        const auto base = static_cast<uint32_t>(vertices_.size());
        vertices_.insert(vertices_.end(), {previous.Posl, previous.Posr, mark.Posl, mark.Posr});
        normals_.insert(normals_.end(), {previous.Normal, previous.Normal, mark.Normal, mark.Normal});
        const auto alpha = [](float intensity) {
            return static_cast<uint8_t>(engine::Mathf::Clamp01(intensity) * 255.0f);
        };
        const engine::Color32 from{255, 255, 255, alpha(previous.Intensity)},
            to{255, 255, 255, alpha(mark.Intensity)};
        colors_.insert(colors_.end(), {from, from, to, to});
        uvs_.insert(uvs_.end(), {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
        // Both triangles run clockwise seen from the normal's side: previous left, new left,
        // previous right, then new left, new right, previous right.
        triangles_.insert(triangles_.end(), {base, base + 2, base + 1, base + 2, base + 3, base + 1});
    }
    mesh_->Clear();
    mesh_->SetVertices(vertices_);
    mesh_->SetNormals(normals_);
    mesh_->SetUVs(uvs_);
    mesh_->SetColors(colors_);
    mesh_->SetTriangles(triangles_);
}
