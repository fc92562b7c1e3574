// Runs the engine's frame loop with a renderer attached. Two hosts share this interface: the
// WindowHost (an SDL window the player sees) and the OffscreenHost (no window: an offscreen GPU
// context, or no GPU at all), so the game, the tools and the tests start and stop them the same way.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/FrameLoop.h"
#include "platform/engine/Runtime.h"
#include "platform/render/RenderSystem.h"

namespace engine {

class RenderHost : public FrameLoop::Host {
public:
    using RunOptions = FrameLoop::Options;

    ~RenderHost() override;
    RenderHost(const RenderHost&) = delete;
    RenderHost& operator=(const RenderHost&) = delete;

    // Runs the frame loop (see FrameLoop) with this host's events and presentation: in real time,
    // paced to the application's target frame rate, unless the options fix the frame times. The last
    // frame is not presented, so it stays readable for SaveScreenshot. Answers the loop's status.
    int Run(const RunOptions& options);
    int Run(FrameLoop& loop, const RunOptions& options) { return loop.Run(*this, options); }
    // Writes the frame rendered last, interface included, as a PNG. False (logged) when it could not.
    bool SaveScreenshot(const std::string& path);

    RenderSystem& renderer() { return *renderer_; }
    Runtime& runtime() { return runtime_; }
    // True for a window the player can see.
    virtual bool hasWindow() const = 0;

protected:
    explicit RenderHost(Runtime& runtime) : runtime_(runtime) {}
    void AttachRenderer(std::unique_ptr<RenderBackend> backend);

    Runtime& runtime_;
    std::unique_ptr<RenderSystem> renderer_;
};

}  // namespace engine
