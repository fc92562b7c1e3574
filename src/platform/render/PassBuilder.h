// Turns what one camera sees into a RenderFrame::CameraPass: opaque geometry sorted by material and
// mesh and grouped into instanced batches, blended geometry back to front, particles and flares as
// camera-facing quads, the sun and the nearest point and spot lights.
#pragma once

#include <span>
#include <vector>

#include "platform/render/LensFlare.h"
#include "platform/render/ParticleSystem.h"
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

    void Build(const Camera& camera, const VisibilityCuller::Frustum& frustum,
               std::span<Renderer* const> seen, const Defaults& defaults, RenderFrame::CameraPass& pass);
    // The opaque geometry of the renderers that cast shadows, batched by mesh for the depth pass.
    void BuildShadowCasters(std::span<Renderer* const> casters, RenderFrame::Shadow& shadow);

private:
    struct Item {
        const Material* material;
        const Mesh* mesh;
        int subMesh;
        const Matrix4x4* matrix;
        float distance;
        Color32 color;
        float fadeEnd;  // the layer's cull distance when it is nearer than the far plane, else 0
        int depthBand;  // how far its nearest point is, in bands
    };
    struct Sprite {
        float distance;
        const ParticleSystem* system;  // or
        const LensFlare* flare;
    };
    void CollectGeometry(const VisibilityCuller::Frustum& frustum, std::span<Renderer* const> seen,
                         float farPlane);
    void AddItems(const Renderer& renderer, float distance, float fadeEnd, int depthBand);
    void CollectSprites(const VisibilityCuller::Frustum& frustum);
    static void Batch(std::vector<Item>& items, std::vector<Matrix4x4>& instances,
                      std::vector<Color32>& colors, std::vector<RenderFrame::DrawBatch>& out);
    void EmitSprites(const Camera& camera, const Defaults& defaults, RenderFrame::CameraPass& pass);
    void ChooseLights(const VisibilityCuller::Frustum& frustum, RenderFrame::Lighting& lighting);

    std::vector<Item> opaque_, blended_;
    std::vector<Sprite> sprites_;
    std::vector<std::pair<float, const Light*>> localLights_;
};

}  // namespace engine
