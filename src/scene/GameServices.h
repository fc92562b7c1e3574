// The platform services the game runs on, made once by the host right after the runtime: physics,
// navigation, sound, input and the network — sound and input on real devices in a window, on null ones
// headless. Both have a scripted input source (tests and input scripts drive it); in a window its input
// merges with the real devices'. Destroyed before the runtime.
#pragma once

#include <functional>
#include <memory>

namespace engine {
class AnimationSystem;
class AudioSystem;
class HttpClient;
class InputSource;
class InputSystem;
class NavigationWorld;
class PhysicsWorld;
class ScriptedInputSource;
class WindowHost;
}  // namespace engine

namespace scene {

class GameServices {
public:
    // Stands between the input sources and the input system (a recording, for one); may be empty.
    using InputWrapper =
        std::function<std::unique_ptr<engine::InputSource>(std::unique_ptr<engine::InputSource>)>;

    // SDL audio and input merged with the script's; the window's events are handed to input, and
    // typing to the text-entry keyboard.
    static GameServices ForWindow(engine::WindowHost& window, const InputWrapper& wrap = {});
    // A null audio device that still advances playback, and the scripted input source alone.
    static GameServices Headless(const InputWrapper& wrap = {});

    GameServices(GameServices&&) noexcept;
    GameServices& operator=(GameServices&&) noexcept;
    ~GameServices();

    engine::PhysicsWorld& physics() { return *physics_; }
    engine::NavigationWorld& navigation() { return *navigation_; }
    engine::AudioSystem& audio() { return *audio_; }
    engine::InputSystem& input() { return *input_; }
    engine::HttpClient& network() { return *network_; }
    // What tests and scripts press, touch and tilt.
    engine::ScriptedInputSource& script() { return *script_; }

private:
    GameServices();
    void CreateInput(std::unique_ptr<engine::InputSource> source, const InputWrapper& wrap);
    void LoadContent();

    std::unique_ptr<engine::PhysicsWorld> physics_;
    // After physics: animators and their IK read this frame's interpolated poses.
    std::unique_ptr<engine::AnimationSystem> animation_;
    std::unique_ptr<engine::NavigationWorld> navigation_;
    std::unique_ptr<engine::AudioSystem> audio_;
    std::unique_ptr<engine::InputSystem> input_;
    engine::ScriptedInputSource* script_ = nullptr;
    // Destroyed first: open requests are cancelled and the worker stops before anything else goes.
    std::unique_ptr<engine::HttpClient> network_;
};

}  // namespace scene
