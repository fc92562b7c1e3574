// The main scene: every manager object, the screens, the maps and the templates, built from content/.
#pragma once

namespace scene {

inline constexpr const char* MainSceneName = "Main";

// Registers the main scene's builder with the scene manager.
void RegisterMainScene();
// Loads (or reloads) the main scene.
void LoadMainScene();

}  // namespace scene
