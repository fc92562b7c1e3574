/*
 * Pushes hand-made SDL events through the engine's input path and checks what the static Input
 * queries then report. Events enter either through SDL's global queue or straight through
 * HandleEvent. A call to Runtime::Frame makes them visible to the queries, so the order of push,
 * frame and query matters.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/SdlInputSource.h"

using engine::Input;

namespace {

// SDL without a window: events pushed into its queue go through the real translation.
class SdlInputSourceTest : public ::testing::Test {
protected:
    SdlInputSourceTest() {
        engine::Log::SetQuiet(true);
        engine::Screen::SetSize(1000, 500);
        auto owned = std::make_unique<engine::SdlInputSource>();
        // The raw pointer is taken before the move passes ownership to the input system, so it is
        // usable only while input lives.
        sdl = owned.get();
        input = std::make_unique<engine::InputSystem>(
            std::move(owned),
            engine::InputAxes({{.name = "Horizontal_Extra", .negative = 'a', .positive = 'd'}}));
    }
    ~SdlInputSourceTest() override { engine::Screen::ResetForTests(); }

    static SDL_Event Key(uint32_t type, SDL_Keycode key, bool repeat = false) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = key;
        event.key.repeat = repeat;
        return event;
    }

    engine::Runtime runtime;
    engine::SdlInputSource* sdl = nullptr;
    std::unique_ptr<engine::InputSystem> input;
};

TEST_F(SdlInputSourceTest, KeysFromSdlsQueueReachTheGame) {
    SDL_Event down = Key(SDL_KEYDOWN, SDLK_d);
    ASSERT_EQ(SDL_PushEvent(&down), 1) << SDL_GetError();
    runtime.Frame(0.1f);
    EXPECT_TRUE(Input::GetKeyDown('d'));
    EXPECT_EQ(Input::GetAxisRaw("Horizontal_Extra"), 1);

    SDL_Event repeat = Key(SDL_KEYDOWN, SDLK_d, true);  // auto-repeat is no new press
    SDL_PushEvent(&repeat);
    runtime.Frame(0.1f);
    EXPECT_FALSE(Input::GetKeyDown('d'));

    sdl->HandleEvent(Key(SDL_KEYUP, SDLK_d));  // handed over by a host that drains SDL itself
    runtime.Frame(0.1f);
    EXPECT_TRUE(Input::GetKeyUp('d'));
}

TEST_F(SdlInputSourceTest, FingersBecomeTouchesInScreenPixelsFromTheBottomLeft) {
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.touchId = 1;
    finger.tfinger.fingerId = 7;
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.2f;
    SDL_PushEvent(&finger);
    runtime.Frame(0.1f);
    ASSERT_EQ(Input::touchCount(), 1);
    // SDL gives finger positions as fractions from the top left. On the 1000 x 500 screen, 0.25
    // becomes x 250 and 0.2 becomes y (1 - 0.2) * 500 = 400.
    EXPECT_EQ(Input::GetTouch(0).position, engine::Vector2(250, 400));

    // Reusing the struct keeps the touch and finger ids, so the release ends the same touch.
    finger.type = SDL_FINGERUP;
    SDL_PushEvent(&finger);
    runtime.Frame(0.1f);
    EXPECT_EQ(Input::GetTouch(0).phase, engine::Touch::Phase::Ended);
}

TEST_F(SdlInputSourceTest, WindowEventsAreLeftForTheWindowHost) {
    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    SDL_PushEvent(&window);
    runtime.Frame(0.1f);
    SDL_Event left{};
    // SDL_GETEVENT takes matching events off the queue and returns their number; 1 means the frame
    // left the window event there.
    EXPECT_EQ(SDL_PeepEvents(&left, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT), 1);
}

}  // namespace
