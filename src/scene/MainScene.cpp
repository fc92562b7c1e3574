#include "scene/MainScene.h"

#include "platform/engine/Scene.h"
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
}

}  // namespace

void RegisterMainScene() {
    engine::SceneManager::Register(MainSceneName, BuildMainScene);
}

void LoadMainScene() {
    engine::SceneManager::LoadScene(MainSceneName);
}

}  // namespace scene
