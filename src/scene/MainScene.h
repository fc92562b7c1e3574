// The main scene: every manager object, the screens, the maps and the templates, built from content/.
#pragma once

namespace scene {

inline constexpr const char* MainSceneName = "Main";

// Registers the main scene's builder with the scene manager.
void RegisterMainScene();
// Loads (or reloads) the main scene. False, with the reasons logged, when it cannot be built as the
// content describes (no content folder, a city that cannot be read): the game must not run then.
bool LoadMainScene();

}  // namespace scene
