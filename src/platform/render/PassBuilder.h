// Turns what one camera sees into a RenderFrame::CameraPass: opaque geometry sorted by material and
// mesh and grouped into instanced batches, blended geometry back to front, particles and flares as
// camera-facing quads, the sun and the nearest point and spot lights. Chunked renderers give one draw
// per sub-mesh for the chunks the view sees; combined models one per material (their parts are not
// drawn on their own).
//
// Items are ordered by 64-bit keys with a radix sort, so a frame's cost grows linearly with what is
// drawn, however many meshes move.
#pragma once

#include <span>
#include <vector>

#include "platform/render/ChunkedMeshRenderer.h"
#include "platform/render/CombinedMeshRenderer.h"
#include "platform/render/LensFlare.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RadixSort.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/Renderer.h"
#include "platform/render/VisibilityCuller.h"

namespace engine {

class PassBuilder {
public:
    struct Defaults {
        const Material* particleMaterial;  // for systems without a material
        const Material* flareMaterial;
    };

    // `view` numbers the view for the chunked renderers, which keep what each view draws: 0 is the
    // shadow map's, the camera passes count on from 1.
    void Build(const Camera& camera, const VisibilityCuller::Frustum& frustum,
               std::span<Renderer* const> seen, const Defaults& defaults, int view,
               RenderFrame::CameraPass& pass);
    // The opaque geometry of the renderers that cast shadows, batched by mesh for the depth pass:
    // every instance of a mesh in one draw, all its sub-meshes at once.
    void BuildShadowCasters(std::span<Renderer* const> casters, const VisibilityCuller::Frustum& frustum,
                            RenderFrame::Shadow& shadow);
    static constexpr int ShadowView = 0;

private:
    struct Item {
        const Material* material;
        const Mesh* mesh;
        int subMesh;
        const Matrix4x4* matrix;
        Color32 color;
        float fadeEnd;             // the layer's cull distance when it is nearer than the far plane, else 0
        const IndexList* indices;  // set for a chunked renderer's draw
        uint32_t firstIndex, indexCount;
        std::span<const Matrix4x4> palette;             // set for a combined model's draw
        std::span<const RenderFrame::Look> looks = {};  // and its sub-mesh's table of looks
    };
    struct Sprite {
        float distance;
        const ParticleSystem* system;  // or
        const LensFlare* flare;
    };
    void CollectGeometry(const VisibilityCuller::Frustum& frustum, std::span<Renderer* const> seen,
                         float farPlane, int view);
    void AddItems(const Renderer& renderer, float distance, float fadeEnd, int depthBand);
    void AddChunks(ChunkedMeshRenderer& renderer, const VisibilityCuller::Frustum& frustum, float fadeEnd,
                   int view);
    void Add(const Item& item, float distance, int depthBand);
    void Batch(std::vector<SortEntry>& order, std::vector<Matrix4x4>& instances, std::vector<Color32>& colors,
               std::vector<RenderFrame::DrawBatch>& out);
    void CollectSprites(const VisibilityCuller::Frustum& frustum);
    void EmitSprites(const Camera& camera, const Defaults& defaults, RenderFrame::CameraPass& pass);
    void ChooseLights(const VisibilityCuller::Frustum& frustum, RenderFrame::Lighting& lighting);

    // Every item of the pass, and the order of the opaque and the blended ones by their sort keys.
    std::vector<Item> items_;
    std::vector<Matrix4x4> matrices_;  // each item's
    std::vector<SortEntry> opaque_, blended_, scratch_;
    bool shadowKeys_ = false;  // keys of a depth pass: by mesh alone
    std::vector<Sprite> sprites_;
    std::vector<std::pair<float, const Light*>> localLights_;
};

}  // namespace engine
