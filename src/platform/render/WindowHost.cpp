/*
 * Owns the game window and passes its events on to the runtime, the screen metrics and the
 * registered listeners. Create() builds the GL context, then the backend that draws with it, and
 * attaches the renderer last. PollEvents() drains SDL's queue, giving each event to Handle() and
 * then to the listeners. Two pieces of state follow from the events: whether the window is
 * minimised, which drives pausing and isSuspended(), and the last windowed placement, which
 * placement() reports even in fullscreen.
 */
#include "platform/render/WindowHost.h"

#include <SDL.h>

#include <algorithm>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/render/GlRenderBackend.h"

namespace engine {

std::unique_ptr<WindowHost> WindowHost::Create(Runtime& runtime, const Options& options, std::string* error) {
    std::unique_ptr<WindowHost> host(new WindowHost(runtime));
    // The context must exist and be current before the backend is created, because GL calls need
    // one. On either failure the host is destroyed on return, taking down what was already made.
    host->context_ = SdlGlContext::Create(options, error);
    if (!host->context_) return nullptr;
    auto backend = GlRenderBackend::Create(GlRenderBackend::Target::Window, error);
    if (!backend) return nullptr;
    host->UpdateScreenMetrics();
    // Records a starting placement, so placement() has one even if the window never moves. A
    // window that opens in fullscreen is skipped and windowed_ keeps its initial values.
    host->NoteWindowedPlacement();
    host->AttachRenderer(std::move(backend));
    return host;
}

WindowHost::~WindowHost() {
    renderer_.reset();  // GL objects go while their context is still there
}

void WindowHost::UpdateScreenMetrics() {
    int pixelsWide = 0, pixelsHigh = 0, unitsWide = 0, unitsHigh = 0;
    context_->DrawableSize(pixelsWide, pixelsHigh);
    SDL_GetWindowSize(window(), &unitsWide, &unitsHigh);
    // The screen size is in pixels; the size in window units serves the density fallback below.
    Screen::SetSize(pixelsWide, pixelsHigh);
    // The display's own density when it reports one; else the desktop's 96 per screen unit.
    float dpi = 0;
    const int display = SDL_GetWindowDisplayIndex(window());
    // The checks run in order, so a negative display index is never passed on to the DPI query.
    // Example of the fallback: 2880 pixels across 1440 units give 96 * 2 = 192.
    if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || dpi <= 0)
        dpi = 96.0f * (unitsWide > 0 ? float(pixelsWide) / float(unitsWide) : 1.0f);
    Screen::SetDpi(dpi);
}

void WindowHost::NoteWindowedPlacement() {
    // A fullscreen or maximised window reports the size of that state; storing it would lose the
    // size to go back to.
    if (isFullscreen() || (SDL_GetWindowFlags(window()) & SDL_WINDOW_MAXIMIZED)) return;
    SDL_GetWindowPosition(window(), &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window(), &windowed_.width, &windowed_.height);
}

WindowHost::Placement WindowHost::placement() const {
    Placement placement = windowed_;
    placement.fullscreen = isFullscreen();
    return placement;
}

void WindowHost::ToggleFullscreen() {
    // The desktop variant keeps the display's current mode and stretches the window over it; 0
    // returns to windowed.
    const Uint32 mode = isFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(window(), mode) != 0)
        Log::Warning("Fullscreen could not be changed: {}", SDL_GetError());
    UpdateScreenMetrics();
}

bool WindowHost::isFullscreen() const {
    // SDL's desktop flag includes the plain fullscreen bit, so this test is true for both kinds of
    // fullscreen.
    return (SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

int WindowHost::AddEventListener(EventListener listener) {
    listeners_.emplace_back(nextListenerId_, std::move(listener));
    // Returns the id just stored and then advances, so ids are not reused after a removal.
    return nextListenerId_++;
}

void WindowHost::RemoveEventListener(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void WindowHost::PollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // The host reacts first, so listeners see the updated state. They also receive the events
        // that Handle() acts on, F11 included.
        Handle(event);
        // By index: a listener may add or remove listeners.
        for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i].second(event);
    }
}

void WindowHost::Handle(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
        Application::Quit();
        return;
    }
    // Key repeats are ignored, or holding F11 down would keep switching back and forth.
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 && !event.key.repeat) {
        ToggleFullscreen();
        return;
    }
    if (event.type != SDL_WINDOWEVENT) return;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            // Window managers repeat focus events; the game hears only changes.
            const bool focused = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
            if (focused != Application::isFocused()) runtime_.SendApplicationFocus(focused);
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
            // minimised_ is tested before it is set, so a repeated event does not send a second
            // pause.
            if (!minimised_) runtime_.SendApplicationPause(true);
            minimised_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            // Any of these three events can end the minimised state, and a resume goes out only if
            // a pause came before it. A plain maximise therefore sends nothing.
            if (minimised_) runtime_.SendApplicationPause(false);
            minimised_ = false;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            UpdateScreenMetrics();
            NoteWindowedPlacement();
            break;
        case SDL_WINDOWEVENT_MOVED:
            NoteWindowedPlacement();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            Application::Quit();
            break;
        default:
            break;
    }
}

bool WindowHost::isSuspended() const {
    return minimised_ && !Application::runInBackground();
}

void WindowHost::WaitForEvents() {
    // With a null event SDL leaves the waiting event in its queue for the next PollEvents(). The
    // 100 ms limit lets the caller's loop carry on when nothing arrives.
    SDL_WaitEventTimeout(nullptr, 100);
}

}  // namespace engine
