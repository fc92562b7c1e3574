#include "scene/MainScene.h"

#include "platform/engine/Scene.h"

namespace scene {

void RegisterMainScene() {
    engine::SceneManager::Register(MainSceneName, [](engine::Scene&) {
        // The game's managers and screens are added here as their modules land.
    });
}

void LoadMainScene() {
    engine::SceneManager::LoadScene(MainSceneName);
}

}  // namespace scene
