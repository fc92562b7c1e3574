// The interface of the main scene: the root scaled from the 1280 x 720 design, the screen area kept
// clear of a display cut-out, every screen, and the overlays above them.
#include "core/GameManager.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/WidgetEvents.h"
#include "platform/widgets/WidgetInput.h"
#include "platform/widgets/WidgetRoot.h"
#include "scene/SceneBuild.h"
#include "scene/Screens.h"

namespace scene {

void BuildInterface(SceneBuild& build) {
    engine::GameObject* rootObject = ui::Node("UI Root", nullptr);
    build.uiRoot = rootObject->AddComponent<engine::WidgetRoot>();
    rootObject->AddComponent<engine::WidgetEvents>();
    rootObject->AddComponent<engine::WidgetInput>();
    engine::Transform& root = rootObject->transform();
    build.overlays = &root;
    build.game->InterfaceRoot = build.uiRoot;

    build.screenArea = ui::MakePanel("Screen Area", &root, 0, &root);
    build.screens->notchAdjustmentPanel = build.screenArea;
    BuildBannerStrips(build);

    BuildLoadingScreen(build);
    BuildIngameScreen(build);
    BuildPauseScreen(build);
    BuildBackscreen(build);
    BuildOutOfFuelScreen(build);
    BuildRiderSelectScreen(build);
    BuildBikeSelectScreen(build);
    BuildBikeCustomiseScreen(build);
    BuildLevelSelectScreen(build);
    BuildControlSelectScreen(build);
    BuildAdPersonalisationScreen(build);
    BuildRatingScreen(build);
    BuildMenuTopBar(build);

    BuildMessagePopup(build);
    BuildClickLock(build);
    BuildInterstitialWaitScreen(build);
}

}  // namespace scene
