// The manager objects of the main scene. The collectable and vehicle managers come before the save
// data, whose creation sizes the progress record by their lists.
#include <array>
#include <string_view>

#include "ads/AdMob_Manager.h"
#include "ads/PersonalisationManager.h"
#include "ads/RewardAdManager.h"
#include "core/AccelerometerManager.h"
#include "core/CashManager.h"
#include "core/ControlSelectManager.h"
#include "core/FuelManager.h"
#include "core/GameManager.h"
#include "core/InputButtonMapFile.h"
#include "core/InputManager.h"
#include "core/MainThreadDispatcher.h"
#include "core/SaveDataManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "promo/IASFrameLoader.h"
#include "promo/IASLinkOpener.h"
#include "promo/IAS_Manager.h"
#include "scene/SceneBuild.h"
#include "traffic/TrafficLaneManagerRuntime.h"
#include "ui/ClickLockManager.h"
#include "ui/IngameMessageManager.h"
#include "ui/MessagePopupManager.h"
#include "ui/ScreenManager.h"
#include "ui/SoundManager.h"
#include "vehicle/CameraManager.h"
#include "vehicle/VehicleManager.h"
#include "world/CityMapLoader.h"
#include "world/CollectableManager.h"
#include "world/CollectableModels.h"
#include "world/MapLoadingManager.h"
#include "world/MapSelectionManager.h"
#include "world/MiscUIManager.h"

namespace scene {

namespace {

// The ad unit ids of this build: the local ad network answers them. Slot 0 of the banners is the
// screens' smart banner, slot 1 the pause screen's square banner.
// The local ad network fills every unit id; the stores outside Google Play ask for their own units.
AdMob_Manager::PlatformAdData LocalAdUnitsOf(const std::string& prefix) {
    AdMob_Manager::PlatformAdData units;
    units.appId = prefix + "-app~drivora";
    // The outer list holds the slots and each inner list the unit ids of one slot. Here a single
    // interstitial slot has three ids; with the prefix "local" the first is
    // "local/interstitial/high".
    units.interstitialFloorData = {
        {{prefix + "/interstitial/high", prefix + "/interstitial/mid", prefix + "/interstitial/low"}}};
    // Two slots, told apart by position, so swapping them would swap the smart and the square
    // banner.
    units.bannerFloorData = {{{prefix + "/banner/high", prefix + "/banner/low"}},
                             {{prefix + "/square/high", prefix + "/square/low"}}};
    units.rewardFloorData = {{{prefix + "/reward/high", prefix + "/reward/low"}}};
    units.rewardedInterstitialFloorData = {{{prefix + "/rewarded_interstitial"}}};
    return units;
}

// A separate prefix per platform keeps the ids distinct: "local/banner/high" and
// "local-3p/banner/high" are the same slot and level on different stores.
AdMob_Manager::PlatformData LocalAdUnits() {
    AdMob_Manager::PlatformData data;
    data.AndroidAdData = LocalAdUnitsOf("local");
    data.ThirdPartyAndroidAdData = LocalAdUnitsOf("local-3p");
    data.IosAdData = LocalAdUnitsOf("local-ios");
    return data;
}

// Creates an object of its own for one manager and returns the component. Callers set its fields
// afterwards, so a component that reads a field while it is being added sees the default, not the
// content value.
template <typename T>
T* Manager(const char* name) {
    return engine::GameObject::Create(name)->AddComponent<T>();
}

// SoundList names, in SoundList order.
constexpr std::array<std::string_view, 14> SoundNames = {
    "Explosion1",   "Explosion2",   "MissileLaunch", "WaterSplash",    "BulletFire",
    "SirenStinger", "SirenWail",    "SirenYelp",     "OutOfAmmoClick", "NotificationBeep",
    "MenuMusic",    "NitroInitial", "WingOut",       "WingIn"};

// One audio source per named sound; clips and mixers come from the audio system when there is one
// (headless runs without audio keep the sources silent).
void BuildSounds(SceneBuild& build) {
    SoundManager& sound = *build.sound;
    engine::AudioSystem* audio = engine::AudioSystem::Current();
    if (audio) {
        sound.MainAudioMixer = &audio->mainMixer();
        sound.SportAudioMixer = &audio->sportMixer();
    }
    // Walks the fixed names rather than the file, so the order of entries in sounds.json does not
    // affect the order of SourceList.
    for (std::string_view name : SoundNames) {
        const SceneContent::SoundSource* entry = nullptr;
        for (const auto& candidate : build.content.sounds) {
            // The search runs on after a match, so of two entries with the same name the later one
            // is used.
            if (candidate.name == name) entry = &candidate;
        }
        if (!entry) {
            engine::Log::Warning("Scene: sounds.json has no sound \"{}\"; it stays silent.", name);
            // An empty slot keeps the later indices in step with SoundList. Without it, a missing
            // "WaterSplash" (index 3) would move "BulletFire" from 4 to 3 and each later sound
            // down by one.
            sound.SourceList.emplace_back();
            continue;
        }
        auto* source = engine::GameObject::Create(std::string(name), &sound.transform())
                           ->AddComponent<engine::AudioSource>();
        // Sources are created at launch, so they must not start by themselves.
        source->playOnAwake = false;
        source->loop = entry->loop;
        source->volume = entry->volume;
        source->pitch = entry->pitch;
        if (audio) {
            source->SetClip(audio->sounds().Find(entry->clip));
            // Only the exact name "Sport" picks the sport mixer; any other group name, misspelt
            // ones included, goes to the main mixer.
            engine::AudioMixer& mixer =
                entry->mixerGroup == "Sport" ? audio->sportMixer() : audio->mainMixer();
            source->SetOutputAudioMixerGroup(&mixer.masterGroup());
        }
        sound.SourceList.emplace_back(source);
    }
}

void BuildInput(SceneBuild& build) {
    const std::string path = build.content.contentDirectory + "/ButtonMap.json";
    auto rows = InputButtonMapFile::Load(path);
    // Failure is not fatal: ButtonMap keeps what it held and the build goes on.
    if (!rows) {
        engine::Log::Error("Scene: the input mapping table cannot be used ({}); only touch input works.",
                           rows.error());
        return;
    }
    build.input->ButtonMap = std::move(*rows);
}

}  // namespace

// Creates the managers and copies the content values into them, storing in `build` those that
// later steps need. BuildInterface and WireCamera dereference entries such as the game, screens
// and camera without a check, so this has to run before them.
void BuildManagers(SceneBuild& build) {
    const SceneContent& content = build.content;
    Manager<MainThreadDispatcher>("MainThreadDispatcher");

    auto* collectables = Manager<CollectableManager>("CollectableManager");
    // The placement table comes from the city map folder, not from the content directory used for
    // the vehicle catalogue on the next lines.
    collectables->LoadPlacementTable(CityMapLoader::Directory() + "/collectables.json");
    CollectableModels::Assign(*collectables);
    // Vehicles and collectables must both have their lists loaded before SaveDataManager is
    // created below; a later load would leave the progress record sized for the shorter lists.
    build.vehicles = Manager<VehicleManager>("VehicleManager");
    build.vehicles->LoadCatalogue(content.contentDirectory);
    auto* save = Manager<SaveDataManager>("SaveDataManager");
    save->EncryptionKey = engine::Settings::GetString(SaveDataManager::EncryptionKeySetting);

    // Stores the pointer in `build` and binds a reference to the same manager in one step.
    GameManager& game = *(build.game = Manager<GameManager>("GameManager"));
    game.mapSize = content.mapSize;
    game.MaxInterstitialWaitTime = content.maxInterstitialWaitTime;
    game.AlwaysAskControlSelection = content.alwaysAskControlSelection;
    game.AskControlSelectionFirstLaunch = content.askControlSelectionFirstLaunch;
    // Load has already combined the tuning value with the application's own television flag, so
    // this is the final answer.
    game.IsAndroidTVBuild = content.isAndroidTVBuild;

    build.cash = Manager<CashManager>("CashManager");
    build.cash->rewardTimeInSeconds = content.rewardTimeInSeconds;
    build.fuel = Manager<FuelManager>("FuelManager");
    build.fuel->MaxFuel = content.maxFuel;
    // Starts with a full tank. Setting MaxFuel alone would leave the remaining fuel at its own
    // default, which need not match the tuned maximum.
    build.fuel->RemainingFuel = content.maxFuel;

    build.input = Manager<InputManager>("InputManager");
    // Needs build.input from the line above, as it writes the mapping table straight into it.
    BuildInput(build);
    Manager<AccelerometerManager>("AccelerometerManager");
    build.controlSelect = Manager<ControlSelectManager>("ControlSelectManager");

    build.screens = Manager<ScreenManager>("ScreenManager");
    build.popup = Manager<MessagePopupManager>("MessagePopupManager");
    build.ingameMessages = Manager<IngameMessageManager>("IngameMessageManager");
    build.clickLock = Manager<ClickLockManager>("ClickLockManager");
    build.sound = Manager<SoundManager>("SoundManager");
    // Must follow the creation of the sound manager: the sources become children of its object and
    // fill its SourceList.
    BuildSounds(build);
    build.misc = Manager<MiscUIManager>("MiscUIManager");
    build.mapSelection = Manager<MapSelectionManager>("MapSelectionManager");
    build.mapSelection->requiredStuntJumps = content.map1RequiredStuntJumps;
    build.mapSelection->requiredStarsAndTrophies = content.map1RequiredStarsAndTrophies;
    build.mapSelection->requiredBikes = content.map1RequiredBikes;
    // AddCity in the map build hands each city to this manager and stops early without it, so it
    // must exist before the maps are built.
    build.mapLoading = Manager<MapLoadingManager>("MapLoadingManager");

    // Only the camera object and its components are made here. WireCamera connects it to the
    // interface later, since the root, screen area and screens do not exist yet.
    build.camera = BuildMainCamera(content);
    build.traffic = Manager<TrafficLaneManagerRuntime>("TrafficLaneManagerRuntime");

    build.ads = Manager<AdMob_Manager>("AdMob_Manager");
    build.ads->platformAdData = LocalAdUnits();
    // Adverts run as the game ships; "ads.enabled" false switches the ad manager off.
    build.ads->enableAdMob = engine::Settings::GetBool("ads.enabled", true);
    Manager<PersonalisationManager>("PersonalisationManager");
    Manager<RewardAdManager>("RewardAdManager");
    auto* promotionManager = Manager<IAS_Manager>("IAS_Manager");
    engine::GameObject& promotion = promotionManager->gameObject();
    // The frame loader and the link opener share the promotion manager's object instead of getting
    // their own. The loader is also linked to the manager by hand, while the opener is only kept
    // in `build`.
    build.promotionFrames = promotion.AddComponent<IASFrameLoader>();
    promotionManager->frameLoader = build.promotionFrames;
    build.promotionLinks = promotion.AddComponent<IASLinkOpener>();
    // Adds the device and store services on one further object and fills the rating and screenshot
    // entries of `build`.
    BuildServices(build);
}

}  // namespace scene
