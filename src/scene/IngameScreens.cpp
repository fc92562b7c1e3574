// The in-game screens: the heads-up display with the touch controls for both hands, the pause screen,
// the quit screen and the out-of-fuel screen.
#include <string>
#include <vector>

#include "ads/AdMob_Manager.h"
#include "ads/DisplaySquareGoogleBannerSelfPos.h"
#include "core/AccelerometerManager.h"
#include "core/ControlSelectManager.h"
#include "core/FuelManager.h"
#include "core/GameManager.h"
#include "core/InputManager.h"
#include "core/Joystick_Fenra.h"
#include "core/RefuelingButton.h"
#include "core/VehicleAccelButtonHandler.h"
#include "platform/engine/Application.h"
#include "platform/engine/Format.h"
#include "platform/engine/Runtime.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TweenColor.h"
#include "platform/widgets/TweenScale.h"
#include "promo/IAS_Handler.h"
#include "promo/IAS_Manager.h"
#include "scene/AdvertTile.h"
#include "scene/SceneBuild.h"
#include "scene/Screens.h"
#include "services/VanticCore.h"
#include "ui/AdjustAtMinDistance.h"
#include "ui/IngameMessageManager.h"
#include "ui/MessagePopupManager.h"
#include "ui/TweenOnEnable.h"
#include "vehicle/CameraManager.h"
#include "vehicle/VehicleManager.h"
#include "world/MiscUIManager.h"

namespace scene {

namespace {

using ScreenType = ScreenManager::ScreenType;
using TopBar = ScreenManager::MenuTopBarMode;
using Banner = ScreenManager::SmartAdPositions;
using Action = ButtonHandler::ButtonType;
using ui::Pin;

constexpr int Margin = 24;
constexpr int HudButtonSize = 80;
constexpr int HudButtonStep = 96;

// ---- the heads-up display -----------------------------------------------------------------------

// A button of the top-left row; `parent` is its group, `screen` what it is pinned to.
ui::Button HudButton(const char* name, engine::Transform& parent, engine::Transform& screen, int slot,
                     const char* icon, ui::Action onClick) {
    ui::Button button = ui::MakeButton(name, &parent, ui::Secondary, "", icon, HudButtonSize, HudButtonSize,
                                       std::move(onClick));
    Pin(*button.background, screen, 0, 1, Margin + HudButtonSize / 2 + slot * HudButtonStep,
        -Margin - HudButtonSize / 2, HudButtonSize, HudButtonSize);
    return button;
}

// A counter pill of the top-right column: an icon and a label of up to two lines.
engine::Label* HudCounter(const char* name, engine::Transform& screen, int row, const char* icon) {
    constexpr int width = 236, height = 58, step = 66;
    engine::Sprite* pill =
        ui::MakeSprite(name, &screen, "Panel_Rounded", ui::colors::Strip, width, height, 2);
    Pin(*pill, screen, 1, 1, -Margin - width / 2, -Margin - height / 2 - row * step, width, height);
    engine::Sprite* symbol = ui::MakeSprite("Icon", &pill->transform(), icon, ui::colors::Text, 40, 40, 3);
    ui::At(symbol->gameObject(), -width / 2.0f + 32, 0);
    engine::Label* label = ui::MakeLabel("Value", &pill->transform(), "", ui::fonts::Small, ui::colors::Text,
                                         width - 72, height - 8, 3);
    ui::At(label->gameObject(), 24, 0);
    return label;
}

// A round driving button that writes its virtual axis while held.
engine::Sprite* DriveButton(const char* name, engine::Transform& parent, engine::Transform& screen,
                            float anchorX, int x, int y, int size, const char* icon, engine::Color color,
                            VehicleAccelButtonHandler::Type type) {
    engine::Sprite* button = ui::MakeSprite(name, &parent, "Circle", color, size, size, 4);
    Pin(*button, screen, anchorX, 0, x, y, size, size);
    button->touchable = true;
    ui::MakeSprite("Icon", &button->transform(), icon, ui::colors::Text, size / 2, size / 2, 5);
    button->gameObject().AddComponent<VehicleAccelButtonHandler>()->ButtonType = type;
    return button;
}

struct HandLayout {
    engine::GameObject* root = nullptr;
    engine::GameObject* steering = nullptr;
};

// One hand's touch controls: steering under one thumb, throttle, brake and lean under the other. The
// right-handed layout keeps the throttle on the right; the left-handed one mirrors it.
HandLayout BuildHand(const char* name, engine::Transform& parent, engine::Transform& screen,
                     bool rightHanded) {
    using Type = VehicleAccelButtonHandler::Type;
    HandLayout hand;
    hand.root = ui::Node(name, &parent);
    hand.steering = ui::Node("Steering", &hand.root->transform());
    engine::GameObject* pedals = ui::Node("Pedals", &hand.root->transform());

    // The right-handed layout steers at the left edge and drives at the right one; the left-handed
    // layout swaps the edges. Offsets are from the edge, towards the centre.
    const float steerEdge = rightHanded ? 0.0f : 1.0f;
    const float pedalEdge = 1.0f - steerEdge;
    const int inwardsFromPedalEdge = rightHanded ? -1 : 1;
    const engine::Color steerColor{0.2f, 0.24f, 0.32f, 0.85f};
    const int nearSlot = Margin + 75;
    const int farSlot = nearSlot + 160;

    // Left of the two turn buttons is always the one nearer the screen's left edge.
    engine::Transform& steering = hand.steering->transform();
    const int leftTurnX = rightHanded ? nearSlot : -farSlot;
    const int rightTurnX = rightHanded ? farSlot : -nearSlot;
    DriveButton("Turn Left", steering, screen, steerEdge, leftTurnX, 110, 140, "Arrow_Left", steerColor,
                Type::LeftTurn);
    DriveButton("Turn Right", steering, screen, steerEdge, rightTurnX, 110, 140, "Arrow_Right", steerColor,
                Type::RightTurn);

    engine::Transform& pedalRoot = pedals->transform();
    DriveButton("Accelerate", pedalRoot, screen, pedalEdge, inwardsFromPedalEdge * nearSlot, 120, 150,
                "Pedal", engine::Color(0.2f, 0.62f, 0.32f, 0.9f), Type::Accelerator);
    DriveButton("Brake", pedalRoot, screen, pedalEdge, inwardsFromPedalEdge * farSlot, 96, 120, "Pedal",
                engine::Color(0.78f, 0.24f, 0.2f, 0.9f), Type::Break);
    DriveButton("Lean Back", pedalRoot, screen, pedalEdge, inwardsFromPedalEdge * nearSlot, 290, 96,
                "Arrow_Up", steerColor, Type::LeanBackward);
    DriveButton("Lean Forward", pedalRoot, screen, pedalEdge, inwardsFromPedalEdge * (nearSlot + 120), 290,
                96, "Arrow_Down", steerColor, Type::LeanForward);
    return hand;
}

// The on-screen joystick. Nothing on the bike reads the joystick's axes, so it starts switched off
// with its knob hidden; ToggleJoystickControl brings it back.
void BuildJoystick(engine::Transform& parent, engine::Transform& screen) {
    engine::Widget* area = ui::MakeArea("Joystick", &parent, 220, 220);
    Pin(*area, screen, 0, 0.5f, Margin + 110, 40, 220, 220);
    area->touchable = true;
    engine::Sprite* knob =
        ui::MakeSprite("Knob", &area->transform(), "Circle", engine::Color(1, 1, 1, 0.5f), 96, 96, 5);
    auto* joystick = area->gameObject().AddComponent<Joystick_Fenra>();
    joystick->JoystickObject = &knob->gameObject();
    joystick->MoveDistance = 70;
    joystick->isEnabled = false;
    knob->gameObject().SetActive(false);
}

// The dial sits at the top centre, between the button row and the counters: the bike rides in the
// lower middle of the screen, between the two thumbs' controls, and must stay in view.
// A dark face under the ring, and the speed on a darker plate, keep the dial readable over a bright
// sky or a white wall.
engine::Sprite* BuildSpeedometer(SceneBuild& build, engine::Transform& screen) {
    constexpr int size = 170;
    engine::Sprite* dial =
        ui::MakeSprite("Speedometer", &screen, "Ring", engine::Color(1, 1, 1, 0.9f), size, size, 2);
    Pin(*dial, screen, 0.5f, 1, 0, -Margin - size / 2, size, size);
    ui::MakeSprite("Face", &dial->transform(), "Circle", engine::Color(0.05f, 0.06f, 0.08f, 0.6f), size - 6,
                   size - 6, 1);
    engine::Sprite* plate = ui::MakeSprite("Plate", &dial->transform(), "Panel_Rounded",
                                           engine::Color(0.03f, 0.035f, 0.05f, 0.85f), 132, 36, 3);
    ui::At(plate->gameObject(), 0, -44);
    engine::GameObject* pivot = ui::Node("Needle Pivot", &dial->transform());
    engine::Sprite* needle =
        ui::MakeSprite("Needle", &pivot->transform(), "Needle", ui::colors::Gold, 14, 78, 4);
    needle->SetPivot(engine::Widget::Pivot::Bottom);
    pivot->transform().SetLocalEulerAngles({0, 0, 52});
    engine::Label* speed =
        ui::MakeLabel("Speed", &dial->transform(), "0 MPH", ui::fonts::Body, ui::colors::Text, 126, 32, 5);
    ui::At(speed->gameObject(), 0, -44);
    build.vehicles->IngameSpeedometerLabel = speed;
    build.vehicles->IngameSpeedometerNeedleTransform = &pivot->transform();
    return dial;
}

void BuildFuelBar(SceneBuild& build, engine::Transform& screen) {
    constexpr int width = 250, height = 24;
    engine::Widget* container = ui::MakeArea("Fuel", &screen, width + 44, 40);
    Pin(*container, screen, 0.5f, 0, 0, 32, width + 44, 40);
    engine::Sprite* icon =
        ui::MakeSprite("Icon", &container->transform(), "Gas Station", ui::colors::Gold, 34, 34, 3);
    ui::At(icon->gameObject(), -(width + 44) / 2.0f + 17, 0);
    engine::Sprite* track = ui::MakeSprite("Track", &container->transform(), "Panel_Rounded",
                                           ui::colors::Strip, width, height, 2);
    ui::At(track->gameObject(), 22, 0);
    engine::Sprite* fill =
        ui::MakeSprite("Fill", &track->transform(), "Panel_Rounded", ui::colors::Gold, width, height, 3);
    // The fuel manager moves the right anchor: a share of the track, 5 units in from its edge.
    fill->SetAnchor(&track->transform(), 0, 5, 0, 4, 1, -5, 1, -4);
    build.fuel->FuelbarForeground = fill;
    build.fuel->FuelContainer = &container->gameObject();
}

void BuildMessageLine(SceneBuild& build, engine::Transform& screen, engine::Widget& speedometer) {
    engine::Runtime::AwakeBatch batch;  // the side to keep clear is read when the line wakes
    engine::Sprite* line =
        ui::MakeSprite("Message", &screen, "Panel_Rounded", ui::colors::Strip, 660, 100, 10);
    // Below the speedometer, above the bike; each time a message shows, its top edge keeps clear of
    // the dial (on screens short enough to bring them together it gives up height instead).
    Pin(*line, screen, 0.5f, 1, 0, -270, 660, 100);
    auto* clear = line->gameObject().AddComponent<AdjustAtMinDistance>();
    clear->TargetWidget = &speedometer;
    clear->MarginDistance = 12;
    clear->SelfSideToAdjust = AdjustAtMinDistance::Sides::Top;
    clear->SelectedRunOn = AdjustAtMinDistance::RunOn::OnEnable;
    engine::Label* text = ui::MakeLabel("Text", &line->transform(), "", 30, ui::colors::Text, 620, 88, 11);
    ui::Stretch(*text, line->transform(), 20, 6, 20, 6);
    build.ingameMessages->MessageContainer = line;
    build.ingameMessages->MessageLabel = text;
}

}  // namespace

void BuildIngameScreen(SceneBuild& build) {
    ScreenParts screen = BeginScreen(build, {ScreenType::Ingame, "ingame", TopBar::ForceHide, Banner::None});
    engine::Transform& root = screen.root();
    GameManager& game = *build.game;

    // ---- menu buttons (touch only): pause; the bike-select button with its flash; camera and flip
    engine::GameObject* pauseGroup = ui::Node("Pause Button", &root);
    HudButton("Pause", pauseGroup->transform(), root, 0, "Pause", Action::IngamePause);
    engine::GameObject* menuGroup = ui::Node("Menu Buttons", &root);
    engine::Transform& menu = menuGroup->transform();
    ui::Button garage = HudButton("Garage", menu, root, 1, "Garage", Action::IngameGarage);
    engine::Sprite* glow =
        ui::MakeSprite("Flash", &garage.background->transform(), "Panel_Rounded", engine::Color(0, 0, 0, 1),
                       HudButtonSize + 16, HudButtonSize + 16, 3);
    auto* flash = glow->gameObject().AddComponent<engine::TweenColor>();
    flash->from = engine::Color(0, 0, 0, 1);
    flash->to = ui::colors::Gold;
    flash->duration = 0.45f;
    flash->style = engine::Tween::Style::PingPong;
    flash->SetEnabled(false);
    game.BikeSelectFlash = flash;
    HudButton("Workshop", menu, root, 2, "Wrench", Action::IngameWorkshop);
    HudButton("Camera", menu, root, 3, "Camera", Action::IngameCameraAngle);
    HudButton("Flip", menu, root, 4, "Flip", Action::IngameFlipVehicle);

    // ---- counters, speed, fuel and the message line
    MiscUIManager& misc = *build.misc;
    misc.ingameCreditsLabel = HudCounter("Credits", root, 0, "Credit");
    misc.ingameStarsLabel = HudCounter("Stars", root, 1, "Star");
    misc.ingameTrophiesLabel = HudCounter("Trophies", root, 2, "Trophy");
    misc.ingameJumpsLabel = HudCounter("Jumps", root, 3, "StuntJump");
    engine::Sprite* speedometer = BuildSpeedometer(build, root);
    BuildFuelBar(build, root);
    BuildMessageLine(build, root, *speedometer);

    // ---- touch driving controls for both hands
    engine::GameObject* drive = ui::Node("Touch Controls", &root);
    HandLayout right = BuildHand("Right Handed", drive->transform(), root, true);
    HandLayout left = BuildHand("Left Handed", drive->transform(), root, false);
    BuildJoystick(right.steering->transform(), root);
    game.RightHandedObjects = {right.root};
    game.LeftHandedObjects = {left.root};
    game.turnControls = {right.steering, left.steering};
    left.root->SetActive(false);

    // Shown only in touch mode; the first and the third start alike (active).
    game.ControllerInputToggleObjects = {drive, menuGroup, pauseGroup};
    EndScreen(build, screen);
}

// ---- pause and quit ---------------------------------------------------------------------------------

namespace {

// Each time the object shows it grows from 92 % to its full size in a sixth of a second.
void PopIn(engine::GameObject& object) {
    auto* grow = object.AddComponent<engine::TweenScale>();
    grow->from = {0.92f, 0.92f, 1};
    grow->to = engine::Vector3::one;
    grow->duration = 0.16f;
    grow->method = engine::Tween::Method::EaseOut;
    object.AddComponent<TweenOnEnable>();
}

// A dialog card centred on the screen over a dimmed game, with a title at its top; it pops in.
engine::Transform& Dialog(engine::Transform& screen, int width, int height, const char* title) {
    ui::MakeDim(&screen);
    engine::Transform& card = ui::MakeTitledCard(screen, width, height, title, height / 2.0f - 56);
    PopIn(card.gameObject());
    return card;
}

}  // namespace

void BuildPauseScreen(SceneBuild& build) {
    // The pause screen's advert is the square one beside the menu (banner slot 1); the smart banner
    // is left as it is (hidden in game).
    ScreenParts screen =
        BeginScreen(build, {ScreenType::Pause, "pause", TopBar::ForceHide, Banner::Unchanged});
    // Left to right: the cross-promotion tile, the menu card and the banner advert's area.
    constexpr int cardWidth = 500, cardHeight = 580;
    engine::Transform& card = Dialog(screen.root(), cardWidth, cardHeight, "PAUSED");
    ui::Pin(*card.gameObject().GetComponent<engine::Sprite>(), screen.root(), 0.5f, 0.5f, -165, 0, cardWidth,
            cardHeight);
    BuildSquareBannerArea(build, screen.root(), 360, 0, 520, 440);
    constexpr int width = 420, height = 74;
    screen.Highlight(ui::MakeButtonAt("Resume", card, ui::Primary, "RESUME", "Play", 0, 150, width, height,
                                      Action::PauseResume),
                     true);
    screen.Highlight(ui::MakeButtonAt("Garage", card, ui::Secondary, "GARAGE", "Garage", 0, 62, width, height,
                                      Action::PauseGarage));
    screen.Highlight(ui::MakeButtonAt("Workshop", card, ui::Secondary, "WORKSHOP", "Wrench", 0, -26, width,
                                      height, Action::PauseWorkshop));
    screen.Highlight(ui::MakeButtonAt("Change Controls", card, ui::Secondary, "CHANGE CONTROLS", "Tilt", 0,
                                      -114, width, height, Action::PauseChangeControls));
    ui::Button handed = ui::MakeButtonAt("Handed Mode", card, ui::Secondary, "Switch to left handed mode", "",
                                         -50, -210, 310, 62, [] {
                                             if (GameManager::Instance)
                                                 GameManager::Instance->ToggleHandedMode();
                                         });
    handed.caption->SetFontSize(ui::fonts::Small);
    build.game->HandedModeLabel = handed.caption;
    screen.Highlight(handed);
    // The quit screen opens over the pause screen, which stays paused underneath.
    ui::Button quit = ui::MakeButtonAt("Quit", card, ui::Danger, "QUIT", "", 160, -210, 100, 62, [] {
        if (GameManager::Instance) GameManager::Instance->SetBackscreenState(true);
    });
    quit.caption->SetFontSize(ui::fonts::Small);
    screen.Highlight(quit);
    // The slot's main advert, beside the card.
    IAS_Handler& advert = MakeAdvertTile(build, screen.root(), "Advert", 0, 200, -525, -10);
    screen.HighlightAdvert(advert);
    build.pauseAdvertTile = &advert.gameObject();
    EndScreen(build, screen);
}

void BuildBackscreen(SceneBuild& build) {
    ScreenParts screen = BeginScreen(
        build, {ScreenType::Backscreen, "backscreen", TopBar::Unchanged, Banner::Unchanged, false, 6});
    engine::Transform& card = Dialog(screen.root(), 720, 600, "LEAVING ALREADY?");
    engine::Label* body = ui::MakeLabel("Body", &card, "Your progress is saved.", ui::fonts::Body,
                                        ui::colors::TextDim, 640, 40, 2);
    ui::At(body->gameObject(), 0, 186);
    screen.Highlight(ui::MakeButtonAt("Resume", card, ui::Primary, "RESUME", "Play", -135, -222, 250, 76,
                                      Action::BackscreenResume),
                     true);
    screen.Highlight(ui::MakeButtonAt("Quit", card, ui::Danger, "QUIT", "Close", 135, -222, 250, 76,
                                      Action::BackscreenQuit));
    // The slot's extra positions, in a row under one heading; the heading shows with the first advert.
    engine::Label* heading = ui::MakeLabel("More Games", &card, "[b]MORE GAMES FROM US[/b]", ui::fonts::Small,
                                           ui::colors::Gold, 640, 32, 2);
    ui::At(heading->gameObject(), 0, 134);
    constexpr int side = 180, step = 220;
    for (int offset = 1; offset <= 3; ++offset) {
        const std::string name = "Advert " + std::to_string(offset);
        IAS_Handler& view = MakeAdvertTile(build, card, name.c_str(), offset, side,
                                           static_cast<float>((offset - 2) * step), -4, false);
        if (offset == 1) view.shownWithAdvert.push_back(heading);
        screen.HighlightAdvert(view);
    }
    // The pause screen's square advert (banner slot 1) sits where the dialog opens: it is hidden as
    // under an overlay while the dialog shows, and comes back as it was when the dialog closes.
    screen.data.linkedEvents.push_back([] {
        if (AdMob_Manager* ads = AdMob_Manager::instance;
            ads && ads->activeBannerRefId == DisplaySquareGoogleBannerSelfPos::kBannerSlot)
            ads->HideBannerAd(DisplaySquareGoogleBannerSelfPos::kBannerSlot, true);
    });
    screen.data.linkedHideEvents.push_back([] {
        if (AdMob_Manager* ads = AdMob_Manager::instance;
            ads && ads->activeBannerRefId == DisplaySquareGoogleBannerSelfPos::kBannerSlot &&
            ads->bannerOverlayDepth > 0)
            ads->ShowBannerAd(DisplaySquareGoogleBannerSelfPos::kBannerSlot, false);
    });
    // The pause screen stays under the quit screen; its advert tile, beside the dialog, would show.
    if (build.pauseAdvertTile) {
        const engine::Handle<engine::GameObject> tile = build.pauseAdvertTile;
        screen.data.linkedEvents.push_back([tile] {
            if (tile) tile->SetActive(false);
        });
        screen.data.linkedHideEvents.push_back([tile] {
            if (tile) tile->SetActive(true);
        });
    }
    EndScreen(build, screen);
}

void BuildOutOfFuelScreen(SceneBuild& build) {
    ScreenParts screen =
        BeginScreen(build, {ScreenType::OutOfFuel, "out_of_fuel", TopBar::ForceHide, Banner::Bottom});
    engine::Transform& card = Dialog(screen.root(), 620, 480, "OUT OF FUEL!");
    engine::Sprite* pump = ui::MakeSprite("Pump", &card, "Gas Station", ui::colors::Gold, 110, 110, 2);
    // The pump beats every two seconds while the tank fills.
    auto* beat = pump->gameObject().AddComponent<engine::TweenScale>();
    beat->from = {1.15f, 1.15f, 1};
    beat->to = engine::Vector3::one;
    beat->duration = 0.35f;
    beat->method = engine::Tween::Method::EaseOut;
    auto* replay = pump->gameObject().AddComponent<TweenOnEnable>();
    replay->AutoReplay = true;
    replay->AutoReplayDelay = 2;
    ui::At(pump->gameObject(), 0, 70);
    engine::Label* body = ui::MakeLabel("Body", &card, "Hang on while the tank is filled up.",
                                        ui::fonts::Body, ui::colors::TextDim, 540, 40, 2);
    ui::At(body->gameObject(), 0, -20);

    ui::Button refuel = ui::MakeButtonAt("Refuel", card, ui::Secondary, "Refueling", "Gas Station", 0, -110,
                                         420, 88, Action::RefuelContinue);
    refuel.caption->SetAlignment(engine::Label::Alignment::Left);
    ui::Bar meter = ui::MakeBar("Meter", &card, 420, 12, ui::colors::Gold, 6);
    ui::At(meter.track->gameObject(), 0, -172);
    auto* button = refuel.object->AddComponent<RefuelingButton>();
    button->FuelingLabel = refuel.caption;
    button->FuelingSprite = refuel.icon;
    button->RefuelMeter = meter.fill;
    button->LabelWaitColor = ui::colors::TextDim;
    button->LabelReadyColor = ui::colors::Gold;
    screen.Highlight(refuel, true);
    EndScreen(build, screen);
}

}  // namespace scene
