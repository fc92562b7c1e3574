/*
 * Steers the game to a chosen place by tapping its own buttons through the script player. Parse
 * turns the option's text into a destination, and the constructor holds the script. From then on
 * AfterFrame does one step per frame: check for arrival, answer whatever lies over the game, watch
 * the time limit, then ask ButtonOn for a path and have TapButton tap it. The route ends either by
 * arriving, which releases the script, or through Stop, which keeps the reason and stops the loop.
 */
#include "app/StartRoute.h"

#include <charconv>

#include <fmt/format.h>

#include "app/GameTraceKeys.h"
#include "core/GameManager.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/input/ScriptPlayer.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "platform/sdk/LocalConsentService.h"
#include "platform/widgets/Overlay.h"
#include "platform/widgets/Widget.h"
#include "platform/widgets/WidgetRoot.h"
#include "scene/SceneContent.h"
#include "ui/ScreenData.h"
#include "world/MapSelectionManager.h"

namespace app {
namespace {

// A screen gets this many frames to lay out and settle before it is tapped; a tap that changed
// nothing is repeated after kRetapSeconds.
constexpr int kSettleFrames = 3;
constexpr double kRetapSeconds = 1.0;

}  // namespace

std::variant<StartRoute::Destination, std::string> StartRoute::Parse(std::string_view text) {
    if (text == "garage") return Destination{Place::Garage};
    if (text == "workshop") return Destination{Place::Workshop};
    if (text == "levelselect") return Destination{Place::LevelSelect};
    if (text.starts_with("map:")) {
        const std::string_view number = text.substr(4);
        int map = -1;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), map);
        // Both tests are needed: "map:" gives an error, while "map:1x" reads 1 without one but
        // stops short of the end. "map:-1" is a valid number and is turned away by the range test
        // below.
        if (error != std::errc() || end != number.data() + number.size())
            return fmt::format("'{}' is not a map number", number);
        if (map == GameManager::GarageMapId) return "map 3 is the garage: use --start garage";
        if (map < 0 || map > 2) return fmt::format("there is no map {} (the cities are 0, 1 and 2)", map);
        return Destination{Place::Map, map};
    }
    return fmt::format("'{}' is not garage, workshop, levelselect or map:N", text);
}

StartRoute::StartRoute(Destination destination, engine::ScriptPlayer& taps, engine::FrameLoop& loop)
    : destination_(destination), taps_(taps), loop_(loop) {
    taps_.SetHeld(true);
    // The name doubles as the path of the city's button on the level select. If the content lists
    // no such map it stays empty, so the route taps nothing there and runs into the time limit.
    if (destination_.place == Place::Map) {
        const SceneContent content = SceneContent::Load(SceneContent::Directory());
        if (static_cast<size_t>(destination_.map) < content.maps.size())
            mapName_ = content.maps[static_cast<size_t>(destination_.map)].name;
    }
}

// Relies on AfterFrame having checked ScreenManager::instance. For a map the id must match as
// well, since being in the game on another map is not arrival.
bool StartRoute::Reached() const {
    const Screen active = ScreenManager::instance->activeScreen;
    switch (destination_.place) {
        case Place::Garage:
            return active == Screen::BikeSelect;
        case Place::Workshop:
            return active == Screen::BikeCustomise;
        case Place::LevelSelect:
            return active == Screen::LevelSelect;
        case Place::Map:
            return active == Screen::Ingame && GameManager::Instance &&
                   GameManager::Instance->ActiveMapID == destination_.map;
    }
    return false;
}

// Serves only the time-out message; it does not steer the route. A route to a map that is stuck on
// the level select is reported as waiting for the loading screen.
StartRoute::Screen StartRoute::NextAfter(Screen screen) const {
    const bool toMap = destination_.place == Place::Map;
    switch (screen) {
        case Screen::AdPersonalisation:
            return Screen::BikeSelect;
        case Screen::BikeSelect:
            return Screen::BikeCustomise;
        case Screen::BikeCustomise:
            return Screen::LevelSelect;
        case Screen::LevelSelect:
            return Screen::Loading;
        case Screen::ControlSelect:
            return Screen::Pause;
        case Screen::Pause:
            return Screen::Ingame;
        default:
            if (!toMap) return Screen::BikeSelect;
            return GameManager::Instance && GameManager::Instance->ActiveMapID == destination_.map
                       ? Screen::Ingame
                       : Screen::BikeSelect;
    }
}

// An empty answer means there is nothing to tap, either because the route should wait or because
// it has just been stopped here. That second case is why the method is not const.
std::string StartRoute::ButtonOn(Screen screen) {
    const bool beyondGarage = destination_.place != Place::Garage;
    const bool toMap = destination_.place == Place::Map;
    switch (screen) {
        case Screen::AdPersonalisation:
            return "Card/Continue";
        case Screen::BikeSelect:
            return beyondGarage ? "Continue" : "";
        case Screen::BikeCustomise:
            return destination_.place == Place::LevelSelect || toMap ? "Continue" : "";
        case Screen::LevelSelect:
            if (!toMap) return "";
            // A missing MapSelectionManager counts as locked.
            if (destination_.map == 1 &&
                !(MapSelectionManager::instance && MapSelectionManager::instance->isMap1Unlocked)) {
                Stop(kRefused,
                     fmt::format("--start map:1: {} is locked (earn it or buy it in the game first)",
                                 mapName_));
                return "";
            }
            if (destination_.map == 2) {
                Stop(kRefused, fmt::format("--start map:2: {} is not available yet", mapName_));
                return "";
            }
            return mapName_;
        case Screen::ControlSelect:
            return "Card/Control Method Step/Buttons";
        case Screen::Pause:
            return toMap ? "Card/Resume" : "";
        default:
            return "";
    }
}

void StartRoute::AfterFrame() {
    if (arrived_ || !failure_.empty() || !ScreenManager::instance) return;
    if (Reached()) {
        arrived_ = true;
        taps_.SetHeld(false);
        return;
    }
    const double now = engine::Time::unscaledTimeAsDouble();
    // Ends the frame while an overlay is being answered, so the screen beneath is neither tapped
    // nor counted as settling. screenSince_ is left alone, so that time still counts towards the
    // limit.
    if (AnswerOverlay(now)) return;
    const Screen active = ScreenManager::instance->activeScreen;
    // Forgetting lastPath_ matters because the garage and the workshop both use "Continue":
    // without it, the workshop's first tap would be held back as a repeat of the garage's.
    if (active != screen_) {
        screen_ = active;
        screenSince_ = now;
        framesOnScreen_ = 0;
        lastPath_.clear();
    }
    ++framesOnScreen_;
    if (now - screenSince_ >= kStepSeconds) {
        Stop(kStepTimedOut, fmt::format("--start: the {} screen did not come within {} s (still on {})",
                                        GameTraceKeys::ScreenName(NextAfter(active)), kStepSeconds,
                                        GameTraceKeys::ScreenName(active)));
        return;
    }
    // The count is already 1 on the frame a screen is first seen, so the first tap can come on the
    // third frame.
    if (framesOnScreen_ < kSettleFrames) return;
    std::string path = ButtonOn(active);
    // The chooser's second step replaces the first on the same screen.
    if (active == Screen::ControlSelect) {
        ScreenData* data = ScreenManager::instance->GetScreenByType(active);
        engine::Transform* method = data ? data->screenObj->transform().Find(path) : nullptr;
        // This differs from the path tapped last, so the second step is tapped without waiting out
        // kRetapSeconds.
        if (!method || !method->gameObject().activeInHierarchy()) path = "Card/Handed Mode Step/Right Handed";
    }
    if (path.empty() || (path == lastPath_ && now - lastTap_ < kRetapSeconds)) return;
    // Only a tap that was really made is noted, so a button that is not yet there or not active is
    // tried again on the next frame.
    if (TapButton(active, path)) {
        lastTap_ = now;
        lastPath_ = path;
    }
}

bool StartRoute::TapButton(Screen screen, const std::string& path) {
    ScreenData* data = ScreenManager::instance->GetScreenByType(screen);
    if (!data || !data->screenObj) return false;
    engine::Transform* found = data->screenObj->transform().Find(path);
    auto* widget = found ? found->gameObject().GetComponent<engine::Widget>() : nullptr;
    if (!widget || !widget->root() || !found->gameObject().activeInHierarchy()) return false;
    const auto corners = widget->worldCorners();
    // The midpoint of two opposite corners is the button's centre. Widgets measure y up from the
    // bottom and taps down from the top: on a screen 720 high, y 100 becomes 620.
    const engine::Vector2 pixel = widget->root()->WorldToScreen((corners[0] + corners[2]) * 0.5f);
    taps_.Tap({pixel.x, static_cast<float>(engine::Screen::height()) - pixel.y});
    return true;
}

bool StartRoute::AnswerOverlay(double now) {
    engine::Overlay& overlay = engine::Overlay::Get();
    if (!overlay.takesAllInput()) return false;
    // The consent form's first button agrees; a full-screen advert's only button closes it.
    engine::Overlay::ItemId item = engine::LocalConsentService::Get().showingForm();
    // With no consent form up, the item of the advert being shown is used instead.
    if (!item) item = engine::LocalAdNetwork::Get().OverlayItemOf(engine::LocalAdNetwork::Get().showingAd());
    const engine::Rect button = overlay.GetButtonRect(item, 0);
    if (button.width <= 0) return false;  // something else is up: the screen's own time limit runs on
    // lastOverlayTap_ starts at -1, so even at time 0 a full second has passed and the first tap
    // goes out at once. Between taps the method still answers true, which keeps AfterFrame off the
    // screen beneath.
    if (now - lastOverlayTap_ >= kRetapSeconds) {
        lastOverlayTap_ = now;
        taps_.Tap({button.x + button.width / 2, button.y + button.height / 2});
    }
    return true;
}

void StartRoute::Stop(int status, std::string message) {
    // The first reason stands: a later call changes neither the message nor the status. A
    // non-empty failure_ also makes AfterFrame return at once, with the script still held.
    if (!failure_.empty()) return;
    failure_ = std::move(message);
    loop_.Stop(status);
}

}  // namespace app
