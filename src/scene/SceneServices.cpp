// The device and store services: the native bridge, analytics and push messaging, store detection,
// the rating prompt, server time, screenshots and sharing, all on one object. Their store pages,
// hosts and flags are settings, so a build or a machine can change them without code.
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Settings.h"
#include "scene/SceneBuild.h"
#include "services/CrossPlatformManager.h"
#include "services/FirebaseManager.h"
#include "services/RatingPopupManager.h"
#include "services/ScreenshotManager.h"
#include "services/SecureTimeManager.h"
#include "services/ShareManager.h"
#include "services/VanticCore.h"

namespace scene {

void BuildServices(SceneBuild& build) {
    using engine::Settings;
    const bool debug = Settings::GetBool("services.debug");
    engine::GameObject* services = engine::GameObject::Create("Services");
    services->AddComponent<VanticCore>();

    auto* firebase = services->AddComponent<FirebaseManager>();
    firebase->debugMode = debug;
    firebase->androidPackageName = engine::Application::identifier();
    firebase->uniqueGameIdentifier = Settings::GetString("services.unique_game_id", "com.vantic.drivora");

    auto* stores = services->AddComponent<CrossPlatformManager>();
    stores->targetAndroidStore = Settings::GetInt("store.target", 0);
    stores->debugLogging = debug;

    RatingPopupManager& rating = *(build.rating = services->AddComponent<RatingPopupManager>());
    rating.googlePlayHost = Settings::GetString("store.google_play_host", "play.google.com");
    rating.googlePlayDevUrl = Settings::GetString(
        "store.google_play_dev_url", "https://" + rating.googlePlayHost + "/store/apps/developer?id=Vantic");
    rating.samsungDevUrl = Settings::GetString("store.samsung_dev_url", "samsungapps://SellerDetail/vantic");
    rating.uptodownDevUrl = Settings::GetString("store.uptodown_dev_url", "https://vantic.en.uptodown.com");
    rating.uptodownAppUrl =
        Settings::GetString("store.uptodown_app_url", "https://drivora.en.uptodown.com/android");
    rating.debugLogging = debug;

    services->AddComponent<SecureTimeManager>()->debugMode = debug;
    build.screenshots = services->AddComponent<ScreenshotManager>();
    build.screenshots->launchLinkBase =
        Settings::GetString("services.launch_link_base", "https://vantic.invalid");
    services->AddComponent<ShareManager>();
}

}  // namespace scene
