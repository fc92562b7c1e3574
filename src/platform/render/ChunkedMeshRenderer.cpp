/*
 * Turns a view's frustum into a short list of indexed draws over one merged mesh. Cull refreshes
 * the world boxes through PlaceInWorld, gathers the pieces in sight in seen_, and calls Rebuild
 * only when that set or the opaque mask differs from what the view last kept. seen_ and order_ are
 * scratch space shared by the views, so calls must not overlap. Draws point into offsetMatrices_
 * and into their view's lists, which is why a new mesh or a new piece drops the kept views.
 */
#include "platform/render/ChunkedMeshRenderer.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/render/Material.h"
#include "platform/render/RenderFrame.h"

namespace engine {

namespace {

bool IsOpaque(const Material* material) {
    return material &&
           (material->shader == Material::Shader::Lit || material->shader == Material::Shader::Unlit);
}

// Clamping the point into the box gives the box's nearest point. For a box from 0 to 2 on each
// axis and a point at (5, 1, 1) that is (2, 1, 1), so the distance is 3; a point inside the box
// gives 0.
float DistanceTo(const Bounds& box, Vector3 point) {
    return (Vector3::Min(Vector3::Max(point, box.min()), box.max()) - point).magnitude();
}

}  // namespace

ChunkedMeshRenderer::ChunkedMeshRenderer() {
    chunked_ = this;
    SetStatic(true);
}

void ChunkedMeshRenderer::SetMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    chunks_.clear();
    ranges_.clear();
    pieces_.clear();
    offsets_.clear();
    views_.clear();
    placed_ = false;
}

int ChunkedMeshRenderer::AddChunk(const Bounds& bounds, std::span<const Range> ranges) {
    const int subMeshes = mesh_ ? mesh_->subMeshCount() : 0;
    if (static_cast<int>(ranges.size()) != subMeshes) {
        Log::Error("Chunked mesh '{}': a chunk gives {} ranges for {} sub-meshes.", mesh_ ? mesh_->name : "",
                   ranges.size(), subMeshes);
        return -1;
    }
    // All ranges are checked before anything is stored, so a refused chunk leaves no trace. The
    // sum is made in size_t so that on a 64-bit build a large first plus count cannot wrap round
    // and pass.
    for (int s = 0; s < subMeshes; ++s) {
        const Range range = ranges[size_t(s)];
        if (size_t(range.first) + range.count > mesh_->GetTriangles(s).size()) {
            Log::Error("Chunked mesh '{}': a chunk's range of sub-mesh {} ends past its list.", mesh_->name,
                       s);
            return -1;
        }
    }
    // ranges_ is flat: with 3 sub-meshes, chunk 2 has firstRange 6, and its range of sub-mesh 1 is
    // ranges_[7].
    chunks_.push_back({bounds, static_cast<uint32_t>(ranges_.size())});
    ranges_.insert(ranges_.end(), ranges.begin(), ranges.end());
    const int chunk = static_cast<int>(chunks_.size()) - 1;
    // The chunk's own place is a copy at offset zero, so culling and drawing deal with pieces
    // alone.
    AddCopy(chunk, Vector3::zero);
    return chunk;
}

void ChunkedMeshRenderer::AddCopy(int chunk, Vector3 offset) {
    if (chunk < 0 || chunk >= chunkCount()) return;
    // Pieces at equal offsets share one entry, and through it one matrix and one draw per list.
    auto at = std::find(offsets_.begin(), offsets_.end(), offset);
    if (at == offsets_.end()) at = offsets_.insert(offsets_.end(), offset);
    pieces_.push_back({chunk, static_cast<int>(at - offsets_.begin()), {}});
    // The mesh's box holds every copy, so the renderer as a whole is culled round all of them.
    Bounds box = chunks_[size_t(chunk)].bounds;
    box.center += offset;
    // The first piece replaces whatever box the mesh came with; later ones widen it.
    if (pieces_.size() > 1) box.Encapsulate(mesh_->bounds());
    mesh_->SetBounds(box);
    // A new offset makes offsetMatrices_ grow and perhaps move in memory, so draws that point into
    // it cannot be kept.
    views_.clear();
    placed_ = false;
}

void ChunkedMeshRenderer::PlaceInWorld() {
    const Matrix4x4& world = transform().localToWorldMatrix();
    // When only the matrix has changed, the entries are rewritten in place at the same size, so
    // kept draws see the new matrices without a rebuild.
    if (placed_ && world == placedWith_) return;
    placed_ = true;
    placedWith_ = world;
    offsetMatrices_.resize(offsets_.size());
    for (size_t i = 0; i < offsets_.size(); ++i)
        offsetMatrices_[i] = world * Matrix4x4::Translate(offsets_[i]);
    for (Piece& piece : pieces_) {
        Bounds box = chunks_[size_t(piece.chunk)].bounds;
        box.center += offsets_[size_t(piece.offset)];
        piece.world = Transformed(world, box);
    }
}

uint64_t ChunkedMeshRenderer::OpaqueSubMeshes() const {
    // Bit s stands for sub-mesh s: opaque materials at 0 and 2 give binary 101. A sub-mesh without
    // a material keeps a zero bit.
    uint64_t mask = 0;
    const auto& materials = sharedMaterials();
    const int count = std::min({mesh_->subMeshCount(), static_cast<int>(materials.size()), 64});
    for (int s = 0; s < count; ++s) {
        if (IsOpaque(materials[size_t(s)].get())) mask |= uint64_t(1) << s;
    }
    return mask;
}

std::span<const ChunkedMeshRenderer::ViewDraw> ChunkedMeshRenderer::Cull(
    const VisibilityCuller::Frustum& frustum, int view, bool depthOnly) {
    if (!mesh_ || view < 0) return {};
    PlaceInWorld();
    if (views_.size() <= size_t(view)) views_.resize(size_t(view) + 1);
    if (!views_[size_t(view)]) views_[size_t(view)] = std::make_unique<View>();
    View& state = *views_[size_t(view)];

    const int layer = gameObject().layer();
    seen_.clear();
    for (uint32_t i = 0; i < pieces_.size(); ++i) {
        if (frustum.Sees(pieces_[i].world, layer)) seen_.push_back(i);
    }
    const uint64_t opaque = OpaqueSubMeshes();
    // Pieces are gathered in index order, so comparing the two vectors compares the sets.
    // depthOnly is not compared, so a view number has to keep to one kind of view.
    if (!state.built || state.opaqueSubMeshes != opaque || state.pieces != seen_)
        Rebuild(state, frustum, depthOnly, opaque);

    // The lists stay until the set changes; how near each draw is follows the view every frame.
    for (ViewDraw& draw : state.draws) draw.nearest = 1e30f;
    for (const uint32_t index : seen_) {
        const Piece& piece = pieces_[index];
        const float distance = DistanceTo(piece.world, frustum.position);
        for (ViewDraw& draw : state.draws) {
            // The matrix's address serves as the identity of the offset.
            if (draw.matrix == &offsetMatrices_[size_t(piece.offset)])
                draw.nearest = std::min(draw.nearest, distance);
        }
    }
    return state.draws;
}

void ChunkedMeshRenderer::Rebuild(View& view, const VisibilityCuller::Frustum& frustum, bool depthOnly,
                                  uint64_t opaque) {
    view.built = true;
    view.opaqueSubMeshes = opaque;
    view.pieces = seen_;
    // By offset, then nearest first.
    order_.clear();
    for (const uint32_t index : seen_)
        order_.emplace_back(DistanceTo(pieces_[index].world, frustum.position), index);
    // This order is fixed at the rebuild; it is not sorted again while the same pieces stay in
    // view.
    std::sort(order_.begin(), order_.end(), [&](const auto& a, const auto& b) {
        const int offsetA = pieces_[a.second].offset, offsetB = pieces_[b.second].offset;
        return offsetA != offsetB ? offsetA < offsetB : a.first < b.first;
    });

    const int subMeshes = mesh_->subMeshCount();
    // Sized before any draw is made, because the draws keep the addresses of these elements.
    view.lists.resize(depthOnly ? 1 : size_t(subMeshes));
    view.draws.clear();
    for (size_t list = 0; list < view.lists.size(); ++list) {
        IndexList& indices = view.lists[list];
        indices.Clear();
        size_t at = 0;
        // Each turn takes the run of pieces at one offset. With offsets 0, 0, 1 in order_ there
        // are two runs; if the first appends 300 indices, its draw covers 0 to 299 and the second
        // starts at 300.
        while (at < order_.size()) {
            const int offset = pieces_[order_[at].second].offset;
            const uint32_t first = static_cast<uint32_t>(indices.indices().size());
            for (; at < order_.size() && pieces_[order_[at].second].offset == offset; ++at) {
                const Chunk& chunk = chunks_[size_t(pieces_[order_[at].second].chunk)];
                for (int s = 0; s < subMeshes; ++s) {
                    const bool wanted = depthOnly ? (opaque >> s & 1) != 0 : s == static_cast<int>(list);
                    if (!wanted) continue;
                    const Range range = ranges_[chunk.firstRange + uint32_t(s)];
                    indices.Append(mesh_->GetTriangles(s).data() + range.first, range.count);
                }
            }
            const uint32_t count = static_cast<uint32_t>(indices.indices().size()) - first;
            // These chunks may have no triangles in the sub-mesh, and an empty draw is left out.
            if (count == 0) continue;
            view.draws.push_back({depthOnly ? RenderFrame::AllSubMeshes : static_cast<int>(list),
                                  &offsetMatrices_[size_t(offset)], &indices, first, count, 0});
        }
    }
}

}  // namespace engine
