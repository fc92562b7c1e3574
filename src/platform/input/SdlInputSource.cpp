/*
 * Feeds SDL's keyboard, mouse, touch, controller and sensor events to the input system in the
 * engine's own codes and coordinates. Poll translates first the events that HandleEvent stored,
 * then those it takes from SDL's queue, and Translate maps each one to InputEvents calls.
 * Controllers are opened and closed by the device events in that same stream, and devices_ keeps
 * their handles under SDL's instance id, which is also the id the input system sees. Poll does
 * nothing while subsystems_ is 0, which is why the constructor sets it only once SDL's events have
 * started.
 */
#include "platform/input/SdlInputSource.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/input/ControllerSlots.h"
#include "platform/input/KeyCode.h"

namespace engine {
namespace {

// The event types this source takes from SDL's queue.
constexpr std::pair<uint32_t, uint32_t> kInputRanges[] = {
    {SDL_KEYDOWN, SDL_TEXTINPUT},
    {SDL_MOUSEMOTION, SDL_MOUSEWHEEL},
    {SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE},
    {SDL_FINGERDOWN, SDL_FINGERMOTION},
    {SDL_SENSORUPDATE, SDL_SENSORUPDATE},
};

bool IsInputEvent(uint32_t type) {
    return std::any_of(std::begin(kInputRanges), std::end(kInputRanges),
                       [type](const auto& range) { return type >= range.first && type <= range.second; });
}

// The keys that edit a text field, as typing (repeats included).
void TranslateEditingKey(SDL_Keycode key, InputEvents& events) {
    // SDL's text events carry only printable text, so these keys are turned into control
    // characters here. Other keys type nothing at this point.
    switch (key) {
        case SDLK_BACKSPACE:
            events.TextTyped("\b");
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            events.TextTyped("\n");
            break;
        case SDLK_ESCAPE:
            events.TextTyped("\x1b");
            break;
        default:
            break;
    }
}

// The raw range is uneven: -32768 / 32767 falls just below -1, which the clamp corrects, while
// 32767 gives exactly 1.
float StickValue(int16_t raw) {
    return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
}

// Joins device and finger into one id that is the same for a finger's down, motion and up. The
// multiplication keeps equal finger ids on different devices apart: device 1, finger 2 gives
// 1000003 ^ 2 = 1000001, and device 2, finger 2 gives 2000006 ^ 2 = 2000004.
uint64_t PointerOf(const SDL_TouchFingerEvent& finger) {
    return static_cast<uint64_t>(finger.touchId) * 1000003u ^ static_cast<uint64_t>(finger.fingerId);
}

}  // namespace

SdlInputSource::SdlInputSource() {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        Log::Warning("Input: SDL input is unavailable ({}).", SDL_GetError());
        return;
    }
    // Records only what really started, because the destructor hands this mask to
    // SDL_QuitSubSystem and SDL counts starts and stops per subsystem.
    subsystems_ = SDL_INIT_EVENTS;
    // Controllers and sensors are optional: without them the keyboard, mouse and touch still work.
    for (const uint32_t optional : {SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER, uint32_t{SDL_INIT_SENSOR}}) {
        if (SDL_InitSubSystem(optional) == 0) {
            subsystems_ |= optional;
        } else {
            Log::Warning("Input: {} are unavailable ({}).",
                         optional == SDL_INIT_SENSOR ? "sensors" : "game controllers", SDL_GetError());
        }
    }
    handed_.reserve(256);
    // Resized, not just reserved: SDL_PeepEvents writes straight into these 128 elements.
    batch_.resize(128);
    devices_.reserve(ControllerSlots::kMaxSlots);
    if (subsystems_ & SDL_INIT_SENSOR) {
        // Takes the first accelerometer that opens; if SDL_SensorOpen returns null, the loop goes
        // on to the next sensor.
        for (int i = 0; i < SDL_NumSensors() && !accelerometer_; ++i) {
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) accelerometer_ = SDL_SensorOpen(i);
        }
    }
}

SdlInputSource::~SdlInputSource() {
    if (subsystems_ == 0) return;
    // Handles are closed before their subsystems shut down. A game controller owns its joystick
    // handle, so only one of the two is closed per device.
    for (const Device& device : devices_) {
        if (device.controller) {
            SDL_GameControllerClose(device.controller);
        } else {
            SDL_JoystickClose(device.joystick);
        }
    }
    if (accelerometer_) SDL_SensorClose(accelerometer_);
    SDL_QuitSubSystem(subsystems_);
}

// An event already taken off SDL's queue would not be found by Poll, so it is copied here; types
// that are not input are ignored.
void SdlInputSource::HandleEvent(const SDL_Event& event) {
    if (IsInputEvent(event.type)) handed_.push_back(event);
}

void SdlInputSource::Poll(InputEvents& events) {
    if (subsystems_ == 0) return;
    for (const SDL_Event& event : handed_) Translate(event, events);
    handed_.clear();
    // SDL_PeepEvents does not gather new input by itself, so the queue is filled first.
    SDL_PumpEvents();
    for (const auto& [first, last] : kInputRanges) {
        int count = 0;
        // Repeats until a batch comes back empty or fails: 300 waiting events of one range arrive
        // as 128, 128 and 44. Events outside the ranges stay in the queue. Order holds within a
        // range but not between ranges.
        while ((count = SDL_PeepEvents(batch_.data(), static_cast<int>(batch_.size()), SDL_GETEVENT, first,
                                       last)) > 0) {
            for (int i = 0; i < count; ++i) Translate(batch_[static_cast<size_t>(i)], events);
        }
    }
}

// The pointer leads into devices_, so it is good only until a device is opened or closed.
const SdlInputSource::Device* SdlInputSource::FindDevice(SDL_JoystickID id) const {
    for (const Device& device : devices_) {
        if (device.id == id) return &device;
    }
    return nullptr;
}

// deviceIndex is SDL's position in the current device list, which can shift as devices come and
// go; the lasting instance id is read after opening. A device that fails to open is skipped
// without an event.
void SdlInputSource::OpenDevice(int deviceIndex, InputEvents& events) {
    Device device{};
    const char* name = nullptr;
    if (SDL_IsGameController(deviceIndex)) {
        device.controller = SDL_GameControllerOpen(deviceIndex);
        if (!device.controller) return;
        device.joystick = SDL_GameControllerGetJoystick(device.controller);
        name = SDL_GameControllerName(device.controller);
    } else {
        device.joystick = SDL_JoystickOpen(deviceIndex);
        if (!device.joystick) return;
        name = SDL_JoystickName(device.joystick);
    }
    device.id = SDL_JoystickInstanceID(device.joystick);
    if (FindDevice(device.id)) return;  // already open
    devices_.push_back(device);
    // SDL may have no name for a device, and a string_view must not be built from null.
    events.ControllerAdded(device.id, name ? name : "");
}

// An id that is not open is ignored. The entry is gone before the input system is told, so a
// Rumble from its handler finds no device.
void SdlInputSource::CloseDevice(SDL_JoystickID id, InputEvents& events) {
    const auto it =
        std::find_if(devices_.begin(), devices_.end(), [id](const Device& d) { return d.id == id; });
    if (it == devices_.end()) return;
    if (it->controller) {
        SDL_GameControllerClose(it->controller);
    } else {
        SDL_JoystickClose(it->joystick);
    }
    devices_.erase(it);
    events.ControllerRemoved(id);
}

// Window coordinates may differ from screen pixels on high-density displays, so both axes are
// scaled, and y is flipped. In an 800x600 window on a 1600x1200 screen, (100, 50) becomes (200,
// 1100). An unknown window falls back to the screen's own size, and the lower limit of 1 prevents
// a division by 0.
Vector2 SdlInputSource::WindowToScreen(uint32_t windowId, float x, float y) const {
    int width = Screen::width();
    int height = Screen::height();
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(window, &width, &height);
    const float scaleX = static_cast<float>(Screen::width()) / static_cast<float>(std::max(width, 1));
    const float scaleY = static_cast<float>(Screen::height()) / static_cast<float>(std::max(height, 1));
    return {x * scaleX, (static_cast<float>(height) - y) * scaleY};
}

bool SdlInputSource::Rumble(int device, float lowFrequency, float highFrequency, float seconds) {
    const Device* found = FindDevice(device);
    if (!found) return false;
    auto strength = [](float value) {
        // Maps 0..1 to SDL's 16-bit strength, cutting off the fraction: 0.5 becomes 32767.
        return static_cast<uint16_t>(std::clamp(value, 0.0f, 1.0f) * 65535.0f);
    };
    // The time is held between 0 and one minute, so 1.5 s becomes 1500 and a negative time 0.
    const auto milliseconds = static_cast<uint32_t>(std::clamp(seconds, 0.0f, 60.0f) * 1000.0f);
    const int result = found->controller ? SDL_GameControllerRumble(found->controller, strength(lowFrequency),
                                                                    strength(highFrequency), milliseconds)
                                         : SDL_JoystickRumble(found->joystick, strength(lowFrequency),
                                                              strength(highFrequency), milliseconds);
    return result == 0;
}

void SdlInputSource::Translate(const SDL_Event& event, InputEvents& events) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Comes before the repeat check so that a held backspace keeps deleting, while
            // KeyChanged is sent only for the real press.
            if (event.type == SDL_KEYDOWN) TranslateEditingKey(event.key.keysym.sym, events);
            if (event.key.repeat) break;
            if (const int code = KeyCodeFor(event.key.keysym.sym); code != KeyCode::None) {
                events.KeyChanged(code, event.type == SDL_KEYDOWN);
            }
            break;
        case SDL_TEXTINPUT:
            events.TextTyped(event.text.text);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;  // SDL's copy of a finger
            events.MouseMoved(WindowToScreen(event.motion.windowID, static_cast<float>(event.motion.x),
                                             static_cast<float>(event.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            // SDL numbers left, middle, right, back, forward; the engine left, right, middle, ...
            static constexpr int kButtons[] = {-1, 0, 2, 1, 3, 4};
            // SDL counts from 1, so slot 0 holds -1 and is dropped below. SDL's 3, right, becomes
            // 1; from 6 on the number is just lowered by one, so 6 becomes 5.
            const int button =
                event.button.button < 6 ? kButtons[event.button.button] : event.button.button - 1;
            // Moves the mouse first so that the click lands at its own position.
            events.MouseMoved(WindowToScreen(event.button.windowID, static_cast<float>(event.button.x),
                                             static_cast<float>(event.button.y)));
            if (button >= 0) events.MouseButtonChanged(button, event.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
            // With a flipped wheel SDL reports both axes negated; this turns them back.
            const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            events.MouseScrolled({event.wheel.preciseX * flip, event.wheel.preciseY * flip});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION: {
            // Finger positions are fractions from the top left, so no window size is needed: y
            // 0.25 on a screen 1000 high becomes 750.
            const Vector2 at{event.tfinger.x * static_cast<float>(Screen::width()),
                             (1 - event.tfinger.y) * static_cast<float>(Screen::height())};
            if (event.type == SDL_FINGERDOWN) {
                events.PointerDown(PointerOf(event.tfinger), at);
            } else {
                events.PointerMoved(PointerOf(event.tfinger), at);
            }
            break;
        }
        case SDL_FINGERUP:
            events.PointerUp(PointerOf(event.tfinger), false);
            break;
        // For an added device `which` is a device index, for a removed one the instance id.
        case SDL_JOYDEVICEADDED:
            OpenDevice(event.jdevice.which, events);
            break;
        case SDL_JOYDEVICEREMOVED:
            CloseDevice(event.jdevice.which, events);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // SDL's standard button order is the engine's controller button numbering.
            events.ControllerButtonChanged(event.cbutton.which, event.cbutton.button,
                                           event.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            // So is its axis order: sticks, then triggers.
            events.ControllerAxisChanged(event.caxis.which, event.caxis.axis, StickValue(event.caxis.value));
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            // SDL also sends raw joystick events for a device opened as a game controller. Those
            // are skipped, or each press would arrive twice.
            if (const Device* device = FindDevice(event.jbutton.which); device && !device->controller) {
                events.ControllerButtonChanged(device->id, event.jbutton.button,
                                               event.type == SDL_JOYBUTTONDOWN);
            }
            break;
        case SDL_JOYAXISMOTION:
            if (const Device* device = FindDevice(event.jaxis.which);
                device && !device->controller && event.jaxis.axis < ControllerSlots::kPadX) {
                events.ControllerAxisChanged(device->id, event.jaxis.axis, StickValue(event.jaxis.value));
            }
            break;
        case SDL_JOYHATMOTION:
            if (const Device* device = FindDevice(event.jhat.which);
                device && !device->controller && event.jhat.hat == 0) {
                // The hat value is a set of bits and all four directions are sent each time, so a
                // direction that was let go is released: up-right sends up and right as down, the
                // other two as up.
                const uint8_t hat = event.jhat.value;
                events.ControllerButtonChanged(device->id, ControllerSlots::kPadUp, hat & SDL_HAT_UP);
                events.ControllerButtonChanged(device->id, ControllerSlots::kPadDown, hat & SDL_HAT_DOWN);
                events.ControllerButtonChanged(device->id, ControllerSlots::kPadLeft, hat & SDL_HAT_LEFT);
                events.ControllerButtonChanged(device->id, ControllerSlots::kPadRight, hat & SDL_HAT_RIGHT);
            }
            break;
        case SDL_SENSORUPDATE:
            if (accelerometer_ && event.sensor.which == SDL_SensorGetInstanceID(accelerometer_)) {
                // SDL reports the push against gravity in m/s²; the engine reads gravity itself, in g.
                const float* data = event.sensor.data;
                // Lying flat and face up, a device reads about +9.8 on z, which becomes -1.
                events.AccelerationChanged(Vector3{data[0], data[1], data[2]} / -SDL_STANDARD_GRAVITY);
            }
            break;
        default:
            break;
    }
}

int SdlInputSource::KeyCodeFor(SDL_Keycode key) {
    // Keys below 256 are characters and pass through with their own value. Capitals are folded to
    // lower case, so 'A' (65) gives 97.
    if (key > 0 && key < 256) {
        if (key >= 'A' && key <= 'Z') return key - 'A' + 'a';
        return key;
    }
    switch (key) {
        case SDLK_SELECT:
            return KeyCode::DpadCenter;
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_PAUSE:
            return KeyCode::Pause;
        case SDLK_KP_0:
            return KeyCode::Keypad0;
        // Spelled out one by one because SDL places keypad 0 after 9, so an offset from SDLK_KP_0
        // would not work. Keypad0 + n relies on the engine's keypad digits being consecutive.
        case SDLK_KP_1:
            return KeyCode::Keypad0 + 1;
        case SDLK_KP_2:
            return KeyCode::Keypad0 + 2;
        case SDLK_KP_3:
            return KeyCode::Keypad0 + 3;
        case SDLK_KP_4:
            return KeyCode::Keypad0 + 4;
        case SDLK_KP_5:
            return KeyCode::Keypad0 + 5;
        case SDLK_KP_6:
            return KeyCode::Keypad0 + 6;
        case SDLK_KP_7:
            return KeyCode::Keypad0 + 7;
        case SDLK_KP_8:
            return KeyCode::Keypad0 + 8;
        case SDLK_KP_9:
            return KeyCode::Keypad0 + 9;
        case SDLK_KP_PERIOD:
            return KeyCode::KeypadPeriod;
        case SDLK_KP_DIVIDE:
            return KeyCode::KeypadDivide;
        case SDLK_KP_MULTIPLY:
            return KeyCode::KeypadMultiply;
        case SDLK_KP_MINUS:
            return KeyCode::KeypadMinus;
        case SDLK_KP_PLUS:
            return KeyCode::KeypadPlus;
        case SDLK_KP_ENTER:
            return KeyCode::KeypadEnter;
        case SDLK_KP_EQUALS:
            return KeyCode::KeypadEquals;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_INSERT:
            return KeyCode::Insert;
        case SDLK_HOME:
            return KeyCode::Home;
        case SDLK_END:
            return KeyCode::End;
        case SDLK_PAGEUP:
            return KeyCode::PageUp;
        case SDLK_PAGEDOWN:
            return KeyCode::PageDown;
        case SDLK_NUMLOCKCLEAR:
            return KeyCode::Numlock;
        case SDLK_CAPSLOCK:
            return KeyCode::CapsLock;
        case SDLK_SCROLLLOCK:
            return KeyCode::ScrollLock;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_LGUI:
            return KeyCode::LeftSuper;
        case SDLK_RGUI:
            return KeyCode::RightSuper;
        case SDLK_PRINTSCREEN:
            return KeyCode::Print;
        case SDLK_MENU:
        case SDLK_APPLICATION:
            return KeyCode::Menu;
        default:
            break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) return KeyCode::F1 + (key - SDLK_F1);
    // SDL numbers F13 and up in a separate block, so they need their own offset: F14 gives F1 + 12
    // + 1.
    if (key >= SDLK_F13 && key <= SDLK_F15) return KeyCode::F1 + 12 + (key - SDLK_F13);
    return KeyCode::None;
}

}  // namespace engine
