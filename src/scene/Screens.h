// The builders of the main scene's interface: every screen of the game, the menus' top bar and the
// overlays above the screens. Each builds its widgets under the screen area (or the overlays), wires
// the fields of the managers that drive them, and registers its screen with the screen manager.
#pragma once

namespace engine {
class Transform;
}  // namespace engine

namespace scene {

struct SceneBuild;
struct ScreenParts;

// ---- banner adverts (the strips first: screens keep clear of them)
void BuildBannerStrips(SceneBuild& build);
// Shows the strip of the screen's banner rule with the screen and keeps the screen clear of it.
void KeepClearOfBannerStrip(SceneBuild& build, ScreenParts& screen);
// The advert area of `width` x `height` centred (x, y) from the screen's centre;
// it holds the largest standard banner that fits, in banner slot 1.
void BuildSquareBannerArea(SceneBuild& build, engine::Transform& screen, int x, int y, int width, int height);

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
