// The builders of the main scene's interface: every screen of the game, the menus' top bar and the
// overlays above the screens. Each builds its widgets under the screen area (or the overlays), wires
// the fields of the managers that drive them, and registers its screen with the screen manager.
#pragma once

namespace scene {

struct SceneBuild;

// ---- launch and set-up screens
void BuildLoadingScreen(SceneBuild& build);
void BuildControlSelectScreen(SceneBuild& build);
void BuildAdPersonalisationScreen(SceneBuild& build);
void BuildRatingScreen(SceneBuild& build);

// ---- the garage menus and the shared top bar
void BuildMenuTopBar(SceneBuild& build);
void BuildBikeSelectScreen(SceneBuild& build);
void BuildRiderSelectScreen(SceneBuild& build);
void BuildBikeCustomiseScreen(SceneBuild& build);
void BuildLevelSelectScreen(SceneBuild& build);

// ---- in game
void BuildIngameScreen(SceneBuild& build);
void BuildPauseScreen(SceneBuild& build);
void BuildBackscreen(SceneBuild& build);
void BuildOutOfFuelScreen(SceneBuild& build);

// ---- overlays
void BuildMessagePopup(SceneBuild& build);
void BuildClickLock(SceneBuild& build);
void BuildInterstitialWaitScreen(SceneBuild& build);

}  // namespace scene
