// Draws frames with OpenGL 3.3 core (keeping to what OpenGL ES 3.0 also has), into the window's
// default frame buffer or into an offscreen frame buffer of the frame's size.
// Create it with the context current; it must be destroyed while the context still is.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/GlProgram.h"
#include "platform/render/GlResources.h"
#include "platform/render/RenderBackend.h"

namespace engine {

class GlRenderBackend : public RenderBackend {
public:
    enum class Target { Window, Offscreen };

    // nullptr, with the reason in `error`, when the context is older than 3.3 or a shader fails.
    static std::unique_ptr<GlRenderBackend> Create(Target target, std::string* error);
    ~GlRenderBackend() override;

    std::string description() const override { return description_; }
    bool drawsPixels() const override { return true; }
    void Draw(const RenderFrame& frame, const UiDrawList& ui) override;
    bool ReadPixels(int x, int y, int w, int h, std::span<Color32> out) override;

private:
    // Uniform locations of the surface programs (meshes lit and unlit, sprites).
    struct SurfaceUniforms {
        GLint viewProjection, texture, color, emission, metallic, smoothness, cameraPosition, sunDirection,
            sunColor, ambientSky, ambientGround, lightCount, lightPositionRange, lightColor, lightDirection,
            lightCone, fogMode, fogColor, fogParams, additive, time, textureScroll, tintMask, cameraForward,
            fade, shadowMap, shadowMatrix, shadowParams, palette, looks;
    };
    struct Surface {
        GlProgram program;
        SurfaceUniforms uniforms;
    };

    // A frame buffer with colour and depth, (re)sized on binding.
    struct FrameTarget {
        GLuint framebuffer = 0, color = 0, depth = 0;
        int width = 0, height = 0;
        void Bind(int w, int h, const char* what);
        void Release();
    };

    GlRenderBackend(Target target);
    bool Initialise(std::string* error);
    void BindTarget(int width, int height);
    // `scale` shrinks the pass's viewport into the scaled scene frame.
    void DrawPass(const RenderFrame& frame, const RenderFrame::CameraPass& pass, float scale);
    void DrawSky(const RenderFrame& frame, const RenderFrame::CameraPass& pass);
    void DrawShadowMap(const RenderFrame::Shadow& shadow);
    void EnsureShadowMap(int size);
    void DrawBatches(const std::vector<RenderFrame::DrawBatch>& batches);
    // One batch's mesh, once per instance in the instance buffer.
    void DrawInstanced(const RenderFrame::DrawBatch& batch);
    void DrawSprites(const RenderFrame::CameraPass& pass);
    // The shadow map and the camera passes (viewports times `scale`), into scene_ when `apart`, else
    // into the target.
    void DrawScene(const RenderFrame& frame, int sceneWidth, int sceneHeight, float scale, bool apart);
    // The kept scene and the interface over it, through the baked frame (see the .cpp).
    void DrawOverKeptScene(const UiDrawList& ui, int width, int height, bool scaled);
    // Copies `from` over the whole of the bound frame buffer, stretched from its first fromWidth x
    // fromHeight pixels.
    void CopyFrame(const FrameTarget& from, int fromWidth, int fromHeight, int width, int height,
                   GLenum filter);
    // The frame's interface vertices into the one buffer they are drawn from.
    void UploadUi(const UiDrawList& ui);
    // The sorted quads [from, to) onto whatever frame buffer is bound.
    void DrawUi(const UiDrawList& ui, size_t from, size_t to, int width, int height);
    void SetPassUniforms(Surface& surface, const RenderFrame& frame, const RenderFrame::CameraPass& pass);
    void SetMaterial(Surface& surface, const Material& material);
    static void SetBlend(bool additive);
    void EnsureQuadIndices(size_t quads);

    Target target_;
    std::string description_;
    // Mesh programs come in variants rather than switching on uniforms, as a software rasteriser
    // runs both sides of every branch: unlit with or without fading, and lit by shadow lookups
    // (none, one, four), fading, and matte (no highlights at all); each placed by the instance
    // matrix or by a combined model's palette. Built when first needed.
    static constexpr int PlainVariants = 14;
    static constexpr int MeshVariants = PlainVariants * 2;
    static int MeshVariantOf(bool lit, int shadowLookups, bool fade, bool matte, bool palette);
    bool BuildVariant(int variant, std::string* error);
    // The program a batch of this material is drawn with; nullptr when it cannot be built (logged).
    Surface* MeshSurface(const Material& material, bool fade, bool palette);
    // A combined model's draw sets the part matrices of the program it is drawn with.
    static void SetPalette(GLint location, const RenderFrame::DrawBatch& batch);
    static void SetLooks(GLint location, const RenderFrame::DrawBatch& batch);
    static void FindUniforms(Surface& surface);
    std::array<std::unique_ptr<Surface>, MeshVariants> meshSurfaces_;
    Surface sprite_;
    int shadowLookups_ = 0;  // this frame's
    const RenderFrame* frame_ = nullptr;
    const RenderFrame::CameraPass* pass_ = nullptr;  // the one being drawn
    GlProgram sky_, ui_;
    GLint skyInverseViewProjection_ = -1, skyCamera_ = -1, skyTop_ = -1, skyHorizon_ = -1, skyGround_ = -1,
          skySunToward_ = -1, skySunColor_ = -1, skySunDisc_ = -1, skyClouds_ = -1, skyCloudParams_ = -1;
    // The sun's shadow map: a depth texture compared on lookup (texture unit 1), drawn through its
    // own frame buffer; 1 texel until shadows are first asked for.
    GlProgram shadow_, shadowPalette_;  // by the instance matrix, by a palette
    GLint shadowViewProjection_ = -1, shadowPaletteViewProjection_ = -1, shadowPaletteMatrices_ = -1;
    GLuint shadowTexture_ = 0, shadowFramebuffer_ = 0;
    int shadowSize_ = 0;
    GLint uiScreenSize_ = -1, uiTexture_ = -1;
    GLuint instanceBuffer_ = 0;
    GLuint instanceColorBuffer_ = 0;
    GLuint spriteArray_ = 0, spriteBuffer_ = 0;
    GLuint uiArray_ = 0, uiBuffer_ = 0;
    GLuint quadIndices_ = 0;
    size_t quadIndexCapacity_ = 0;  // quads the index buffer covers
    GLuint emptyArray_ = 0;         // the sky needs a bound vertex array, but no attributes
    FrameTarget offscreen_;         // the offscreen target's frame
    FrameTarget scene_;             // the scene when it is drawn smaller than the frame or kept
    bool keptScene_ = false;        // scene_ holds the last frame's scene, to be shown again
    // While the scene is kept: the kept scene at full size with the leading interface quads that
    // stood still drawn over it (their keys in bakedQuads_), and the last frame's quad keys.
    FrameTarget baked_;
    bool bakedValid_ = false;
    std::vector<uint64_t> bakedQuads_, lastQuads_;
    std::vector<UiVertex> uiVertices_;
    std::unique_ptr<GlResources> resources_;
};

}  // namespace engine
