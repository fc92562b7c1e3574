// An SDL window with an OpenGL 3.3 core context made current on it: the visible game window, or a
// hidden one when an offscreen context is wanted and only a display server offers GL.
#pragma once

#include <memory>
#include <optional>
#include <string>

struct SDL_Window;

namespace engine {

class SdlGlContext {
public:
    struct Options {
        std::string title;
        // Window size in screen units (pixels may be more on high DPI); 0 picks the largest 16:9 size
        // that fits the display with room around it.
        int width = 0, height = 0;
        // Top-left corner in desktop coordinates; centred when unset or when it would be off every
        // display (a monitor unplugged since).
        std::optional<int> x, y;
        bool hidden = false;
        bool fullscreen = false;
        bool vsync = true;
    };

    // nullptr, with the reason in `error`, when there is no display or no GL 3.3 context.
    static std::unique_ptr<SdlGlContext> Create(const Options& options, std::string* error);
    ~SdlGlContext();
    SdlGlContext(const SdlGlContext&) = delete;
    SdlGlContext& operator=(const SdlGlContext&) = delete;

    SDL_Window* window() const { return window_; }
    // The size of the GL frame buffer in pixels.
    void DrawableSize(int& width, int& height) const;
    void Swap();

private:
    SdlGlContext() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
};

}  // namespace engine
