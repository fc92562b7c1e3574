#include "scene/MainScene.h"

#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "scene/SceneBuild.h"
#include "scene/SceneContent.h"

namespace scene {

namespace {

void BuildMainScene(engine::Scene& /*scene*/) {
    const SceneContent content = SceneContent::Load(SceneContent::Directory());
    SceneBuild build(content);
    BuildManagers(build);
    BuildInterface(build);
    BuildMaps(build);
    BuildBikeParts(build);
}

}  // namespace

void RegisterMainScene() {
    // The key of the stored records (14 characters below code 256). Kept as a setting so that a
    // build can change it without touching game logic; it is never logged.
    engine::Settings::SetDefault("save.encryption_key", "Kq7#mZ2!pX9&vR");
    engine::SceneManager::Register(MainSceneName, BuildMainScene);
}

void LoadMainScene() {
    engine::SceneManager::LoadScene(MainSceneName);
}

}  // namespace scene
