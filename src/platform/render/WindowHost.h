// The game in a window: an SDL window with an OpenGL 3.3 core context, resizable, high-DPI aware,
// with vsync, F11 toggling borderless fullscreen. It keeps engine::Screen at the window's size in
// pixels and density, raises focus changes (OnApplicationFocus) and minimising and restoring
// (OnApplicationPause), and closing the window quits through the engine's quit path. While minimised
// the game stops its frames unless the application runs in the background.
//
// Every SDL event, after the window has handled it, reaches the listeners (the input backend reads
// keys, the mouse, touches and controllers this way).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/RenderHost.h"
#include "platform/render/SdlGlContext.h"

union SDL_Event;

namespace engine {

class WindowHost : public RenderHost {
public:
    using Options = SdlGlContext::Options;
    using EventListener = std::function<void(const SDL_Event&)>;

    // nullptr, with the reason in `error`, when no window or GL 3.3 context can be had.
    static std::unique_ptr<WindowHost> Create(Runtime& runtime, const Options& options, std::string* error);
    ~WindowHost() override;

    bool hasWindow() const override { return true; }
    void ToggleFullscreen();
    bool isFullscreen() const;
    // Where the window stands when it is not fullscreen (kept while it is), in desktop coordinates.
    struct Placement {
        int x = 0, y = 0, width = 0, height = 0;
        bool fullscreen = false;
    };
    Placement placement() const;
    SDL_Window* window() const { return context_->window(); }

    // Returns an id for RemoveEventListener.
    int AddEventListener(EventListener listener);
    void RemoveEventListener(int id);

protected:
    void PollEvents() override;
    void Present() override { context_->Swap(); }
    bool isSuspended() const override;
    void WaitForEvents() override;

private:
    explicit WindowHost(Runtime& runtime) : RenderHost(runtime) {}
    void Handle(const SDL_Event& event);
    void UpdateScreenMetrics();
    void NoteWindowedPlacement();

    std::unique_ptr<SdlGlContext> context_;
    std::vector<std::pair<int, EventListener>> listeners_;
    int nextListenerId_ = 1;
    bool minimised_ = false;
    Placement windowed_;
};

}  // namespace engine
