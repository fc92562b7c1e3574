/*
 * Assembles the services in one of two variants that differ only in their audio device and input
 * sources. Both start from the private constructor, add audio, then go through the same input and
 * content steps; audio has to exist before the content step, which loads the sound catalogue into
 * it. Typed text reaches the open keyboard through a listener set on the input system.
 */
#include "scene/GameServices.h"

#include <SDL.h>

#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/input/InputAxes.h"
#include "platform/input/InputSystem.h"
#include "platform/input/MergedInputSource.h"
#include "platform/input/ScriptedInputSource.h"
#include "platform/input/SdlInputSource.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/net/HttpClient.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/WindowHost.h"
#include "platform/widgets/TextEntryKeyboard.h"
#include "scene/SceneContent.h"

namespace scene {
namespace {

// Typing goes to the text-entry keyboard while one is open, the way a phone's keyboard takes it.
void ForwardTyping(std::string_view text) {
    auto keyboard = engine::TextEntryKeyboard::active();
    if (!keyboard) return;
    size_t start = 0;
    auto typeRun = [&](size_t end) {
        if (end > start) keyboard->Type(text.substr(start, end - start));
    };
    // Text between control characters goes out as one run, so "ab\bc" becomes Type("ab"),
    // Backspace, Type("c"); empty runs are skipped.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\b' && c != '\n' && c != '\x1b') continue;
        typeRun(i);
        start = i + 1;
        if (c == '\b') {
            keyboard->Backspace();
        } else if (c == '\n') {
            keyboard->Submit();
        } else {
            keyboard->Cancel();
        }
        // Submitting or cancelling can close the keyboard; the rest of the text is then dropped.
        if (!engine::TextEntryKeyboard::active()) return;
    }
    typeRun(text.size());
}

}  // namespace

// Audio, input and the script pointer are still null here, so the accessors for them work only
// after a factory has finished.
GameServices::GameServices()
    : physics_(std::make_unique<engine::PhysicsWorld>()),
      animation_(std::make_unique<engine::AnimationSystem>()),
      navigation_(std::make_unique<engine::NavigationWorld>()),
      network_(std::make_unique<engine::HttpClient>()) {}

// Defined here because destroying the unique_ptr members needs the complete service types, which
// the header only forward-declares.
GameServices::GameServices(GameServices&&) noexcept = default;
GameServices& GameServices::operator=(GameServices&&) noexcept = default;
GameServices::~GameServices() = default;

GameServices GameServices::ForWindow(engine::WindowHost& window, const InputWrapper& wrap) {
    GameServices services;
    services.audio_ = std::make_unique<engine::AudioSystem>(std::make_unique<engine::SdlAudioDevice>());
    auto devices = std::make_unique<engine::SdlInputSource>();
    engine::SdlInputSource* sdlInput = devices.get();
    // The raw pointer stays good when ownership moves on below, but events may only arrive while
    // that source lives.
    window.AddEventListener([sdlInput](const SDL_Event& event) { sdlInput->HandleEvent(event); });
    auto script = std::make_unique<engine::ScriptedInputSource>();
    services.script_ = script.get();
    services.CreateInput(std::make_unique<engine::MergedInputSource>(std::move(devices), std::move(script)),
                         wrap);
    services.LoadContent();
    return services;
}

GameServices GameServices::Headless(const InputWrapper& wrap) {
    GameServices services;
    services.audio_ = std::make_unique<engine::AudioSystem>(std::make_unique<engine::NullAudioDevice>());
    auto script = std::make_unique<engine::ScriptedInputSource>();
    services.script_ = script.get();
    services.CreateInput(std::move(script), wrap);
    services.LoadContent();
    return services;
}

void GameServices::CreateInput(std::unique_ptr<engine::InputSource> source, const InputWrapper& wrap) {
    // An empty wrapper is skipped, since calling an empty std::function throws. In a window the
    // wrapper receives the merged source, so it sees scripted and real input alike.
    if (wrap) source = wrap(std::move(source));
    input_ = std::make_unique<engine::InputSystem>(
        std::move(source), engine::InputAxes::LoadFile(SceneContent::Directory() + "/axes.json"));
    input_->SetTypingListener(ForwardTyping);
}

void GameServices::LoadContent() {
    audio_->sounds().LoadCatalogue(SceneContent::Directory() + "/sounds.json");
}

}  // namespace scene
