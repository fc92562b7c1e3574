#include "scene/GameServices.h"

#include <SDL.h>

#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/input/InputAxes.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInputSource.h"
#include "platform/input/SdlInputSource.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/net/HttpClient.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/WindowHost.h"
#include "platform/widgets/TextEntryKeyboard.h"

namespace scene {
namespace {

const std::string contentDir = DRIVORA_CONTENT_DIR;

// Typing goes to the text-entry keyboard while one is open, the way a phone's keyboard takes it.
void ForwardTyping(const SDL_Event& event) {
    auto keyboard = engine::TextEntryKeyboard::active();
    if (!keyboard) return;
    if (event.type == SDL_TEXTINPUT) {
        keyboard->Type(event.text.text);
    } else if (event.type == SDL_KEYDOWN) {
        switch (event.key.keysym.sym) {
            case SDLK_BACKSPACE:
                keyboard->Backspace();
                break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
                keyboard->Submit();
                break;
            case SDLK_ESCAPE:
                keyboard->Cancel();
                break;
            default:
                break;
        }
    }
}

}  // namespace

GameServices::GameServices()
    : physics_(std::make_unique<engine::PhysicsWorld>()),
      animation_(std::make_unique<engine::AnimationSystem>()),
      navigation_(std::make_unique<engine::NavigationWorld>()),
      network_(std::make_unique<engine::HttpClient>()) {}

GameServices::GameServices(GameServices&&) noexcept = default;
GameServices& GameServices::operator=(GameServices&&) noexcept = default;
GameServices::~GameServices() = default;

GameServices GameServices::ForWindow(engine::WindowHost& window) {
    GameServices services;
    services.audio_ = std::make_unique<engine::AudioSystem>(std::make_unique<engine::SdlAudioDevice>());
    auto source = std::make_unique<engine::SdlInputSource>();
    engine::SdlInputSource* sdlInput = source.get();
    services.input_ = std::make_unique<engine::InputSystem>(
        std::move(source), engine::InputAxes::LoadFile(contentDir + "/axes.json"));
    window.AddEventListener([sdlInput](const SDL_Event& event) {
        sdlInput->HandleEvent(event);
        ForwardTyping(event);
    });
    services.LoadContent();
    return services;
}

GameServices GameServices::Headless() {
    GameServices services;
    services.audio_ = std::make_unique<engine::AudioSystem>(std::make_unique<engine::NullAudioDevice>());
    auto source = std::make_unique<engine::ScriptedInputSource>();
    services.script_ = source.get();
    services.input_ = std::make_unique<engine::InputSystem>(
        std::move(source), engine::InputAxes::LoadFile(contentDir + "/axes.json"));
    services.LoadContent();
    return services;
}

void GameServices::LoadContent() {
    audio_->sounds().LoadCatalogue(contentDir + "/sounds.json");
}

}  // namespace scene
