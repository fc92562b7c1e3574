// The garage menus: the shared top bar, bike select, rider select, the workshop and the level select.
// The 3D bike or rider stands in the middle of the screen, so the menus keep to its sides.
#include <cmath>
#include <string>

#include "core/GameManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Format.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Screen.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Sprite.h"
#include "scene/SceneBuild.h"
#include "scene/Screens.h"
#include "services/ScreenshotManager.h"
#include "ui/DebugActivator.h"
#include "ui/DisplayCameraTimeInfo.h"
#include "ui/DisplayMilesDriven.h"
#include "ui/MessagePopupManager.h"
#include "vehicle/CustomiseItemHandler.h"
#include "vehicle/VehicleManager.h"
#include "world/MapSelectionManager.h"
#include "world/MiscUIManager.h"

namespace scene {

namespace {

using ScreenType = ScreenManager::ScreenType;
using TopBar = ScreenManager::MenuTopBarMode;
using Banner = ScreenManager::SmartAdPositions;
using Category = VehicleManager::CustomisationCategory;
using Action = ButtonHandler::ButtonType;
using ui::Pin;

// Space between a screen edge and the controls beside it. Pinned positions are widget centres, so
// half the width is added: a 320-wide button at the right edge gets x = -24 - 160 = -184, and its
// right side ends 24 short of the edge.
constexpr int Margin = 24;
// Sets the height of the menu bar and, through TitleY, the place of the titles: -84 - 46 = -130,
// so a 60-high title spans 100 to 160 below the top of its screen, 16 clear of a bar of this
// height.
constexpr int TopBarHeight = 84;
// Below the top bar.
constexpr int TitleY = -TopBarHeight - 46;

// The four menus share these rules and differ just in type and analytics name, so a change here
// reaches them together. The values are positional and must keep the order ScreenRules expects.
ScreenRules MenuRules(ScreenType type, const char* analyticsName) {
    return {type, analyticsName, TopBar::ForceShow, Banner::Top, true, 0};
}

// Returns the label because some callers go on working with it: bike select hands it to the
// vehicle manager as the name label, and level select makes it touchable.
engine::Label* Title(engine::Transform& screen, const char* text) {
    engine::Label* title =
        ui::MakeLabel("Title", &screen, text, ui::fonts::Title, ui::colors::Gold, 760, 60, 2);
    Pin(*title, screen, 0.5f, 1, 0, TitleY, 760, 60);
    return title;
}

// A button pinned to a point of the screen.
ui::Button Pinned(const char* name, engine::Transform& screen, const ui::ButtonStyle& style,
                  const char* caption, const char* icon, float anchorX, float anchorY, int x, int y,
                  int width, int height, ui::Action onClick) {
    // onClick is this function's own copy, so moving it on is fine and a caller may pass the same
    // action to two buttons, as ChoiceFooter does.
    ui::Button button =
        ui::MakeButton(name, &screen, style, caption, icon, width, height, std::move(onClick));
    Pin(*button.background, screen, anchorX, anchorY, x, y, width, height);
    return button;
}

// The workshop photo's frame: gold edges and the game's name around the area the photo takes, on a
// 1280 by 720 reference screen from (20, 90); hidden except while the photo is taken.
constexpr int PhotoX = 20, PhotoY = 90, PhotoWidth = 1240, PhotoHeight = 540;

// The frame's centre is measured from the top left corner: x = 20 + 620 = 640 and y = -(90 + 270)
// = -360, the middle of the 1280 by 720 reference screen. The edges and labels are children, so
// they follow the frame and are hidden with it.
engine::Widget* ScreenshotFrame(engine::Transform& screen) {
    engine::Widget* frame = ui::MakeArea("ScreenshotOverlay", &screen, PhotoWidth, PhotoHeight);
    Pin(*frame, screen, 0, 1, PhotoX + PhotoWidth / 2, -(PhotoY + PhotoHeight / 2), PhotoWidth, PhotoHeight);
    constexpr int edge = 6;
    // Each bar is pinned to the middle of one side with no offset, so it straddles the border: 3
    // of its 6 units lie inside the frame and 3 outside.
    const struct {
        float x, y;
        int width, height;
    } edges[] = {{0.5f, 1, PhotoWidth, edge},
                 {0.5f, 0, PhotoWidth, edge},
                 {0, 0.5f, edge, PhotoHeight},
                 {1, 0.5f, edge, PhotoHeight}};
    for (const auto& side : edges) {
        engine::Sprite* bar = ui::MakeSprite("Edge", &frame->transform(), "WhiteSquare", ui::colors::Gold,
                                             side.width, side.height, 9);
        Pin(*bar, frame->transform(), side.x, side.y, 0, 0, side.width, side.height);
    }
    engine::Label* name = ui::MakeLabel("Name", &frame->transform(),
                                        engine::Format::ToUpperInvariant(engine::Application::productName()),
                                        ui::fonts::Title, ui::colors::Gold, 400, 60, 9);
    // 220 less half of 400 leaves 20 units to the left edge; the date below mirrors this on the
    // right, 150 less half of 260.
    Pin(*name, frame->transform(), 0, 0, 220, 44, 400, 60);
    // The date and time the photo was taken, in the opposite corner.
    engine::Label* stamp =
        ui::MakeLabel("Date", &frame->transform(), "", ui::fonts::Small, ui::colors::Gold, 260, 56, 9);
    stamp->SetAlignment(engine::Label::Alignment::Right);
    Pin(*stamp, frame->transform(), 1, 0, -150, 40, 260, 56);
    stamp->gameObject().AddComponent<DisplayCameraTimeInfo>()->SelfLabel = stamp;
    frame->gameObject().SetActive(false);
    return frame;
}

// A counter pill of the top bar; tapping it runs `action` (the counter's summary, or an offer).
engine::Label* TopBarCounter(const char* name, engine::Transform& bar, int slot, const char* icon,
                             Action action) {
    // Slots count from the right edge. The centre is -24 - 98 - slot * 210, so slot 0 sits at -122
    // and slot 3 at -752; a step of 210 with 196-wide pills leaves 14 between neighbours. A wider
    // pill needs a larger step.
    constexpr int width = 196, height = 52, step = 210;
    engine::Sprite* pill = ui::MakeSprite(name, &bar, "Panel_Rounded", ui::colors::Slate, width, height, 2);
    // The pill is a bare sprite, not a ui::Button, so it has to be made touchable and given its
    // button handler by hand.
    pill->touchable = true;
    pill->gameObject().AddComponent<ButtonHandler>()->ButtonActionType = action;
    Pin(*pill, bar, 1, 0.5f, -Margin - width / 2 - slot * step, 0, width, height);
    engine::Sprite* symbol = ui::MakeSprite("Icon", &pill->transform(), icon, ui::colors::Text, 36, 36, 3);
    // The icon's centre is at -98 + 28 = -70, so it ends at -52. The 132-wide label is centred on
    // 20 and starts at -46, which keeps long values off the icon.
    ui::At(symbol->gameObject(), -width / 2.0f + 28, 0);
    engine::Label* label = ui::MakeLabel("Value", &pill->transform(), "", ui::fonts::Body, ui::colors::Text,
                                         width - 64, height - 8, 3);
    ui::At(label->gameObject(), 20, 0);
    return label;
}

// The previous and next arrows beside the bike or rider on show.
void BrowseArrows(ScreenParts& screen, ui::Action previous, ui::Action next) {
    // The arrows stand 230 to either side of the centre and are 84 wide, so their inner sides are
    // at 188 and a gap of 376 stays open for the model between them.
    engine::Transform& root = screen.root();
    screen.Highlight(Pinned("Previous", root, ui::Secondary, "", "Arrow_Left", 0.5f, 0.5f, -230, -20, 84, 112,
                            std::move(previous)));
    screen.Highlight(Pinned("Next", root, ui::Secondary, "", "Arrow_Right", 0.5f, 0.5f, 230, -20, 84, 112,
                            std::move(next)));
}

// One stat of the bike-select card: "SPEED | 30%" over a bar.
void StatRow(engine::Transform& card, int row, const char* prefix, engine::Handle<engine::Label>& label,
             engine::Handle<engine::Widget>& bar) {
    // Rows 0 to 3 come out at 92, 26, -40 and -106, each with its bar 26 lower. The last bar is at
    // -132, still inside the 330-high card, whose lower edge is at -165; a fifth row would not
    // fit.
    const float y = 92 - row * 66.0f;
    engine::Label* text =
        ui::MakeLabel(prefix, &card, prefix, ui::fonts::Small, ui::colors::Text, 276, 28, 2);
    text->SetAlignment(engine::Label::Alignment::Left);
    ui::At(text->gameObject(), 0, y);
    ui::Bar track = ui::MakeBar(std::string(prefix) + " Bar", &card, 276, 14, ui::colors::Gold, 2);
    ui::At(track.track->gameObject(), 0, y - 26);
    // label and bar refer to fields of the vehicle manager's UI struct, so these two assignments
    // are what connect the manager to the row. It gets the fill, not the track, since the fill is
    // the part that shows the value.
    label = text;
    bar = track.fill;
}

// The bottom right of a garage browser: the price, and the choose button with the unlock button in
// its place (shown instead while the choice is locked); both do the same.
template <typename SelectUI>
void ChoiceFooter(ScreenParts& screen, SelectUI& ui, const char* name, const char* caption, const char* icon,
                  ui::Action choose) {
    // A template because the bike and rider UI structs are separate types. SelectUI needs only
    // priceLabel, continueButton and unlockButton, under these names. The action is copied into
    // both buttons rather than moved, since the second still needs it.
    engine::Transform& root = screen.root();
    engine::Label* price =
        ui::MakeLabel("Price", &root, "", ui::fonts::Heading, ui::colors::Text, 320, 44, 2);
    Pin(*price, root, 1, 0, -Margin - 160, 150, 320, 44);
    ui.priceLabel = price;
    ui::Button go = Pinned(name, root, ui::Primary, caption, icon, 1, 0, -Margin - 160, 70, 320, 84, choose);
    ui::Button unlock =
        Pinned("Unlock", root, ui::Primary, "UNLOCK", "Lock", 1, 0, -Margin - 160, 70, 320, 84, choose);
    // Both buttons occupy the same rectangle, so only one of them should be active at a time; the
    // choose button is the one showing at the start.
    unlock.object->SetActive(false);
    ui.continueButton = go.object;
    ui.unlockButton = unlock.object;
    screen.Highlight(go, true);
    screen.Highlight(unlock);
}

}  // namespace

// Builds a single bar for the menus to share, not one per screen. It hangs from the screen area
// and is handed to the screen manager, while the counter labels go to MiscUIManager. It starts
// hidden; the menus ask for it through the ForceShow mode in MenuRules.
void BuildMenuTopBar(SceneBuild& build) {
    engine::Transform* area = &build.screenArea->transform();
    engine::Panel* panel = ui::MakePanel("Menu Top Bar", area, 20, nullptr);
    engine::Transform& bar = panel->transform();
    // The numbers are pairs of a relative edge and an offset, for left, bottom, right and top. The
    // bar therefore spans the area's full width and reaches from its top edge to 84 below it.
    panel->SetAnchor(area, 0, 0, 1, -TopBarHeight, 1, 0, 1, 0);
    // Under the menus' banner strip.
    if (build.topBannerStrip) {
        engine::Transform* strip = &build.topBannerStrip->transform();
        // Both vertical anchors move to the lower edge of the banner strip together, at -84 and 0,
        // so the bar keeps its height and follows the strip. Moving only one would make the height
        // depend on the banner. Left and right stay anchored to the screen area.
        panel->bottomAnchor.Set(strip, 0, -TopBarHeight);
        panel->topAnchor.Set(strip, 0, 0);
    }
    // The size of 2 by 2 is a placeholder, as Stretch fits the sprite to the bar. The sprite has
    // no button handler; being touchable, it takes the touches that land between the buttons.
    engine::Sprite* strip = ui::MakeSprite("Strip", &bar, "WhiteSquare", ui::colors::Strip, 2, 2, 0);
    ui::Stretch(*strip, bar);
    strip->touchable = true;

    ui::Button back = Pinned("Back", bar, ui::Secondary, "", "Arrow_Left", 0, 0.5f, Margin + 44, 0, 88, 64,
                             Action::MenuBarBack);
    MiscUIManager& misc = *build.misc;
    // Slot 3 is the leftmost, so the counters read credits, stars, trophies, jumps from left to
    // right. Their labels start empty and stay so until the manager writes to them.
    misc.menuTopBarCreditsLabel = TopBarCounter("Credits", bar, 3, "Credit", Action::IABRewardAd);
    misc.menuTopBarStarsLabel = TopBarCounter("Stars", bar, 2, "Star", Action::StarCollectablePopupInfo);
    misc.menuTopBarTrophiesLabel =
        TopBarCounter("Trophies", bar, 1, "Trophy", Action::TrophyCollectablePopupInfo);
    misc.menuTopBarJumpsLabel = TopBarCounter("Jumps", bar, 0, "StuntJump", Action::StuntJumpPopupInfo);

    build.screens->menuTopBar = &panel->gameObject();
    build.screens->menuTopBarBackButton = back.object;
    panel->gameObject().SetActive(false);
}

// Like the other screen builders here, puts its controls between BeginScreen and EndScreen and
// stores the widgets that change later in a manager's UI struct. build.vehicles is used unchecked,
// so it must be set before this runs.
void BuildBikeSelectScreen(SceneBuild& build) {
    ScreenParts screen = BeginScreen(build, MenuRules(ScreenType::BikeSelect, "bike_select"));
    engine::Transform& root = screen.root();
    VehicleManager::BikeSelectUI& ui = build.vehicles->bikeSelectUI;

    // Left empty because it shows the name of the bike on view, written through nameLabel.
    engine::Label* name = Title(root, "");
    ui.nameLabel = name;

    engine::Sprite* card = ui::MakeCard("Stats", &root, 320, 330, 0);
    // Centred 10 above the middle, the card ends 155 below it. On a 720-high screen that is 205
    // above the bottom, clear of the footer's price label, which reaches up to 172.
    Pin(*card, root, 1, 0.5f, -Margin - 160, 10, 320, 330);
    engine::Label* heading =
        ui::MakeLabel("Heading", &card->transform(), "STATS", ui::fonts::Body, ui::colors::Gold, 276, 32, 2);
    ui::At(heading->gameObject(), 0, 135);
    StatRow(card->transform(), 0, "SPEED | ", ui.speedLabel, ui.speedBarWidget);
    StatRow(card->transform(), 1, "ACCELERATION | ", ui.accelerationLabel, ui.accelerationBarWidget);
    StatRow(card->transform(), 2, "HANDLING | ", ui.handlingLabel, ui.handlingBarWidget);
    StatRow(card->transform(), 3, "STRENGTH | ", ui.strengthLabel, ui.strengthBarWidget);

    BrowseArrows(screen, Action::BikeSelectPrevious, Action::BikeSelectNext);
    screen.Highlight(Pinned("Change Rider", root, ui::Secondary, "CHANGE RIDER", "Helmet", 0, 0, Margin + 170,
                            70, 340, 84, Action::BikeSelectChangeRider));
    // The odometer over the rider button: all runs and this one, rewritten whenever the garage shows.
    engine::Sprite* odometer =
        ui::MakeSprite("Miles Driven", &root, "Panel_Rounded", ui::colors::Strip, 340, 76, 1);
    // The pill covers 132 to 208 above the bottom and the rider button below it 28 to 112, which
    // leaves 20 between them. The two share a centre line and a width of 340.
    Pin(*odometer, root, 0, 0, Margin + 170, 170, 340, 76);
    engine::Label* miles =
        ui::MakeLabel("Value", &odometer->transform(), "", ui::fonts::Body, ui::colors::Text, 312, 68, 2);
    miles->SetAlignment(engine::Label::Alignment::Left);
    miles->gameObject().AddComponent<DisplayMilesDriven>()->SelfUILabel = miles;

    ChoiceFooter(screen, ui, "Continue", "CONTINUE", "Arrow_Right", Action::BikeSelectContinue);
    EndScreen(build, screen);
}

// The bike-select layout without the stats card and odometer. The title is fixed text, so only
// ChoiceFooter puts anything into the rider UI struct.
void BuildRiderSelectScreen(SceneBuild& build) {
    ScreenParts screen = BeginScreen(build, MenuRules(ScreenType::RiderSelect, "rider_select"));
    engine::Transform& root = screen.root();
    VehicleManager::RiderSelectUI& ui = build.vehicles->riderSelectUI;
    Title(root, "CHOOSE YOUR RIDER");

    BrowseArrows(screen, Action::RiderSelectPrevious, Action::RiderSelectNext);
    ChoiceFooter(screen, ui, "Select", "SELECT", "Tick", Action::RiderSelectContinue);
    EndScreen(build, screen);
}

namespace {

// Side of one square item. The strip's height follows from it, 56 + 24 = 80, as do the icon at 40
// and the lock overlay, so changing it rescales them together.
constexpr int OptionSize = 56;
constexpr int OptionStripWidth = 620;

// One workshop item: its background (the button), the icon (paint colour or preview) and the lock
// over a locked item.
struct OptionTemplate : engine::Prefab {
    OptionTemplate() : Prefab("Customisation Option") {}
    // Runs on the root object of an item. The method is const and the template keeps no data per
    // item, so whatever sets one item apart belongs on the instance, in its CustomiseItemHandler.
    void Build(engine::GameObject& root) const override {
        root.SetLayer(engine::Layers::NameToLayer("UI"));
        auto* background = root.AddComponent<engine::Sprite>();
        background->SetSpriteName("Btn_Good_n");
        background->SetDimensions(OptionSize, OptionSize);
        // Items stack upwards from here: background 6, icon 7, lock overlay 8, padlock 9. They
        // must stay above the strip's card, which is at 4.
        background->SetDepth(6);
        background->touchable = true;
        auto* handler = root.AddComponent<CustomiseItemHandler>();
        handler->container = background;
        handler->bgSprite = background;
        handler->iconSprite = ui::MakeSprite("Icon", &root.transform(), "Circle", ui::colors::Text,
                                             OptionSize - 16, OptionSize - 16, 7);
        // Black at 0.6 opacity dims the item but leaves its icon visible. The padlock is a child
        // of this sprite, so switching statusOverlay shows or hides both.
        engine::Sprite* lock = ui::MakeSprite("Locked", &root.transform(), "Panel_Rounded",
                                              engine::Color(0, 0, 0, 0.6f), OptionSize, OptionSize, 8);
        ui::MakeSprite("Padlock", &lock->transform(), "Lock", ui::colors::Gold, 26, 26, 9);
        handler->statusOverlay = &lock->gameObject();
    }
};

// The panel that says what a locked item needs: a row per kind of collectable.
void LockReasonCard(engine::Transform& screen, VehicleManager::BikeCustomiseUI& ui) {
    constexpr int width = 320, height = 250;
    engine::Sprite* card = ui::MakeCard("Lock Reason", &screen, width, height, 4);
    Pin(*card, screen, 1, 0.5f, -Margin - width / 2, 20, width, height);
    ui.lockReasonContainer = &card->gameObject();
    ui.lockReasonTitleLabel =
        ui::MakeLabel("Title", &card->transform(), "", ui::fonts::Small, ui::colors::Gold, width - 30, 30, 6);
    ui::At(ui.lockReasonTitleLabel->gameObject(), 0, 95);
    // The rows get a parent of their own, so they can be switched off as a group while the card
    // and its title stay visible.
    engine::GameObject* bars = ui::Node("Bars", &card->transform());
    ui.lockReaonBarsContainer = bars;
    // The bar and value members are references to the manager's handles. Assigning through a const
    // Row still reaches them, because the const covers the row and not what its references point
    // to.
    struct Row {
        const char* name;
        const char* icon;
        engine::Handle<engine::Widget>& bar;
        engine::Handle<engine::Label>& value;
    };
    const Row rows[] = {
        {"Stunt Jumps", "StuntJump", ui.lockReasonStuntJumpsBar, ui.lockReasonStuntJumpsValueLabel},
        {"Stars", "Star", ui.lockReasonStarsBar, ui.lockReasonStarsValueLabel},
        {"Trophies", "Trophy", ui.lockReasonTrophiesBar, ui.lockReasonTrohpiesValueLabel}};
    // The three rows land at 40, -16 and -72. The card's lower edge is at -125, so a fourth row at
    // -128 would need a taller card.
    float y = 40;
    for (const Row& row : rows) {
        engine::Sprite* icon =
            ui::MakeSprite("Icon", &bars->transform(), row.icon, ui::colors::Text, 30, 30, 6);
        ui::At(icon->gameObject(), -130, y);
        ui::Bar bar =
            ui::MakeBar(std::string(row.name) + " Bar", &bars->transform(), 150, 14, ui::colors::Gold, 6);
        ui::At(bar.track->gameObject(), -20, y);
        row.bar = bar.fill;
        engine::Label* value =
            ui::MakeLabel("Value", &bars->transform(), "0/0", ui::fonts::Small, ui::colors::Text, 80, 28, 6);
        value->SetAlignment(engine::Label::Alignment::Right);
        ui::At(value->gameObject(), 105, y);
        row.value = value;
        y -= 56;
    }
    // Hidden until a locked item needs explaining.
    card->gameObject().SetActive(false);
}

}  // namespace

// Holds the controls for several states of the workshop at once. The category, share and ride
// buttons are active from the start, while the item strip, lock card, undo and choose start
// hidden, with their objects stored in BikeCustomiseUI for the vehicle manager to switch.
void BuildBikeCustomiseScreen(SceneBuild& build) {
    ScreenParts screen = BeginScreen(build, MenuRules(ScreenType::BikeCustomise, "bike_customise"));
    engine::Transform& root = screen.root();
    VehicleManager::BikeCustomiseUI& ui = build.vehicles->bikeCustomiseUI;
    Title(root, "WORKSHOP");

    // background is a reference to the manager's handle for that category, filled in by the loop
    // below, so a new category needs a handle in BikeCustomiseUI as well as an entry here.
    struct CategoryButton {
        const char* name;
        const char* caption;
        const char* icon;
        Category category;
        Action action;
        engine::Handle<engine::Sprite>& background;
    };
    const CategoryButton categories[] = {
        {"Paint", "PAINT", "paint-bucket", Category::Paint, Action::BikeCustomisePaintCategory,
         ui.paintCategoryBGSprite},
        {"Wheels", "WHEELS", "wheel", Category::Wheels, Action::BikeCustomiseWheelsCategory,
         ui.wheelCategoryBGSprite},
        {"Lights", "LIGHTS", "light", Category::Underglow, Action::BikeCustomiseLightsCategory,
         ui.underglowCategoryBGSprite},
        {"Decals", "SKINS", "Star", Category::Decals, Action::BikeCustomiseDecalsCategory,
         ui.decalCategoryBGSprite},
        {"Tune-up", "TUNE-UP", "Wrench", Category::StatUpgrades, Action::BikeCustomiseTuneupCategory,
         ui.upgradeCategoryBGSprite},
    };
    // The column steps down by 82 from 150, giving 150, 68, -14, -96 and -178. With buttons 70
    // high that leaves 12 between them.
    int row = 0;
    for (const CategoryButton& entry : categories) {
        const Category category = entry.category;
        ui::Button button = Pinned(entry.name, root, ui::Secondary, entry.caption, entry.icon, 0, 0.5f,
                                   Margin + 130, 150 - row * 82, 260, 70, entry.action);
        entry.background = button.background;
        // The workshop lights up the categories it sells and darkens the coming ones: captions to match.
        const bool comingSoon = category == Category::Decals || category == Category::StatUpgrades;
        const engine::Color ink = comingSoon ? ui::colors::Text : ui::colors::TextOnGold;
        if (button.caption) button.caption->SetColor(ink);
        if (button.icon) button.icon->SetColor(ink);
        screen.Highlight(button);
        ++row;
    }

    // The items of the open category, in a strip along the bottom.
    engine::Sprite* strip = ui::MakeCard("Items", &root, OptionStripWidth + 20, OptionSize + 24, 4);
    // The card is 640 by 80 and 20 above the bottom. The shift of -50 makes room for the ride
    // button: on a 1280-wide screen the card ends 270 right of the centre and the button starts at
    // 296.
    Pin(*strip, root, 0.5f, 0, -50, 20 + (OptionSize + 24) / 2, OptionStripWidth + 20, OptionSize + 24);
    ui.activeCustomisationItemPanelObj = &strip->gameObject();
    engine::Widget* options = ui::MakeArea("Options", &strip->transform(), OptionStripWidth, OptionSize + 4);
    ui::Stretch(*options, strip->transform(), 0, 0, 0, 0);
    ui.customisationOptionContainer = options;
    // Only the template is made here, not any items. The shared pointer keeps it alive in
    // BikeCustomiseUI after this function returns.
    ui.templateCustomisationOption = std::make_shared<OptionTemplate>();
    strip->gameObject().SetActive(false);
    LockReasonCard(root, ui);

    // Undo and choose together are as wide as the ride button below. Measured from the right edge,
    // undo covers -344 to -244 and choose -228 to -24, with 16 between them, while ride covers
    // -344 to -24.
    ui::Button undo = Pinned("Undo", root, ui::Secondary, "", "Undo", 1, 0, -Margin - 270, 170, 100, 72,
                             Action::BikeCustomiseUndo);
    ui::Button choose = Pinned("Choose", root, ui::Primary, "CHOOSE", "Tick", 1, 0, -Margin - 102, 170, 204,
                               72, Action::BikeCustomiseChooseSelected);
    engine::Label* price = ui::MakeLabel("Price", &choose.object->transform(), "", ui::fonts::Body,
                                         ui::colors::Text, 200, 32, 7);
    // A child of the choose button, so it disappears with it. At 56 above the button's centre, the
    // 32-high label starts 4 above the button's top edge.
    ui::At(price->gameObject(), 0, 56);
    ui.undoButton = undo.object;
    ui.chooseButton = choose.object;
    // The caption and icon are handed over as well as the button, so the manager can change what
    // it says without replacing it.
    ui.chooseTitleLabel = choose.caption;
    ui.chooseIconSprite = choose.icon;
    ui.choosePriceLabel = price;
    undo.object->SetActive(false);
    choose.object->SetActive(false);
    // Sharing the look of the bike: a photo of the frame's area, taken with the frame shown.
    engine::Widget* frame = ScreenshotFrame(root);
    // The screenshot manager is optional here. Without one the frame is still built but just stays
    // hidden.
    if (build.screenshots) build.screenshots->screenshotOverlay = &frame->gameObject();
    // Takes exactly the rectangle of the choose button, so the two must not be shown together. At
    // the start share is active and choose is not.
    ui::Button share = Pinned("Share", root, ui::Secondary, "SHARE", "Share", 1, 0, -Margin - 102, 170, 204,
                              72, Action::BikeCustomiseShare);
    ui.shareButton = share.object;
    screen.Highlight(undo);
    screen.Highlight(choose);
    screen.Highlight(share);

    ui::Button ride = Pinned("Continue", root, ui::Primary, "RIDE", "Arrow_Right", 1, 0, -Margin - 160, 70,
                             320, 84, Action::BikeCustomiseContinue);
    ui.continueButton = ride.object;
    screen.Highlight(ride, true);
    EndScreen(build, screen);
}

// ---- level select -----------------------------------------------------------------------------------

namespace {

// The cards are centred at -390, 0 and 390, so a width of 360 leaves 30 between them, and the row
// spans 1140 of a 1280-wide screen. A wider card needs the positions in BuildLevelSelectScreen
// changed too.
constexpr int CityCardWidth = 360;
constexpr int CityCardHeight = 410;

// A city card: a big button with the city's name and its two progress rows.
ui::Button CityCard(ScreenParts& screen, const char* name, int x, ui::Action onClick) {
    engine::Transform& root = screen.root();
    // Caption and icon stay empty because the name is a separate label near the top edge. The
    // caller adds the emblem and progress rows, which is how the third card can go without the
    // rows.
    ui::Button card = Pinned(name, root, ui::Secondary, "", "", 0.5f, 0.5f, x, -66, CityCardWidth,
                             CityCardHeight, std::move(onClick));
    engine::Label* title = ui::MakeLabel("Name", &card.object->transform(), name, ui::fonts::Heading,
                                         ui::colors::Gold, 320, 48, 6);
    ui::At(title->gameObject(), 0, 172);
    return card;
}

// Carries the two widgets that change from CityProgress to its caller, which stores them in the
// map-selection manager. The pointers do not own the widgets.
struct ProgressRow {
    engine::Label* value = nullptr;
    engine::Sprite* fill = nullptr;
};

// y is the line of the icon and text, and the bar lies 28 lower. The callers' rows at -70 and -150
// put the bars at -98 and -178, above the card's lower edge at -205.
ProgressRow CityProgress(engine::Transform& card, const char* caption, const char* icon, float y) {
    engine::Sprite* symbol = ui::MakeSprite("Icon", &card, icon, ui::colors::Text, 34, 34, 6);
    ui::At(symbol->gameObject(), -140, y);
    engine::Label* text =
        ui::MakeLabel(caption, &card, caption, ui::fonts::Small, ui::colors::TextDim, 200, 28, 6);
    text->SetAlignment(engine::Label::Alignment::Left);
    ui::At(text->gameObject(), -18, y);
    ProgressRow row;
    row.value = ui::MakeLabel("Value", &card, "0/0", ui::fonts::Small, ui::colors::Text, 80, 28, 6);
    row.value->SetAlignment(engine::Label::Alignment::Right);
    ui::At(row.value->gameObject(), 120, y);
    ui::Bar bar = ui::MakeBar(std::string(caption) + " Bar", &card, 300, 14, ui::colors::Gold, 6);
    ui::At(bar.track->gameObject(), 0, y - 28);
    row.fill = bar.fill;
    return row;
}

// Returns just the checkbox, because the text is fixed once built while the box is what the
// manager needs to mark a requirement as met. Depth 12 keeps both above the lock overlay at 10.
engine::Sprite* Requirement(engine::Transform& overlay, const std::string& text, float y) {
    engine::Sprite* box = ui::MakeSprite("Check", &overlay, "Checkbox_off", ui::colors::Text, 30, 30, 12);
    ui::At(box->gameObject(), -140, y);
    engine::Label* label =
        ui::MakeLabel(text.c_str(), &overlay, text.c_str(), ui::fonts::Small, ui::colors::Text, 260, 30, 12);
    label->SetAlignment(engine::Label::Alignment::Left);
    ui::At(label->gameObject(), 16, y);
    return box;
}

}  // namespace

void BuildLevelSelectScreen(SceneBuild& build) {
    ScreenParts screen = BeginScreen(build, MenuRules(ScreenType::LevelSelect, "level_select"));
    // The developer menu hides in the title.
    engine::Label* title = Title(screen.root(), "CHOOSE A CITY");
    title->touchable = true;
    title->gameObject().AddComponent<DebugActivator>();
    MapSelectionManager& maps = *build.mapSelection;
    // Entries 0, 1 and 2 are read below without a size check, so the content must describe at
    // least three maps. Maps count from 0 but the button actions from 1: map 0 uses MapSelectMap1.
    const auto& content = build.content.maps;

    // Map 0.
    ui::Button townscape = CityCard(screen, content[0].name.c_str(), -390, Action::MapSelectMap1);
    engine::Transform& card0 = townscape.object->transform();
    engine::Sprite* art0 = ui::MakeSprite("Emblem", &card0, "Motorbike", ui::colors::Text, 150, 150, 6);
    ui::At(art0->gameObject(), 0, 60);
    ProgressRow jumps0 = CityProgress(card0, "STUNT JUMPS", "StuntJump", -70);
    ProgressRow found0 = CityProgress(card0, "STARS & TROPHIES", "Star", -150);
    // The manager gets the label and the fill of each row; the label reads 0/0 until the manager
    // writes the progress.
    maps.map0StuntJumpsValueLabel = jumps0.value;
    maps.map0StuntJumpsBar = jumps0.fill;
    maps.map0CollectablesValueLabel = found0.value;
    maps.map0CollectablesBar = found0.fill;

    // Map 1, behind its lock until it is earned or bought.
    ui::Button ruvirur = CityCard(screen, content[1].name.c_str(), 0, Action::MapSelectMap2);
    engine::Transform& card1 = ruvirur.object->transform();
    engine::Sprite* art1 = ui::MakeSprite("Emblem", &card1, "Trophy", ui::colors::Text, 150, 150, 6);
    ui::At(art1->gameObject(), 0, 60);
    ProgressRow jumps1 = CityProgress(card1, "STUNT JUMPS", "StuntJump", -70);
    ProgressRow found1 = CityProgress(card1, "STARS & TROPHIES", "Star", -150);
    maps.map1StuntJumpsValueLabel = jumps1.value;
    maps.map1StuntJumpsBar = jumps1.fill;
    maps.map1CollectablesValueLabel = found1.value;
    maps.map1CollectablesBar = found1.fill;

    // Fully opaque, unlike the lock on a workshop item, so the emblem and progress rows are
    // hidden. It is 344 by 320 and centred at -36, so it reaches up to 124 and leaves the city's
    // name, whose lower edge is at 148, readable.
    engine::Sprite* lock =
        ui::MakeSprite("Lock Overlay", &card1, "Panel_Rounded", engine::Color(0.06f, 0.07f, 0.09f, 1),
                       CityCardWidth - 16, CityCardHeight - 90, 10);
    ui::At(lock->gameObject(), 0, -36);
    engine::Transform& overlay = lock->transform();
    engine::Sprite* padlock = ui::MakeSprite("Padlock", &overlay, "Lock", ui::colors::Gold, 64, 64, 12);
    ui::At(padlock->gameObject(), 0, 112);
    // The numbers are the map-selection manager's tuning, so the card always says what unlocks it.
    const SceneContent& tuning = build.content;
    maps.map1JumpRequirementSprite =
        Requirement(overlay, std::to_string(tuning.map1RequiredStuntJumps) + " STUNT JUMPS", 50);
    maps.map1CollectablesRequirementSprite =
        Requirement(overlay, std::to_string(tuning.map1RequiredStarsAndTrophies) + " STARS & TROPHIES", 8);
    maps.map1OwnBikesRequirementSprite =
        Requirement(overlay, "OWN " + std::to_string(tuning.map1RequiredBikes) + " BIKES", -34);
    // The price comes from the game manager's constant, so the caption follows when it changes.
    // That constant and the action count this city as 2, although it is map 1 here. Depth 13 puts
    // the button above the overlay's other contents.
    ui::Button unlockNow =
        ui::MakeButton("Unlock Now", &overlay, ui::Primary,
                       "UNLOCK :credit:" + engine::Format::ThousandsSeparated(GameManager::Map2Price), "",
                       300, 64, Action::MapSelectMap2_UnlockNow, 13);
    unlockNow.caption->SetFontSize(ui::fonts::Small);
    ui::At(*unlockNow.object, 0, -112);
    // The padlock, the requirements and the unlock button are children of this sprite, so
    // switching off this one object uncovers the whole card.
    maps.map1LockOverlayObj = &lock->gameObject();

    // Map 2: announced, not yet there.
    ui::Button comingSoon = CityCard(screen, content[2].name.c_str(), 390, Action::MapSelectMap3);
    engine::Transform& card2 = comingSoon.object->transform();
    // This card gets no progress rows and hands nothing to the manager, so its content stays as
    // built; only its button action is connected.
    engine::Sprite* art2 = ui::MakeSprite("Emblem", &card2, "Lock", ui::colors::TextDim, 120, 120, 6);
    ui::At(art2->gameObject(), 0, 40);
    engine::Label* soon = ui::MakeLabel("Soon", &card2, "A NEW CITY IS ON ITS WAY", ui::fonts::Small,
                                        ui::colors::TextDim, 320, 30, 6);
    ui::At(soon->gameObject(), 0, -100);

    screen.Highlight(townscape, true);
    screen.Highlight(ruvirur);
    screen.Highlight(unlockNow);
    screen.Highlight(comingSoon);
    EndScreen(build, screen);
}

}  // namespace scene
