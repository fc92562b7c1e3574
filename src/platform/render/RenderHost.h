// Runs the engine's frame loop with a renderer attached. Two hosts share this interface: the
// WindowHost (an SDL window the player sees) and the OffscreenHost (no window: an offscreen GPU
// context, or no GPU at all), so the game, the tools and the tests start and stop them the same way.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Runtime.h"
#include "platform/render/RenderSystem.h"

namespace engine {

class RenderHost {
public:
    struct RunOptions {
        double seconds = 0;    // stop after this much time; 0 runs until the game quits
        double frameTime = 0;  // > 0: frames of exactly this length, one after another, without pacing
    };

    virtual ~RenderHost();
    RenderHost(const RenderHost&) = delete;
    RenderHost& operator=(const RenderHost&) = delete;

    // Runs frames in real time, paced to the application's target frame rate, until the time is up,
    // the game quits or the window is closed; raises OnApplicationQuit at the end. The last frame is
    // not presented, so it stays readable for SaveScreenshot.
    void Run(const RunOptions& options);
    // Writes the frame rendered last, interface included, as a PNG. False (logged) when it could not.
    bool SaveScreenshot(const std::string& path);

    RenderSystem& renderer() { return *renderer_; }
    Runtime& runtime() { return runtime_; }
    // True for a window the player can see.
    virtual bool hasWindow() const = 0;

protected:
    explicit RenderHost(Runtime& runtime) : runtime_(runtime) {}
    void AttachRenderer(std::unique_ptr<RenderBackend> backend);

    // Handles the platform's events (input, resizing, focus, closing).
    virtual void PollEvents() {}
    // Shows the frame just rendered.
    virtual void Present() {}
    // A minimised game that may not run in the background stops its frames until it is restored.
    virtual bool isSuspended() const { return false; }
    virtual void WaitForEvents() {}

    Runtime& runtime_;
    std::unique_ptr<RenderSystem> renderer_;
};

}  // namespace engine
