// Draws frames with OpenGL 3.3 core (keeping to what OpenGL ES 3.0 also has), into the window's
// default frame buffer or into an offscreen frame buffer of the frame's size.
// Create it with the context current; it must be destroyed while the context still is.
#pragma once

#include <epoxy/gl.h>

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
            lightCone, fogMode, fogColor, fogParams, additive;
    };
    struct Surface {
        GlProgram program;
        SurfaceUniforms uniforms;
    };

    GlRenderBackend(Target target);
    bool Initialise(std::string* error);
    void BindTarget(int width, int height);
    void DrawPass(const RenderFrame& frame, const RenderFrame::CameraPass& pass);
    void DrawSky(const RenderFrame& frame, const RenderFrame::CameraPass& pass);
    void DrawBatches(const std::vector<RenderFrame::DrawBatch>& batches);
    void DrawSprites(const RenderFrame::CameraPass& pass);
    void DrawUi(const UiDrawList& ui, int width, int height);
    void SetPassUniforms(Surface& surface, const RenderFrame& frame, const RenderFrame::CameraPass& pass);
    void SetMaterial(Surface& surface, const Material& material);
    static void SetBlend(bool additive);
    void EnsureQuadIndices(size_t quads);

    Target target_;
    std::string description_;
    Surface lit_, unlit_, sprite_;
    GlProgram sky_, ui_;
    GLint skyInverseViewProjection_ = -1, skyCamera_ = -1, skyTop_ = -1, skyHorizon_ = -1, skyGround_ = -1;
    GLint uiScreenSize_ = -1, uiTexture_ = -1;
    GLuint instanceBuffer_ = 0;
    GLuint instanceColorBuffer_ = 0;
    GLuint spriteArray_ = 0, spriteBuffer_ = 0;
    GLuint uiArray_ = 0, uiBuffer_ = 0;
    GLuint quadIndices_ = 0;
    size_t quadIndexCapacity_ = 0;  // quads the index buffer covers
    GLuint emptyArray_ = 0;         // the sky needs a bound vertex array, but no attributes
    GLuint framebuffer_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
    int framebufferWidth_ = 0, framebufferHeight_ = 0;
    std::vector<UiVertex> uiVertices_;
    std::unique_ptr<GlResources> resources_;
};

}  // namespace engine
