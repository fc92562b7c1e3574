// Where the banner adverts go: a strip at the top of the screen for the menus and one at the bottom for
// the screens that show the banner there, each as tall as the smart banner and showing the game's own
// placeholder until an advert fills it; and the pause screen's advert area, which takes the largest
// standard banner that fits (banner slot 1).
#include "ads/DisplaySquareGoogleBannerSelfPos.h"
#include "ads/SmartBannerFenraSizeMatch.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/WidgetRoot.h"
#include "scene/SceneBuild.h"
#include "scene/Screens.h"

namespace scene {

namespace {

using AdPosition = AdMob_Manager::AdPosition;

// Above the screens, below the menu top bar.
constexpr int StripsDepth = 15;
constexpr engine::Color StripColor{0.03f, 0.035f, 0.05f, 1};

// The placeholder: the game's own name and line in a pill the size of a phone banner.
engine::GameObject* OfflineAd(engine::Transform& strip) {
    engine::Sprite* pill =
        ui::MakeSprite("Offline Ad", &strip, "Panel_Rounded", ui::colors::Slate, 640, 48, 2);
    pill->SetPivot(engine::Widget::Pivot::Center);
    // Centred in the strip, at most 48 units tall and 8 units clear of its long sides.
    pill->SetAnchor(&strip, 0.5f, -320, 0.5f, -24, 0.5f, 320, 0.5f, 24);
    engine::Sprite* icon =
        ui::MakeSprite("Icon", &pill->transform(), "Motorbike", ui::colors::Gold, 36, 36, 3);
    ui::At(icon->gameObject(), -280, 0);
    engine::Label* line =
        ui::MakeLabel("Line", &pill->transform(), "[b][FFC42E]DRIVORA[-][/b]   RIDE FREE ACROSS THE CITY",
                      ui::fonts::Small, ui::colors::Text, 540, 36, 3);
    ui::At(line->gameObject(), 20, 0);
    return &pill->gameObject();
}

// A strip along the top or bottom edge of `area`; its component sets its inner edge when shown.
engine::Widget* BannerStrip(const char* name, engine::Transform& area, AdPosition position) {
    engine::Sprite* strip = ui::MakeSprite(name, &area, "WhiteSquare", StripColor, 2, 2, 0);
    strip->touchable = true;  // a touch on the strip's placeholder never reaches the screen beneath
    if (position == AdPosition::Top)
        strip->SetAnchor(&area, 0, 0, 1, 0, 1, 0, 1, 0);
    else
        strip->SetAnchor(&area, 0, 0, 0, 0, 1, 0, 0, 0);
    auto* match = strip->gameObject().AddComponent<SmartBannerFenraSizeMatch>();
    match->adPosition = position;
    match->selfWidget = strip;
    match->offlineAd = OfflineAd(strip->transform());
    strip->gameObject().SetActive(false);
    return strip;
}

}  // namespace

void BuildBannerStrips(SceneBuild& build) {
    engine::Transform& root = build.uiRoot->transform();
    engine::Panel* panel = ui::MakePanel("Banner Strips", &root, StripsDepth, &root);
    build.topBannerStrip = BannerStrip("Top Banner Strip", panel->transform(), AdPosition::Top);
    build.bottomBannerStrip = BannerStrip("Bottom Banner Strip", panel->transform(), AdPosition::Bottom);
}

void KeepClearOfBannerStrip(SceneBuild& build, ScreenParts& screen) {
    const auto rule = screen.data.adMobSmartBannerType;
    if (rule == ScreenManager::SmartAdPositions::Top && build.topBannerStrip) {
        screen.panel->topAnchor.Set(&build.topBannerStrip->transform(), 0, 0);
        screen.data.linkedObjects.push_back(&build.topBannerStrip->gameObject());
    } else if (rule == ScreenManager::SmartAdPositions::Bottom && build.bottomBannerStrip) {
        screen.panel->bottomAnchor.Set(&build.bottomBannerStrip->transform(), 1, 0);
        screen.data.linkedObjects.push_back(&build.bottomBannerStrip->gameObject());
    }
}

void BuildSquareBannerArea(SceneBuild& build, engine::Transform& screen, int x, int y, int width,
                           int height) {
    // Measured against the whole screen, as the advert is placed on it.
    engine::Transform& root = build.uiRoot->transform();
    engine::Panel* frame = ui::MakePanel("Advert Frame", &screen, 1, &root);
    engine::Sprite* area = ui::MakeSprite("Advert Area", &frame->transform(), "Panel_Rounded",
                                          ui::colors::Card, width, height, 0);
    ui::Pin(*area, frame->transform(), 0.5f, 0.5f, x, y, width, height);
    engine::Label* caption = ui::MakeLabel("Caption", &area->transform(), "ADVERTISEMENT", ui::fonts::Small,
                                           ui::colors::TextDim, 300, 28, 1);
    caption->SetAnchor(&area->transform(), 0, 0, 1, 6, 1, 0, 1, 34);
    auto* banner = area->gameObject().AddComponent<DisplaySquareGoogleBannerSelfPos>();
    banner->selfWidget = area;
    banner->targetScreenPanel = frame;
    banner->adAlignment = engine::Widget::Pivot::Center;
}

}  // namespace scene
