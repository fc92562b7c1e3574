#include "platform/render/SdlGlContext.h"

#include <SDL.h>

#include <algorithm>

#include "platform/engine/Log.h"

namespace engine {

namespace {

// The largest 16:9 window that leaves a tenth of the display's usable area free, never below 640x360;
// 1280x720 when the display cannot tell its size.
SDL_Rect FittedSize() {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return {0, 0, 1280, 720};
    const int width = std::max(640, std::min(usable.w * 9 / 10, usable.h * 9 / 10 * 16 / 9));
    return {0, 0, width, width * 9 / 16};
}

bool OnSomeDisplay(const SDL_Rect& window) {
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(display, &bounds) == 0 && SDL_HasIntersection(&bounds, &window)) return true;
    }
    return false;
}

SDL_Rect Placement(const SdlGlContext::Options& options) {
    SDL_Rect place = options.width > 0 && options.height > 0 ? SDL_Rect{0, 0, options.width, options.height}
                                                             : FittedSize();
    place.x = place.y = SDL_WINDOWPOS_CENTERED;
    if (options.x && options.y) {
        const SDL_Rect wanted{*options.x, *options.y, place.w, place.h};
        if (OnSomeDisplay(wanted)) place = wanted;
    }
    return place;
}

}  // namespace

std::unique_ptr<SdlGlContext> SdlGlContext::Create(const Options& options, std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<SdlGlContext> {
        if (error) *error = std::move(why) + ": " + SDL_GetError();
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("no video device");
    std::unique_ptr<SdlGlContext> context(new SdlGlContext());
    // Without a display SDL falls back to drivers that show nothing; a window the player is meant to
    // see needs a real one, unless someone asked for such a driver on purpose.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const bool invisibleDriver = driver == "offscreen" || driver == "dummy";
    if (!options.hidden && invisibleDriver && !SDL_getenv("SDL_VIDEODRIVER")) {
        if (error) *error = "no display (only SDL's '" + driver + "' video driver is available)";
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const SDL_Rect place = Placement(options);
    context->window_ = SDL_CreateWindow(options.title.c_str(), place.x, place.y, place.w, place.h, flags);
    if (!context->window_) return fail("the window could not be created");
    context->context_ = SDL_GL_CreateContext(context->window_);
    if (!context->context_) return fail("no OpenGL 3.3 core context");
    if (SDL_GL_MakeCurrent(context->window_, context->context_) != 0)
        return fail("the GL context would not start");
    // Adaptive sync when the driver has it, else plain vsync; the frame pacer caps the rate either way.
    if (options.vsync && SDL_GL_SetSwapInterval(-1) != 0 && SDL_GL_SetSwapInterval(1) != 0)
        Log::Info("Vertical sync is not available: {}", SDL_GetError());
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    return context;
}

SdlGlContext::~SdlGlContext() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlGlContext::DrawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

void SdlGlContext::Swap() {
    SDL_GL_SwapWindow(window_);
}

}  // namespace engine
