// The renderer: plugs into the frame loop as a subsystem. Each frame it steps the particle systems
// (animation phase, game time), then in the render phase culls every renderer against every enabled
// camera, builds the passes, has its backend draw them and the interface layers on top, and finally
// tells objects whose visibility changed (OnBecameVisible / OnBecameInvisible). All of this runs the
// same way headless with the null backend, so visibility and particles behave identically in tests.
//
// Exactly one renderer is current at a time (the newest); textures read the frame through it.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/engine/Runtime.h"
#include "platform/render/PassBuilder.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/UiDrawList.h"
#include "platform/render/VisibilityCuller.h"

namespace engine {

class RenderSystem : public Subsystem {
public:
    struct Stats {
        int cameras = 0;
        int visibleRenderers = 0;  // seen by some camera
        int drawCalls = 0;         // instanced batches and sprite batches
        int instances = 0;
        int sprites = 0;  // particle and flare quads
        int uiQuads = 0;
        int shadowDrawCalls = 0;  // into the shadow map, counted apart from drawCalls
        long long triangles = 0;  // drawn by the camera passes and the shadow pass
        double cpuSeconds = 0;    // culling and building the passes
    };

    // Joins `runtime`'s frame loop until destroyed.
    RenderSystem(Runtime& runtime, std::unique_ptr<RenderBackend> backend);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    static RenderSystem* Current() { return current_; }

    // ---- frame hooks
    void Animate(float deltaTime) override;
    void Render() override;

    // ---- the interface drawn over the scene, layer after layer in the order added
    void AddUiLayer(UiLayer* layer);
    void RemoveUiLayer(UiLayer* layer);

    // ---- the finished frame (the screen size; pixels from the bottom left)
    int frameWidth() const { return frame_.width; }
    int frameHeight() const { return frame_.height; }
    bool drawsPixels() const { return backend_->drawsPixels(); }
    // A rectangle inside the frame, w * h pixels bottom row first; false when it leaves the frame.
    bool ReadFrame(int x, int y, int w, int h, std::span<Color32> out) const;

    const Stats& lastFrameStats() const { return stats_; }
    const RenderFrame& lastFrame() const { return frame_; }
    const UiDrawList& lastUi() const { return ui_; }
    RenderBackend& backend() { return *backend_; }

private:
    void CullAndBuild();
    void BuildShadow();
    // While game time stands still, marks the frame to be kept and tells whether its scene is the
    // kept one, so the backend draws a paused world once instead of every frame.
    void MatchKeptScene();
    void DrawInterface();
    void TellVisibilityChanges();
    void CountStats();

    static inline RenderSystem* current_ = nullptr;
    // How deep the sun's view reaches: far enough up-sun for the tallest tower's shadow.
    static constexpr float ShadowDepth = 500;

    Runtime& runtime_;
    std::unique_ptr<RenderBackend> backend_;
    VisibilityCuller culler_;
    PassBuilder builder_;
    RenderFrame frame_;
    UiDrawList ui_;
    std::vector<UiLayer*> uiLayers_;
    std::vector<Camera*> cameras_;
    std::vector<Renderer*> seen_, casters_;
    std::vector<Handle<Renderer>> becameVisible_, becameInvisible_;
    std::shared_ptr<Material> glowMaterial_;  // particles without a material, and flares
    Stats stats_;
    uint64_t keptFingerprint_ = 0;
};

}  // namespace engine
