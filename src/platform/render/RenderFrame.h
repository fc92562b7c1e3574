// One frame as the renderer hands it to a backend: per camera, what to clear, the lights, and the
// culled geometry already sorted and grouped into instanced batches; sprites (particles, flares) as
// ready-made camera-facing quads. Backends only draw what they are given.
//
// Every vector here lives as long as the renderer and is refilled each frame, so a steady scene
// allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Rect.h"
#include "platform/render/Camera.h"
#include "platform/render/IndexList.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSettings.h"

namespace engine {

struct RenderFrame {
    // A point light, or a spot light when it has a cone.
    struct LocalLight {
        Vector3 position;
        float range;
        Color color;  // already multiplied by the intensity
        Vector3 direction{0, 0, 1};
        // Cosines of the cone's half angles: full light inside the inner, none outside the outer.
        // A point light has -2 for both: every direction lies inside.
        float cosOuter = -2, cosInner = -2;
    };
    struct Lighting {
        Vector3 sunDirection{0, -1, 0};  // the way the sunlight travels
        Color sunColor = Color::black;   // black: no sun
        Color ambientSky, ambientGround;
        std::array<LocalLight, Light::MaxLocalLights> locals{};
        int localCount = 0;
    };
    // Consecutive instances of one mesh, sub-mesh and material.
    // One entry of a combined model's table of looks, laid out as the shader reads it.
    struct Look {
        float color[4];
        float emission[4];  // rgb
        float surface[4];   // metallic, smoothness (each 0..1)
    };
    struct DrawBatch {
        const Mesh* mesh;
        int subMesh;  // AllSubMeshes: every index of the mesh (a depth pass, where materials do not matter)
        const Material* material;
        uint32_t firstInstance;  // into CameraPass::instances
        uint32_t instanceCount;
        // Near its layer's cull distance a surface dissolves from fadeStart to fadeEnd (view
        // depth) instead of popping out; fadeEnd 0 = no fade.
        float fadeStart = 0, fadeEnd = 0;
        // The indices drawn: [firstIndex, firstIndex + indexCount) of `indices` when it is set (the
        // chunks a view sees of a chunked renderer), else of the sub-mesh's own list.
        const IndexList* indices = nullptr;
        uint32_t firstIndex = 0, indexCount = 0;
        // A combined model's draw: each vertex placed by the palette entry of its part (the
        // instance matrix is then not used).
        const Matrix4x4* palette = nullptr;
        uint32_t paletteSize = 0;
        // And the table its vertices take their colour, emission, metallic and smoothness from
        // (the material's own are then not used).
        const Look* looks = nullptr;
        uint32_t lookCount = 0;
    };
    static constexpr int AllSubMeshes = -1;
    struct SpriteVertex {
        Vector3 position;
        Vector2 uv;
        Color32 color;
    };
    // Quads of four vertices each, drawn with one material.
    struct SpriteBatch {
        const Material* material;
        uint32_t firstQuad, quadCount;
    };
    struct CameraPass {
        Matrix4x4 view, projection;
        Vector3 position, forward;
        Rect viewport;  // pixels
        Camera::ClearFlags clear;
        Color background;
        Lighting lighting;
        std::vector<DrawBatch> opaque;   // Lit and Unlit, grouped by material
        std::vector<DrawBatch> blended;  // Transparent and Additive, back to front
        std::vector<Matrix4x4> instances;
        std::vector<Color32> instanceColors;  // one per instance: its renderer's instanceColor
        std::vector<SpriteVertex> spriteVertices;
        std::vector<SpriteBatch> sprites;  // back to front, after everything else
    };

    // The sun's shadow map: depth seen from the sun over a square round the main camera's focus.
    struct Shadow {
        bool enabled = false;
        int size = 0;              // texels per side
        int filterTaps = 1;        // 1: one filtered lookup, 4: four
        Matrix4x4 viewProjection;  // world to the sun's clip space
        std::vector<DrawBatch> casters;
        std::vector<Matrix4x4> instances;
        std::vector<Color32> instanceColors;  // unused by the depth pass, kept in step with instances
    };

    int width = 1, height = 1;
    float time = 0;         // game time, for materials that move
    float renderScale = 1;  // the scene is drawn at this fraction of the frame's size, then stretched
    // Game time stands still (the game is paused): the backend keeps this frame's scene image (the
    // shadow map and the camera passes, before the interface) for the frames to come.
    bool keepScene = false;
    // The scene is exactly the kept one (see SceneFingerprint): show the kept image again.
    bool sceneUnchanged = false;
    Shadow shadow;
    RenderSettings::Fog fog;
    RenderSettings::Sky sky;
    std::vector<CameraPass> passes;  // only the first passCount are this frame's
    size_t passCount = 0;
};

}  // namespace engine
