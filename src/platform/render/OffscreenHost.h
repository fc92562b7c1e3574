// The window host's headless twin: the same frame loop and screenshots without a window. It draws
// into an offscreen frame buffer when some GPU context can be had (EGL without a display first, then
// a hidden SDL window), else it runs with the null backend: nothing is drawn, culling, visibility
// and particles still run, and a screenshot holds only the cleared frame (the log says so).
// engine::Screen takes the host's size at creation.
#pragma once

#include <memory>
#include <string>

#include "platform/render/RenderHost.h"

namespace engine {

class OffscreenHost : public RenderHost {
public:
    struct Options {
        int width = 1280, height = 720;
        bool useGpu = true;  // false: the null backend straight away (plain headless runs)
    };

    // Never fails: without a GPU context it falls back to the null backend.
    static std::unique_ptr<OffscreenHost> Create(Runtime& runtime, const Options& options);
    ~OffscreenHost() override;

    bool hasWindow() const override { return false; }

private:
    class Context;
    explicit OffscreenHost(Runtime& runtime);

    std::unique_ptr<Context> context_;
};

}  // namespace engine
