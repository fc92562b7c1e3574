// Input from SDL: keyboard, mouse, multi-touch, game controllers (with the standard pad layout where SDL
// knows the device, raw joysticks otherwise), rumble and the accelerometer sensor.
//
// Each poll pumps SDL and takes the input event types out of its queue (keys, mouse, joysticks and
// controllers, touch fingers, sensors), leaving window, quit and text events to the window host. A
// host that drains SDL's queue itself hands the input events over with HandleEvent instead.
// Positions are scaled from window points to the screen's pixels and flipped to the bottom left.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/input/InputSource.h"

namespace engine {

class SdlInputSource final : public InputSource {
public:
    SdlInputSource();
    ~SdlInputSource() override;
    SdlInputSource(const SdlInputSource&) = delete;
    SdlInputSource& operator=(const SdlInputSource&) = delete;

    // Keeps an input event for the next poll (for hosts that poll SDL's queue themselves).
    void HandleEvent(const SDL_Event& event);

    void Poll(InputEvents& events) override;
    bool Rumble(int device, float lowFrequency, float highFrequency, float seconds) override;
    bool hasAccelerometer() const override { return accelerometer_ != nullptr; }

    // The engine key code of an SDL key; KeyCode::None for keys the engine has no code for.
    static int KeyCodeFor(SDL_Keycode key);

private:
    struct Device {
        SDL_JoystickID id;
        SDL_GameController* controller;  // null for a raw joystick
        SDL_Joystick* joystick;
    };

    void Translate(const SDL_Event& event, InputEvents& events);
    void OpenDevice(int deviceIndex, InputEvents& events);
    void CloseDevice(SDL_JoystickID id, InputEvents& events);
    const Device* FindDevice(SDL_JoystickID id) const;
    Vector2 WindowToScreen(uint32_t windowId, float x, float y) const;

    uint32_t subsystems_ = 0;  // the SDL subsystems this source started
    std::vector<SDL_Event> handed_;
    std::vector<SDL_Event> batch_;
    std::vector<Device> devices_;
    SDL_Sensor* accelerometer_ = nullptr;
};

}  // namespace engine
