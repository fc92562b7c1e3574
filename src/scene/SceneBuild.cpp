/*
 * Gives every screen the same start and finish. BeginScreen makes the panel and fills in the
 * record, the caller then adds widgets and highlight entries, and EndScreen hides the panel and
 * moves the record into the screen manager. The highlight list is created by the first Highlight
 * call, so HighlightAdvert must come after at least one of those.
 */
#include "scene/SceneBuild.h"

#include <utility>

#include "platform/widgets/Panel.h"
#include "platform/widgets/TextureWidget.h"
#include "promo/IAS_Handler.h"
#include "scene/Screens.h"
#include "ui/ScreenOptionHighlightHandler.h"

namespace scene {

engine::Transform& ScreenParts::root() const {
    return panel->transform();
}

void ScreenParts::Highlight(const ui::Button& button, bool starting) {
    if (!highlight) {
        highlight = panel->gameObject().AddComponent<ScreenOptionHighlightHandler>();
        highlight->ScreenType = data.type;
    }
    // The size before the push is the index the new button will get: 2 for the third one. If
    // several are marked as starting, the last wins.
    if (starting) highlight->StartingSelection = static_cast<int>(highlight->Buttons.size());
    highlight->Buttons.push_back(ui::Entry(button));
}

void ScreenParts::HighlightAdvert(IAS_Handler& view) {
    ScreenButtons entry;
    // The view finds its widget only when it wakes, so the entry takes it from the object.
    entry.IASTexture = view.GetComponent<engine::TextureWidget>();
    entry.IASHandler = &view;
    highlight->Buttons.push_back(entry);
}

ScreenParts BeginScreen(SceneBuild& build, const ScreenRules& rules) {
    ScreenParts screen;
    engine::Transform* area = &build.screenArea->transform();
    std::string name = std::string("Screen ") + rules.analyticsScreenName;
    screen.panel = ui::MakePanel(std::move(name), area, rules.depth, area);

    screen.data.type = rules.type;
    screen.data.analyticsScreenName = rules.analyticsScreenName;
    screen.data.backButtonLeadsToScreen = rules.backButtonLeadsToScreen;
    screen.data.menuTopBarType = rules.menuTopBar;
    screen.data.adMobSmartBannerType = rules.banner;
    screen.data.screenObj = &screen.panel->gameObject();
    KeepClearOfBannerStrip(build, screen);
    return screen;
}

void EndScreen(SceneBuild& build, ScreenParts& screen) {
    screen.panel->gameObject().SetActive(false);
    // The record is moved out, so screen.data must not be relied on after this call.
    build.screens->screens.push_back(std::move(screen.data));
}

}  // namespace scene
