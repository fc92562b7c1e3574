// The screens around play: loading, the two-step control chooser, the consent explanation and the
// rating prompt.
#include <string>

#include "ads/PersonalisationManager.h"
#include "core/ControlSelectManager.h"
#include "platform/engine/Runtime.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TweenAlpha.h"
#include "scene/AdvertTile.h"
#include "scene/SceneBuild.h"
#include "scene/Screens.h"
#include "services/RatingPopupManager.h"
#include "ui/EnableButtoniOS.h"
#include "ui/WelcomeGameLabelHandler.h"
#include "world/MapLoadingManager.h"

namespace scene {

namespace {

using ScreenType = ScreenManager::ScreenType;
using TopBar = ScreenManager::MenuTopBarMode;
using Banner = ScreenManager::SmartAdPositions;
using Action = ButtonHandler::ButtonType;
using ui::Pin;

// A big choice of the control chooser: an icon over a caption.
ui::Button ChoiceTile(const char* name, engine::Transform& step, const char* caption, const char* icon,
                      float x, ui::Action onClick) {
    // Caption and icon are passed empty, so the button creates neither and its caption and icon
    // pointers stay null. The tile stacks its own pair instead, at depth 6, above the button's
    // background at depth 4.
    ui::Button tile =
        ui::MakeButtonAt(name, step, ui::Secondary, "", "", x, -40, 300, 230, std::move(onClick));
    // The tile is 230 high, so it reaches 115 either way from its centre. The icon covers -25 to
    // 85 and the caption -92 to -48, which leaves 23 units between them.
    engine::Sprite* symbol =
        ui::MakeSprite("Icon", &tile.object->transform(), icon, ui::colors::Text, 110, 110, 6);
    ui::At(symbol->gameObject(), 0, 30);
    engine::Label* text = ui::MakeLabel("Caption", &tile.object->transform(), caption, ui::fonts::Heading,
                                        ui::colors::Text, 260, 44, 6);
    ui::At(text->gameObject(), 0, -70);
    return tile;
}

}  // namespace

void BuildLoadingScreen(SceneBuild& build) {
    ScreenParts screen =
        BeginScreen(build, {ScreenType::Loading, "loading", TopBar::ForceHide, Banner::None});
    engine::Transform& root = screen.root();
    // Backdrop has alpha 1, so this dim hides whatever lies behind the screen completely, unlike
    // the default translucent one.
    ui::MakeDim(&root, ui::colors::Backdrop);
    engine::Sprite* bike = ui::MakeSprite("Emblem", &root, "Motorbike", ui::colors::Gold, 160, 160, 2);
    // The size is given twice, to MakeSprite and to Pin, because Pin sets all four edges from its
    // own width and height. Change both together.
    Pin(*bike, root, 0.5f, 0.5f, 0, 120, 160, 160);
    engine::Label* name = ui::MakeLabel("Name", &root, "DRIVORA", 96, ui::colors::Text, 700, 110, 2);
    Pin(*name, root, 0.5f, 0.5f, 0, -20, 700, 110);
    engine::Label* loading =
        ui::MakeLabel("Loading", &root, "LOADING", ui::fonts::Heading, ui::colors::TextDim, 400, 44, 2);
    Pin(*loading, root, 0.5f, 0.5f, 0, -130, 400, 44);
    // A city entered for the first time is built behind this screen: its progress.
    ui::Bar progress = ui::MakeBar("Progress", &root, 420, 10, ui::colors::Gold, 2);
    // Only the track needs pinning, since the fill is anchored to the track and follows it.
    Pin(*progress.track, root, 0.5f, 0.5f, 0, -180, 420, 10);
    // The bars' usual track is made for panels; on the bare backdrop it would not show.
    progress.track->SetColor(ui::colors::Slate);
    // The manager gets the fill, not the track: the fill's right anchor is what shows the fraction
    // done.
    if (build.mapLoading) build.mapLoading->progressBar = progress.fill;
    // The caption fades from full to a quarter and back, 0.8 seconds each way, so one pulse takes
    // 1.6 seconds.
    auto* pulse = loading->gameObject().AddComponent<engine::TweenAlpha>();
    pulse->from = 1;
    pulse->to = 0.25f;
    pulse->duration = 0.8f;
    pulse->style = engine::Tween::Style::PingPong;
    // The slot's main advert, at the right while the city loads.
    MakeAdvertTile(build, root, "Advert", 0, 220, 460, -10);
    EndScreen(build, screen);
}

// Both steps are built at once on the same card, and only the first starts active. The chooser
// receives the two containers and the steering arrows, so it can work on them without knowing the
// layout.
void BuildControlSelectScreen(SceneBuild& build) {
    ScreenParts screen =
        BeginScreen(build, {ScreenType::ControlSelect, "control_select", TopBar::ForceHide, Banner::None});
    engine::Transform& root = screen.root();
    ui::MakeDim(&root);
    engine::Sprite* card = ui::MakeCard("Card", &root, 800, 480, 0);
    Pin(*card, root, 0.5f, 0.5f, 0, 0, 800, 480);
    // The chooser is used without a test, so build.controlSelect must be set before this builder
    // runs.
    ControlSelectManager& chooser = *build.controlSelect;

    // Step 1: how to steer.
    engine::GameObject* methodStep = ui::Node("Control Method Step", &card->transform());
    engine::Transform& method = methodStep->transform();
    engine::Label* methodTitle = ui::MakeLabel("Title", &method, "HOW DO YOU WANT TO STEER?",
                                               ui::fonts::Heading, ui::colors::Gold, 740, 50, 2);
    ui::At(methodTitle->gameObject(), 0, 180);
    // Two tiles 300 wide at -170 and 170 cover -320 to -20 and 20 to 320, which leaves a gap of 40
    // in the middle of the 800-wide card.
    screen.Highlight(
        ChoiceTile("Buttons", method, "BUTTONS", "Arrow_Left", -170, Action::ControlSelectButtons), true);
    screen.Highlight(ChoiceTile("Tilt", method, "TILT", "Tilt", 170, Action::ControlSelectTilt));

    // Step 2: which hand; the steering arrows show where steering goes, for on-screen steering only.
    engine::GameObject* handStep = ui::Node("Handed Mode Step", &card->transform());
    engine::Transform& hand = handStep->transform();
    engine::Label* handTitle = ui::MakeLabel("Title", &hand, "WHICH HAND DO YOU USE?", ui::fonts::Heading,
                                             ui::colors::Gold, 740, 50, 2);
    ui::At(handTitle->gameObject(), 0, 180);
    ui::Button leftTile =
        ChoiceTile("Left Handed", hand, "LEFT", "Pedal", -170, Action::ControlSelectLeftHanded);
    ui::Button rightTile =
        ChoiceTile("Right Handed", hand, "RIGHT", "Pedal", 170, Action::ControlSelectRightHanded);
    // The hand tiles join the same highlight list as the steering tiles, although their step is
    // still hidden when the screen opens.
    screen.Highlight(leftTile);
    screen.Highlight(rightTile);
    // Left-handed players steer with the right thumb, and the other way round.
    for (auto [tile, steerX] : {std::pair{&leftTile, 100.0f}, std::pair{&rightTile, -100.0f}}) {
        // An arrow 44 wide at 100 covers 78 to 122 from the tile's centre: clear of the pedal
        // icon, which ends at 55, and inside the tile's edge at 150. The mirrored tile uses -100.
        engine::Sprite* arrows = ui::MakeSprite("Steering", &tile->object->transform(), "Arrow_Right",
                                                ui::colors::Gold, 44, 44, 7);
        ui::At(arrows->gameObject(), steerX, 30);
        chooser.steeringControlButtons.push_back(&arrows->gameObject());
    }
    // Hidden only after its content is complete; the first step is left active, so the chooser
    // opens on the steering question.
    handStep->SetActive(false);

    chooser.controlMethodStepContainer = methodStep;
    chooser.handedModeStepContainer = handStep;
    EndScreen(build, screen);
}

void BuildAdPersonalisationScreen(SceneBuild& build) {
    ScreenParts screen = BeginScreen(
        build, {ScreenType::AdPersonalisation, "ad_personalisation", TopBar::ForceHide, Banner::None});
    engine::Transform& root = screen.root();
    ui::MakeDim(&root, ui::colors::Backdrop);
    engine::Transform& card = ui::MakeTitledCard(root, 780, 460, "YOUR PRIVACY", 170);
    engine::Label* body = ui::MakeLabel(
        "Body", &card,
        "Drivora is free to play thanks to adverts.\nOn the next screen you can choose how your data is used "
        "to show them.\nYou can change your mind at any time in the settings.",
        ui::fonts::Body, ui::colors::Text, 700, 190, 2);
    // Keeps a long text inside its 700 by 190 box. The box covers -105 to 85 on the card, between
    // the button, whose top is at -118, and the ribbon, whose lower edge is at 85.
    body->SetOverflow(engine::Label::Overflow::ClampContent);
    ui::At(body->gameObject(), 0, -10);
    // The welcome text's second line is dark, small print: it sits on a gold ribbon to be read on the card.
    engine::Sprite* ribbon =
        ui::MakeSprite("Welcome Ribbon", &card, "Panel_Rounded", ui::colors::Gold, 440, 26, 1);
    // The welcome label is centred at 108 and the ribbon 10 lower, which puts it behind the lower
    // of the two lines. Its depth of 1 keeps it over the card and under the text at 2, so move the
    // label and the ribbon together.
    ui::At(ribbon->gameObject(), 0, 98);
    engine::Label* welcome =
        ui::MakeLabel("Welcome", &card, "", ui::fonts::Body, ui::colors::Gold, 700, 64, 2);
    ui::At(welcome->gameObject(), 0, 108);
    welcome->gameObject().AddComponent<WelcomeGameLabelHandler>();
    screen.Highlight(ui::MakeButtonAt("Continue", card, ui::Primary, "CONTINUE", "Arrow_Right", 0, -160, 360,
                                      84, Action::AdPersonalisationContinuePersonalised),
                     true);
    EndScreen(build, screen);
}

void BuildRatingScreen(SceneBuild& build) {
    ScreenParts screen =
        BeginScreen(build, {ScreenType::Rating, "rating", TopBar::Unchanged, Banner::Unchanged, false, 8});
    engine::Transform& root = screen.root();
    // The default dim is translucent, so the screen underneath stays visible around the card; the
    // top bar and banner are left unchanged for the same screen.
    ui::MakeDim(&root);
    engine::Transform& card = ui::MakeTitledCard(root, 660, 400, "ENJOYING DRIVORA?", 140);
    engine::Label* body = ui::MakeLabel("Body", &card, "Tap a star to rate the game.", ui::fonts::Body,
                                        ui::colors::TextDim, 600, 36, 2);
    ui::At(body->gameObject(), 0, 80);
    for (int star = 1; star <= 5; ++star) {
        // The stars sit at -200, -100, 0, 100 and 200, each 84 wide with 16 between them. The
        // action is computed from the star's number, star 4 being Rating1Star + 3, so the five
        // rating values must stay consecutive and in ascending order in the enum.
        ui::Button button =
            ui::MakeButtonAt("Star", card, ui::Secondary, "", "Star_Empty", (star - 3) * 100.0f, -10, 84, 84,
                             Action(int(Action::Rating1Star) + star - 1));
        screen.Highlight(button, star == 5);
        // Slot 0 is the leftmost star. The manager gets the icon inside the button, not the
        // button's background, so the array needs room for five sprites in this order.
        if (build.rating) build.rating->innerFilledStarSprites[star - 1] = button.icon;
    }
    ui::Button submit = ui::MakeButtonAt("Submit", card, ui::Primary, "SUBMIT", "Tick", 0, -130, 300, 76,
                                         Action::RatingSubmit);
    screen.Highlight(submit);
    // iOS has no back key or gesture to leave the prompt by; there the card gets a way out.
    ui::Button later = ui::MakeButtonAt("Later", card, ui::Secondary, "", "Close", 280, 150, 64, 64, [] {
        if (ScreenManager::instance) ScreenManager::instance->HideScreen(ScreenType::Rating);
    });
    {
        // The inner braces set where the batch ends: after targetButton is assigned, and before
        // the rest of the screen is built.
        engine::Runtime::AwakeBatch batch;  // the button is chosen before the component wakes
        card.gameObject().AddComponent<EnableButtoniOS>()->targetButton = later.object;
    }
    if (build.rating) {
        build.rating->ratingLabel = body;
        build.rating->submitRatingButton = submit.object;
    }
    EndScreen(build, screen);
}

}  // namespace scene
