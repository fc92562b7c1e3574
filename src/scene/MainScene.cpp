/*
 * Registers a builder under the main scene's name and loads the scene through the engine, turning
 * whatever went wrong into log lines and a false result. The builder returns nothing, so it leaves
 * its reasons in a shared static list, which the loader reads once the engine's call returns.
 * Registration has to come before the first load.
 */
#include "scene/MainScene.h"

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/SaveDataManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Settings.h"
#include "scene/SceneBuild.h"
#include "scene/SceneContent.h"

namespace scene {

namespace {

// Why the last build of the main scene failed; empty when it succeeded.
std::vector<std::string>& LastFailures() {
    static std::vector<std::string> failures;
    return failures;
}

void BuildMainScene(engine::Scene& /*scene*/) {
    std::vector<std::string>& failures = LastFailures();
    failures.clear();
    const std::string directory = SceneContent::Directory();
    std::error_code error;
    // With the error_code overload a path that cannot be examined gives false instead of throwing,
    // so it counts as missing.
    if (!std::filesystem::is_directory(directory, error)) {
        failures.push_back(
            fmt::format("the content folder '{}' is missing (the content_dir setting)", directory));
        return;
    }
    try {
        const SceneContent content = SceneContent::Load(directory);
        SceneBuild build(content);
        BuildManagers(build);
        BuildInterface(build);
        BuildMaps(build);
        BuildTraffic(build);
        BuildBikeParts(build);
        WireCamera(build);
        failures = std::move(build.failures);
    } catch (const std::exception& thrown) {
        failures.push_back(fmt::format("building it threw: {}", thrown.what()));
    }
}

}  // namespace

void RegisterMainScene() {
    SaveDataManager::RegisterSettingDefaults();
    engine::SceneManager::Register(MainSceneName, BuildMainScene);
}

bool LoadMainScene() {
    // Cleared here too, so a load that fails before reaching the builder does not log the previous
    // attempt's reasons.
    LastFailures().clear();
    const bool loaded = engine::SceneManager::LoadScene(MainSceneName);
    for (const std::string& failure : LastFailures()) {
        engine::Log::Error("The main scene cannot be built: {}.", failure);
    }
    return loaded && LastFailures().empty();
}

}  // namespace scene
