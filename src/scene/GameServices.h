// The platform services the game runs on, made once by the host right after the runtime: physics,
// navigation, sound, input and the network — sound and input on real devices in a window, on null and
// scripted ones headless (tests script the same ones). Destroyed before the runtime.
#pragma once

#include <memory>

namespace engine {
class AnimationSystem;
class AudioSystem;
class HttpClient;
class InputSystem;
class NavigationWorld;
class PhysicsWorld;
class ScriptedInputSource;
class WindowHost;
}  // namespace engine

namespace scene {

class GameServices {
public:
    // SDL audio and input; the window's events are handed to input and to the text-entry keyboard.
    static GameServices ForWindow(engine::WindowHost& window);
    // A null audio device that still advances playback, and a scripted input source.
    static GameServices Headless();

    GameServices(GameServices&&) noexcept;
    GameServices& operator=(GameServices&&) noexcept;
    ~GameServices();

    engine::PhysicsWorld& physics() { return *physics_; }
    engine::NavigationWorld& navigation() { return *navigation_; }
    engine::AudioSystem& audio() { return *audio_; }
    engine::InputSystem& input() { return *input_; }
    engine::HttpClient& network() { return *network_; }
    // Headless only (nullptr in a window): what tests press, touch and tilt.
    engine::ScriptedInputSource* script() { return script_; }

private:
    GameServices();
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
