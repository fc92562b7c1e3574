// What shows above every screen: the message popup, the click lock with its skip button, and the
// screen the ad manager shows while an interstitial loads.
#include "ads/AdMob_Manager.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TweenAlpha.h"
#include "scene/SceneBuild.h"
#include "scene/Screens.h"
#include "ui/ClickLockManager.h"
#include "ui/MessagePopupManager.h"
#include "ui/ScreenOptionHighlightHandler.h"

namespace scene {

namespace {

// Panel depths of the three overlays, lowest to highest. Keep this order, so that a click lock
// taken while a question is open still covers it.
constexpr int PopupDepth = 40;
constexpr int ClickLockDepth = 50;
constexpr int InterstitialWaitDepth = 60;

// The label fades from full to 0.3 opacity in 0.8 seconds and back in the same time, so one pulse
// takes 1.6 seconds. The caller has to pin it in place.
engine::Label* PulsingLabel(const char* name, engine::Transform& parent, const char* text, int fontSize) {
    engine::Label* label = ui::MakeLabel(name, &parent, text, fontSize, ui::colors::TextDim, 600, 50, 3);
    auto* pulse = label->gameObject().AddComponent<engine::TweenAlpha>();
    pulse->from = 1;
    pulse->to = 0.3f;
    pulse->duration = 0.8f;
    pulse->style = engine::Tween::Style::PingPong;
    return label;
}

// A highlight list of the popup; it sits on a button group, so it works only while that group shows.
void PopupHighlight(engine::GameObject& group, std::initializer_list<const ui::Button*> buttons) {
    auto* list = group.AddComponent<ScreenOptionHighlightHandler>();
    list->IsPopupMessage = true;
    for (const ui::Button* button : buttons) list->Buttons.push_back(ui::Entry(*button));
}

}  // namespace

// Builds the one popup that messages and questions share, then hands its parts to the manager,
// which must already be in build.popup.
void BuildMessagePopup(SceneBuild& build) {
    engine::Panel* panel = ui::MakePanel("Message Popup", build.overlays, PopupDepth, build.overlays);
    engine::Transform& root = panel->transform();
    engine::GameObject* container = ui::Node("Container", &root);
    engine::Transform& box = container->transform();
    ui::MakeDim(&box)->SetAnchor(&root, 0, 0, 0, 0);

    constexpr int width = 680, height = 420;
    // Positions inside the card count from its centre, so a height of 420 gives 210 each way. The
    // title fills 122 to 178, the body -75 to 115 and the buttons -178 to -102; a much taller body
    // would run into them.
    engine::Sprite* card = ui::MakeCard("Card", &box, width, height, 0);
    ui::Pin(*card, root, 0.5f, 0.5f, 0, 0, width, height);
    engine::Transform& face = card->transform();
    engine::Label* title =
        ui::MakeLabel("Title", &face, "", ui::fonts::Heading, ui::colors::Gold, width - 60, 56, 2);
    ui::At(title->gameObject(), 0, 150);
    engine::Label* body =
        ui::MakeLabel("Body", &face, "", ui::fonts::Body, ui::colors::Text, width - 70, 190, 2);
    // The body box is 610 by 190; a longer message shrinks to fit instead of spilling over the
    // title and the buttons.
    body->SetOverflow(engine::Label::Overflow::ShrinkContent);
    ui::At(body->gameObject(), 0, 20);

    MessagePopupManager& popup = *build.popup;
    auto group = [&](const char* name) { return ui::Node(name, &face); };
    // Each button gets its own group, so the choice between one button and two is made by
    // switching groups, without touching the card.
    engine::GameObject* okGroup = group("Ok");
    engine::GameObject* yesGroup = group("Yes");
    engine::GameObject* noGroup = group("No");
    // Ok carries the same button type as Yes, so a press on either reaches the handler as the same
    // kind of action.
    ui::Button ok = ui::MakeButton("Ok Button", &okGroup->transform(), ui::Primary, "Ok", "", 300, 76,
                                   ButtonHandler::ButtonType::PopupMessageYesButton);
    ui::At(*ok.object, 0, -140);
    // With 290 wide buttons centred at 155 and -155, Yes covers 10 to 300 and No -300 to -10. That
    // leaves a gap of 20 and stays inside the card's half width of 340.
    ui::Button yes = ui::MakeButton("Yes Button", &yesGroup->transform(), ui::Primary, "Yes", "", 290, 76,
                                    ButtonHandler::ButtonType::PopupMessageYesButton);
    ui::At(*yes.object, 155, -140);
    ui::Button no = ui::MakeButton("No Button", &noGroup->transform(), ui::Secondary, "No", "", 290, 76,
                                   ButtonHandler::ButtonType::PopupMessageNoButton);
    ui::At(*no.object, -155, -140);
    // The question's two buttons show and hide together, so their list rides on the yes group.
    PopupHighlight(*okGroup, {&ok});
    PopupHighlight(*yesGroup, {&yes, &no});

    popup.Container = container;
    popup.TitleLabel = title;
    popup.BodyLabel = body;
    popup.OkContainer = okGroup;
    popup.YesContainer = yesGroup;
    popup.NoContainer = noGroup;
    popup.OkLabel = ok.caption;
    popup.YesLabel = yes.caption;
    popup.NoLabel = no.caption;
    // Only the container is hidden. The panel's own object stays active, so activating the
    // container is enough to show the popup.
    container->SetActive(false);
}

void BuildClickLock(SceneBuild& build) {
    engine::Panel* panel = ui::MakePanel("Click Lock", build.overlays, ClickLockDepth, build.overlays);
    engine::Transform& root = panel->transform();
    engine::GameObject* container = ui::Node("Container", &root);
    engine::Transform& box = container->transform();
    engine::Sprite* background = ui::MakeDim(&box, engine::Color(0.02f, 0.02f, 0.03f, 1));
    background->SetAnchor(&root, 0, 0, 0, 0);

    engine::Sprite* spinner = ui::MakeSprite("Emblem", &box, "Motorbike", ui::colors::Gold, 110, 110, 2);
    ui::Pin(*spinner, root, 0.5f, 0.5f, 0, 110, 110, 110);
    engine::Label* text = ui::MakeLabel("Text", &box, "", 40, ui::colors::Text, 900, 200, 3);
    text->SetOverflow(engine::Label::Overflow::ShrinkContent);
    ui::Pin(*text, root, 0.5f, 0.5f, 0, -40, 900, 200);

    // The skip button hangs on a node with its own hidden state. Showing the lock's container does
    // not reveal it; skipOverlay has to be activated as well.
    engine::GameObject* skip = ui::Node("Skip", &box);
    ui::Button skipButton = ui::MakeButton("Skip Button", &skip->transform(), ui::Secondary, "SKIP", "Close",
                                           260, 76, ButtonHandler::ButtonType::ClickLockSkip);
    ui::Pin(*skipButton.background, root, 0.5f, 0, 0, 90, 260, 76);
    skip->SetActive(false);

    ClickLockManager& lock = *build.clickLock;
    lock.container = container;
    lock.centerText = text;
    lock.skipOverlay = skip;
    lock.background = background;
    container->SetActive(false);
}

void BuildInterstitialWaitScreen(SceneBuild& build) {
    engine::Panel* panel =
        ui::MakePanel("Interstitial Wait", build.overlays, InterstitialWaitDepth, build.overlays);
    engine::Transform& root = panel->transform();
    ui::MakeDim(&root, engine::Color(0, 0, 0, 0.96f));
    engine::Label* heading =
        ui::MakeLabel("Heading", &root, "ADVERTISEMENT", ui::fonts::Heading, ui::colors::Text, 600, 50, 3);
    ui::Pin(*heading, root, 0.5f, 0.5f, 0, 30, 600, 50);
    engine::Label* wait = PulsingLabel("Wait", root, "LOADING...", ui::fonts::Body);
    ui::Pin(*wait, root, 0.5f, 0.5f, 0, -30, 600, 50);
    // The ad manager gets the panel's own object, not a container inside it, so this single object
    // switches the whole screen on and off.
    build.ads->interstitialWaitScreen = &panel->gameObject();
    panel->gameObject().SetActive(false);
}

}  // namespace scene
