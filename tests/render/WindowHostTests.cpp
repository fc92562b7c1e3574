// The window's events reach the engine: focus, minimising, resizing, closing, and the listeners.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "XvfbDisplay.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/render/WindowHost.h"

namespace render_test {
namespace {

// Writes each callback as a word into one list, so a test can compare the order across different
// kinds of event as well as their number.
class EventRecorder : public engine::Component {
public:
    std::vector<std::string> heard;
    void OnApplicationFocus(bool focus) override { heard.push_back(focus ? "focus" : "blur"); }
    void OnApplicationPause(bool paused) override { heard.push_back(paused ? "pause" : "resume"); }
    void OnApplicationQuit() override { heard.push_back("quit"); }
};

class WindowHostTest : public ::testing::Test {
protected:
    // The order matters: static engine state is cleared first, the display must exist before the
    // window, and the runtime before both the host that refers to it and the recorder's object.
    void SetUp() override {
        engine::Screen::ResetForTests();
        engine::Application::ResetForTests();
        std::string error;
        ASSERT_TRUE(EnsureDisplay(&error)) << error;
        runtime = std::make_unique<engine::Runtime>();
        engine::WindowHost::Options options;
        options.width = 320;
        options.height = 240;
        options.vsync = false;
        host = engine::WindowHost::Create(*runtime, options, &error);
        ASSERT_TRUE(host) << error;
        recorder = engine::GameObject::Create("Recorder")->AddComponent<EventRecorder>();
    }
    void TearDown() override {
        // The host was created with a reference to the runtime, so it goes first.
        host.reset();
        runtime.reset();
    }
    // Only queues the event under the host window's id; nothing is heard until Run next reads the
    // queue.
    void PushWindowEvent(Uint8 kind) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = kind;
        event.window.windowID = SDL_GetWindowID(host->window());
        SDL_PushEvent(&event);
    }

    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<engine::WindowHost> host;
    EventRecorder* recorder = nullptr;
};

TEST_F(WindowHostTest, FocusMinimisingAndClosingReachTheGameInOrderOncePerChange) {
    int frames = 0;
    struct Counter : engine::Component {
        int* frames;
        void Update() override { ++*frames; }
    };
    // The pointer is set before the first Run because Update writes through it.
    engine::GameObject::Create("Counter")->AddComponent<Counter>()->frames = &frames;
    // Drops events left over from opening the window, which could otherwise add words to the
    // expected list.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // A repeated focus loss: the list below holds "blur" once.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    // With 0.02 for both values exactly one frame runs, and it follows all five queued events.
    host->Run({0.02, 0.02});
    EXPECT_EQ(frames, 1);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    host->Run({0, 0.02});  // closing ends the run before another frame
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(recorder->heard, (std::vector<std::string>{"blur", "pause", "focus", "resume", "quit"}));
    EXPECT_TRUE(engine::Application::isQuitting());
}

TEST_F(WindowHostTest, ListenersHearEveryEventAndTheScreenFollowsTheWindowSize) {
    std::vector<Uint32> types;
    const int id = host->AddEventListener([&](const SDL_Event& event) { types.push_back(event.type); });
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_h;
    SDL_PushEvent(&key);
    SDL_SetWindowSize(host->window(), 400, 300);
    host->Run({0.02, 0.02});
    // Searches rather than compares, since the resize may bring events of its own.
    EXPECT_NE(std::find(types.begin(), types.end(), Uint32(SDL_KEYDOWN)), types.end());
    EXPECT_EQ(engine::Screen::width(), 400);
    EXPECT_EQ(engine::Screen::height(), 300);
    EXPECT_EQ(host->renderer().frameWidth(), 400);

    host->RemoveEventListener(id);
    // Emptied so that the last check sees only what arrives after the removal.
    types.clear();
    SDL_PushEvent(&key);
    host->Run({0.02, 0.02});
    EXPECT_TRUE(types.empty());
}

TEST_F(WindowHostTest, F11TogglesFullscreen) {
    EXPECT_FALSE(host->isFullscreen());
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F11;
    SDL_PushEvent(&key);
    host->Run({0.02, 0.02});
    EXPECT_TRUE(host->isFullscreen());
    // The direct call flips the same state the key did, so it leads back to the window.
    host->ToggleFullscreen();
    EXPECT_FALSE(host->isFullscreen());
}

}  // namespace
}  // namespace render_test
