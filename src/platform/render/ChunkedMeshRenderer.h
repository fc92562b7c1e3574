// A static renderer for geometry merged from many chunks (a city's ground, its buildings): one mesh
// whose sub-meshes, one per material, hold every chunk's triangles chunk after chunk, and a box per
// chunk. Each view culls the chunks on their own and draws what it sees of a sub-mesh in one call, so
// the geometry costs a draw per material however many chunks are in view, and nothing off screen is
// drawn.
//
// A chunk may be shown again elsewhere (copies across the edges of a wrapping world): a copy shares
// the chunk's triangles and is drawn with the renderer's matrix moved by its offset; the copies a
// view sees at one offset are one draw.
//
// What a view draws is a list of indices it keeps (IndexList), rebuilt only when the set of chunks
// it sees changes, nearest chunk first so that near surfaces hide what lies behind them early.
// Visibility callbacks see the renderer as a whole: it is visible while any of its chunks could be.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/engine/Matrix4x4.h"
#include "platform/render/IndexList.h"
#include "platform/render/Renderer.h"
#include "platform/render/VisibilityCuller.h"

namespace engine {

class ChunkedMeshRenderer : public Renderer {
public:
    // Indices [first, first + count) of one sub-mesh's triangle list.
    struct Range {
        uint32_t first = 0, count = 0;
    };
    // What a view draws of the renderer: a sub-mesh (AllSubMeshes for a depth view) at one offset.
    struct ViewDraw {
        int subMesh;
        const Matrix4x4* matrix;
        const IndexList* indices;
        uint32_t firstIndex, indexCount;
        float nearest;  // distance from the view to the nearest chunk drawn
    };

    ChunkedMeshRenderer();

    // The merged mesh. Set it before adding chunks.
    void SetMesh(std::shared_ptr<Mesh> mesh);
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    const Mesh* drawnMesh() const override { return mesh_.get(); }

    // A chunk: its box in the renderer's space and its range of each sub-mesh (one per sub-mesh, in
    // order). Returns its number.
    int AddChunk(const Bounds& bounds, std::span<const Range> ranges);
    // Shows `chunk` again `offset` away, in the renderer's space.
    void AddCopy(int chunk, Vector3 offset);
    int chunkCount() const { return static_cast<int>(chunks_.size()); }

    // The draws of view number `view` (each view keeps its own lists; a depth view joins every
    // opaque sub-mesh in one list). Valid until the next call for the same view.
    std::span<const ViewDraw> Cull(const VisibilityCuller::Frustum& frustum, int view, bool depthOnly);

private:
    struct Chunk {
        Bounds bounds;
        uint32_t firstRange;  // into ranges_, one per sub-mesh
    };
    struct Piece {
        int chunk;
        int offset;  // into offsets_
        Bounds world;
    };
    struct View {
        std::vector<uint32_t> pieces;  // seen when the lists were built, ascending
        uint64_t opaqueSubMeshes = 0;  // which sub-meshes were drawn opaque then
        bool built = false;
        std::vector<IndexList> lists;  // per sub-mesh, or one for a depth view
        std::vector<ViewDraw> draws;
    };
    void PlaceInWorld();
    uint64_t OpaqueSubMeshes() const;
    void Rebuild(View& view, const VisibilityCuller::Frustum& frustum, bool depthOnly, uint64_t opaque);

    std::shared_ptr<Mesh> mesh_;
    std::vector<Chunk> chunks_;
    std::vector<Range> ranges_;
    std::vector<Piece> pieces_;
    std::vector<Vector3> offsets_;
    std::vector<Matrix4x4> offsetMatrices_;  // the renderer's matrix moved by each offset
    Matrix4x4 placedWith_{};                 // the matrix the pieces' world boxes were made with
    bool placed_ = false;
    std::vector<std::unique_ptr<View>> views_;
    std::vector<uint32_t> seen_;
    std::vector<std::pair<float, uint32_t>> order_;
};

}  // namespace engine
