// What the pieces of the main scene share while it is built: the content, the managers whose fields
// the interface wires, and the interface roots; and the shape every screen is built in.
#pragma once

#include <string>
#include <vector>

#include "scene/SceneContent.h"
#include "scene/UiKit.h"
#include "ui/ScreenData.h"
#include "ui/ScreenManager.h"

namespace engine {
class Panel;
class Widget;
class WidgetRoot;
}  // namespace engine

class AdMob_Manager;
class CameraManager;
class CashManager;
class ClickLockManager;
class ControlSelectManager;
class FuelManager;
class GameManager;
class IAS_Handler;
class IASFrameLoader;
class IASLinkOpener;
class IngameMessageManager;
class InputManager;
class MapLoadingManager;
class MapSelectionManager;
class RatingPopupManager;
class ScreenshotManager;
class MessagePopupManager;
class MiscUIManager;
class ScreenOptionHighlightHandler;
class SoundManager;
class TrafficLaneManagerRuntime;
class VehicleManager;
struct CityMap;

namespace scene {

struct SceneBuild {
    explicit SceneBuild(const SceneContent& content) : content(content) {}

    const SceneContent& content;

    // ---- the managers (created first, wired by the interface)
    GameManager* game = nullptr;
    ScreenManager* screens = nullptr;
    CashManager* cash = nullptr;
    FuelManager* fuel = nullptr;
    InputManager* input = nullptr;
    ControlSelectManager* controlSelect = nullptr;
    MessagePopupManager* popup = nullptr;
    IngameMessageManager* ingameMessages = nullptr;
    ClickLockManager* clickLock = nullptr;
    SoundManager* sound = nullptr;
    MiscUIManager* misc = nullptr;
    MapSelectionManager* mapSelection = nullptr;
    MapLoadingManager* mapLoading = nullptr;
    VehicleManager* vehicles = nullptr;
    AdMob_Manager* ads = nullptr;
    CameraManager* camera = nullptr;
    TrafficLaneManagerRuntime* traffic = nullptr;
    RatingPopupManager* rating = nullptr;
    ScreenshotManager* screenshots = nullptr;
    // The cross-promotion parts the advert views use (on the manager's object): animation frames and
    // link opening.
    IASFrameLoader* promotionFrames = nullptr;
    IASLinkOpener* promotionLinks = nullptr;
    // The pause screen's advert tile, hidden while the quit screen is open over the pause screen.
    engine::GameObject* pauseAdvertTile = nullptr;

    // ---- the interface
    engine::WidgetRoot* uiRoot = nullptr;
    // Where the screens live: the panel kept clear of a display cut-out.
    engine::Panel* screenArea = nullptr;
    // Above the screens: the top bar, the popup, the click lock, the advert wait screen.
    engine::Transform* overlays = nullptr;
    // The smart banner's strips along the top and the bottom edge (shown with the screens that put
    // the banner there, which keep clear of them).
    engine::Widget* topBannerStrip = nullptr;
    engine::Widget* bottomBannerStrip = nullptr;

    // What makes the scene unplayable (a city that cannot be read, say), each already logged. The
    // game stops when any is found, rather than running an empty world.
    std::vector<std::string> failures;
};

// ---- the parts of the main scene, built in this order
// Every manager object, with the values content gives them.
void BuildManagers(SceneBuild& build);
// The interface root, the screen area, every screen and the overlays.
void BuildInterface(SceneBuild& build);
// One root object and one spawn point per map id 0 to 3.
void BuildMaps(SceneBuild& build);
// What the playable bike is built with: stat ranges, surfaces, sound and wheel-particle templates, and
// the skid-mark renderer.
void BuildBikeParts(SceneBuild& build);
// The main camera with its lens and water detector (among the managers, before the interface).
CameraManager* BuildMainCamera(const SceneContent& content);
// The device and store services on one object, configured from the settings.
void BuildServices(SceneBuild& build);
// What the camera reaches in the interface and the garage: the panels it refreshes, the underwater
// overlay, the camera drag areas and the showroom's starting pose.
void WireCamera(SceneBuild& build);
// The traffic runtime's settings, vehicle templates, effects and driver names (after the maps, whose
// layer names the settings use).
void BuildTraffic(SceneBuild& build);
// A city's road network for the traffic of map `mapId`, under the map's root.
void BuildTrafficNetwork(SceneBuild& build, int mapId, const CityMap& city, engine::Transform& mapRoot);

// One screen under construction: its panel (the screen's root object), its record and its controller
// highlight list (made with the first button put in it; screens without buttons have none).
struct ScreenParts {
    ScreenData data;
    engine::Panel* panel = nullptr;
    ScreenOptionHighlightHandler* highlight = nullptr;

    engine::Transform& root() const;
    // Adds a button to the highlight list; `starting` makes it the entry highlighted first.
    void Highlight(const ui::Button& button, bool starting = false);
    // Adds a cross-promotion advert view to the highlight list.
    void HighlightAdvert(IAS_Handler& view);
};

struct ScreenRules {
    ScreenManager::ScreenType type;
    const char* analyticsScreenName;
    ScreenManager::MenuTopBarMode menuTopBar;
    ScreenManager::SmartAdPositions banner;
    bool backButtonLeadsToScreen = false;
    int depth = 0;
};

// Creates the screen's panel over the screen area.
ScreenParts BeginScreen(SceneBuild& build, const ScreenRules& rules);
// Hides the screen (screens start closed) and hands its record to the screen manager.
void EndScreen(SceneBuild& build, ScreenParts& screen);

}  // namespace scene
