/*
 * Loads, shows, retries and destroys interstitial, reward, rewarded interstitial and banner
 * adverts through the ad network, keeping flags, an ad handle and a retry count per slot. Start
 * sizes the slot arrays from the platform's ad data, InitializeAdMob starts the network, and
 * InitializationComplete opens the gate for loading and asks for the first adverts. The three
 * full-screen formats share one path, from LoadFullScreen through SendFullScreenLoad to the loaded
 * or failed handler, with SlotsOf choosing the arrays; banners have a parallel path through
 * LoadBannerAt and SendBannerLoad. Network callbacks return through OnMain before they touch this
 * state. A show request for an advert that is not ready is remembered in the wanted flag and
 * carried out when the load ends.
 */
#include "ads/AdMob_Manager.h"

#include <utility>

#include "ads/PersonalisationManager.h"
#include "core/MainThreadDispatcher.h"
#include "core/ManagerInstance.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/sdk/ConsentService.h"
#include "platform/storage/PreferenceStore.h"
#include "services/CrossPlatformManager.h"
#include "services/FirebaseAnalyticsManager.h"
#include "services/FirebaseManager.h"
#include "services/VanticCore.h"

// The smart banner has no size of its own: the flag, not the zeros, tells the network how to size
// it.
const AdMob_Manager::AdSize AdMob_Manager::AdSize::SmartBanner{0, 0, true};
const AdMob_Manager::AdSize AdMob_Manager::AdSize::Banner{320, 50, false};
const AdMob_Manager::AdSize AdMob_Manager::AdSize::Leaderboard{728, 90, false};
const AdMob_Manager::AdSize AdMob_Manager::AdSize::MediumRectangle{300, 250, false};

namespace {

// Written by OpenAdInspector and read back by Awake, which is how test mode survives a restart.
constexpr const char* kTestModeKey = "admob_test_mode";
constexpr const char* kPersonalisationKey = "personalisation_granted";
constexpr const char* kInvalidBannerText =
    " is an invalid banner ad ref id, increase the size of the bannerId array to increase how many banner "
    "ads "
    "can be loaded at once.";

// Every element is replaced, including those already there, so a resize also resets the slots to
// the given value.
template <typename T>
void Resize(std::vector<T>& values, int count, T value = {}) {
    values.assign(static_cast<size_t>(count), value);
}

// The cast goes by number, so both enumerations must list their positions with the same values.
engine::Overlay::Position ToOverlay(AdMob_Manager::AdPosition position) {
    return static_cast<engine::Overlay::Position>(static_cast<int>(position));
}

engine::AdNetwork::BannerSize ToNetwork(AdMob_Manager::AdSize size) {
    return {size.width, size.height, size.isSmartBanner};
}

}  // namespace

engine::AdNetwork& AdMob_Manager::Network() {
    return engine::AdNetwork::Get();
}

// Queues the action for the main thread, or runs it at once on the calling thread when there is no
// dispatcher. Callers therefore finish their own state changes first, since the action may run
// before OnMain returns or some time after it.
void AdMob_Manager::OnMain(std::function<void()> action) {
    if (MainThreadDispatcher::instance) {
        MainThreadDispatcher::instance->Enqueue(std::move(action));
    } else {
        action();
    }
}

// Restores the two stored choices before Start and InitializeAdMob use them. A stored test mode
// also turns debug logging on; without the stored value both fields keep what they had.
void AdMob_Manager::Awake() {
    core::ClaimInstance(instance, this);
    const engine::PreferenceStore& prefs = engine::PreferenceStore::Get();
    if (prefs.GetInt(kTestModeKey) == 1) {
        debugLogging = true;
        enableTestMode = true;
    }
    isGrantedPersonalisation = prefs.GetInt(kPersonalisationKey) == 1;
}

void AdMob_Manager::OnDestroy() {
    // The listener captures this object, so it must leave the event before the object goes. The
    // exchange zeroes the token, and zero means that no listener is registered.
    if (waitScreenClosedToken_) OnInterstitialAdClosed.Remove(std::exchange(waitScreenClosedToken_, 0));
    core::ReleaseInstance(instance, this);
}

// ResizeSlotArrays resets the preload settings of each slot, so the main banner's settings are
// copied into slot 0 after it; the other way round they would be lost. Slots above 0 start with no
// preload.
void AdMob_Manager::Start() {
    GetPlatformAdData();
    ResizeSlotArrays();
    if (totalBannerSlots > 0) {
        preloadBannerType[0] = mainPreloadBannerType;
        displayPreloadBannerImmediately[0] = mainDisplayPreloadBannerImmediately;
        preloadBannerPosition[0] = mainPreloadBannerPosition;
    }
    scrDPI = static_cast<float>(VanticCore::GetDensity());
    // A density of zero or less counts as a failed reading and is replaced by 160.
    if (scrDPI <= 0) {
        engine::Log::Warning("DPI checks failed! Falling back to default!");
        scrDPI = 160;
    }
}

// Takes slot and floor counts from the chosen platform's data and gives each per-slot array that
// length. Loads in flight and ad handles are forgotten, not destroyed, so this belongs before the
// first load.
void AdMob_Manager::ResizeSlotArrays() {
    const PlatformAdData& data = GetPlatformAdData();
    auto floors = [](const std::vector<AdFloorIDs>& slots) {
        std::vector<int> counts;
        for (const AdFloorIDs& slot : slots) counts.push_back(static_cast<int>(slot.floorId.size()));
        return counts;
    };
    // The totals are set before the loop below, because SlotsOf hands them on as the lengths to
    // use.
    totalIntSlots = static_cast<int>(data.interstitialFloorData.size());
    totalBannerSlots = static_cast<int>(data.bannerFloorData.size());
    totalRewardSlots = static_cast<int>(data.rewardFloorData.size());
    totalRewardedIntSlots = static_cast<int>(data.rewardedInterstitialFloorData.size());
    totalIntFloors = floors(data.interstitialFloorData);
    totalBannerFloors = floors(data.bannerFloorData);
    totalRewardFloors = floors(data.rewardFloorData);
    totalRewardedIntFloors = floors(data.rewardedInterstitialFloorData);
    // SlotsOf gives access to the manager's own arrays, so resizing through s changes the members
    // themselves.
    for (Format format : {Format::Interstitial, Format::Reward, Format::RewardedInt}) {
        Slots s = SlotsOf(format);
        for (auto* flags : {&s.isReady, &s.isLoading, &s.isVisible, &s.wantedVisible})
            Resize(*flags, s.totalSlots, false);
        Resize(s.retries, s.totalSlots, 0);
        Resize(s.ads, s.totalSlots, 0);
    }
    const int banners = totalBannerSlots;
    for (auto* flags :
         {&bannerIsReady, &bannerIsLoading, &bannerIsVisible, &bannerWantedVisible, &bannerInMemorySizeSet,
          &bannerInMemoryPositionSet, &bannerInMemoryUseXYPosition, &displayPreloadBannerImmediately})
        Resize(*flags, banners, false);
    Resize(bannerFloorGroupAttemptedRetries, banners, 0);
    Resize(adMobBanner, banners, 0);
    Resize(bannerInMemorySize, banners);
    Resize(bannerInMemoryPosition, banners, AdPosition::Top);
    Resize(bannerInMemoryPositionXY, banners);
    Resize(preloadBannerType, banners, BannerSizeType::NONE);
    Resize(preloadBannerPosition, banners, AdPosition::Top);
    // Callers read slot 0 of the flags they use even when a format has no slots.
    for (auto* flags : {&intIsReady, &intIsLoading, &intWantedVisible, &rewardIsReady, &rewardIsLoading,
                        &bannerWantedVisible, &bannerIsReady, &bannerIsVisible})
        if (flags->empty()) flags->push_back(false);
}

// Picks the ad ids for the running platform; Android is split further by the store the game came
// from. An unknown platform gets an empty set, which yields zero slots, so later requests are
// refused by the slot checks. The result points into platformAdData or at a static, so the
// reference outlives the call.
const AdMob_Manager::PlatformAdData& AdMob_Manager::GetPlatformAdData() {
    if (cachedPlatformDataRef) return *cachedPlatformDataRef;
    static const PlatformAdData none;
    const PlatformAdData* chosen = &none;
    switch (engine::Application::platform()) {
        case engine::RuntimePlatform::IPhonePlayer:
            chosen = &platformAdData.IosAdData;
            break;
        case engine::RuntimePlatform::Android:
            chosen = CrossPlatformManager::GetActiveStore() == CrossPlatformManager::StoreKind::GooglePlay
                         ? &platformAdData.AndroidAdData
                         : &platformAdData.ThirdPartyAndroidAdData;
            break;
        case engine::RuntimePlatform::LinuxEditor:
            chosen = &platformAdData.AndroidAdData;
            break;
        default:
            engine::Log::Error("Unknown runtime platform! We don't know which admob ids to use!");
            break;
    }
    // Until store detection has finished the answer may still change, so it is kept only after.
    if (CrossPlatformManager::instance && CrossPlatformManager::instance->hasInitialized)
        cachedPlatformDataRef = chosen;
    return *chosen;
}

// Changes the choice for the requests built from now on and stores it for the next start. An
// advert already loaded keeps the consent its request carried.
void AdMob_Manager::SetPersonalisationGranted(bool isGranted) {
    isGrantedPersonalisation = isGranted;
    engine::PreferenceStore::Get().SetInt(kPersonalisationKey, isGranted ? 1 : 0);
}

void AdMob_Manager::LogTiming(const char* label) const {
    FirebaseAnalyticsManager::LogEvent("admob_ttl", label,
                                       static_cast<float>(engine::Time::realtimeSinceStartup()));
}

// ---- set-up ---------------------------------------------------------------------------------------

void AdMob_Manager::InitializeAdMob() {
    // Begins network initialisation. Nothing can load when this returns: isAdMobInitialized rises
    // at the end of InitializationComplete, which runs after the network has called back.
    if (!enableAdMob) {
        engine::Log::Warning("AdMob is not enabled, no adverts will be triggered!");
        return;
    }
    hasAdMobInitializeBeenCalled = true;
    const PlatformAdData& data = GetPlatformAdData();
    engine::Log::Debug(debugLogging, "AdMob Debug - Initializing with app id {} (child directed: {})",
                       data.appId, data.tagForChildDirectedTreatment);
    engine::AdNetwork::RequestConfiguration configuration;
    // Test devices are registered here and nowhere else, so test mode has to be on before this
    // point for the ids to count.
    if (enableTestMode) {
        configuration.testDeviceIds.push_back("SIMULATOR");
        configuration.testDeviceIds.insert(configuration.testDeviceIds.end(), data.testDeviceIds.begin(),
                                           data.testDeviceIds.end());
    }
    configuration.tagForChildDirectedTreatment = data.tagForChildDirectedTreatment;
    Network().Initialize(configuration, [this] {
        OnMain([this] {
            // Checked again because adverts may have been switched off while the network was
            // starting.
            if (!enableAdMob) return;
            LogTiming("init_partial");
            StartSequence(InitializationComplete());
        });
    });
}

// Gives each adapter up to five frames to become ready, then goes on without it, so a broken
// adapter delays the start but cannot block it. With three adapters that never get ready the waits
// add up to 15 frames, plus the one frame after the loop.
engine::Sequence AdMob_Manager::InitializationComplete() {
    engine::Log::Debug(debugLogging, "AdMob Debug - AdMob Initialization Complete!");
    for (const auto& status : Network().AdapterStatuses()) {
        int waited = 0;
        // Asks for the statuses anew on each call, matching by name, because the entry being
        // looped over is not relied on to change. An adapter that has vanished from the list
        // counts as not ready.
        auto ready = [&status] {
            for (const auto& now : Network().AdapterStatuses())
                if (now.name == status.name) return now.ready;
            return false;
        };
        while (!ready() && waited < 5) {
            co_await engine::NextFrame();
            ++waited;
        }
        if (!ready()) {
            engine::Log::Error("Waited {} frames but {} never became ready..", waited, status.name);
        } else {
            engine::Log::Debug(debugLogging, "AdMob Debug - Waited {} frames until {} was ready!", waited,
                               status.name);
        }
    }
    co_await engine::NextFrame();
    // Raised before the event and the loads below: CanLoad refuses everything while this is false,
    // and a listener may want to load or show an advert straight away.
    isAdMobInitialized = true;
    LogTiming("init_full");
    OnAdMobReady.Invoke();
    if (totalRewardSlots > 0) LoadRewardAd(false);
    for (int slot = 0; slot < totalRewardedIntSlots; ++slot) LoadRewardedInterstitialAd(false, slot);
    // A listener of OnAdMobReady may have begun loading the active banner already; preloading is
    // then skipped rather than competing with it.
    if (totalBannerSlots > 0 && !bannerIsLoading[activeBannerRefId]) PreloadBanners();
    LoadInterstitialAd(false, false);
}

// Turns the current consent into the fields of one request. Without consent npa is "1", which asks
// for non-personalised adverts, and the adapters get a consent string of "0". Consent is read at
// each call, so a retry can carry a different answer from the request that failed.
engine::AdNetwork::AdRequest AdMob_Manager::BuildRequest() const {
    engine::AdNetwork::AdRequest request;
    request.extras["npa"] = isGrantedPersonalisation ? "0" : "1";
    engine::AdNetwork::AdapterConsent consent;
    consent.dataUseConsent = isGrantedPersonalisation;
    // The player's id goes to the ad networks only with their consent.
    if (isGrantedPersonalisation && FirebaseManager::instance)
        consent.userId = FirebaseManager::instance->persistantUserId;
    consent.testMode = enableTestMode;
    consent.gdprRequired = true;
    consent.gdprConsentString = isGrantedPersonalisation ? "1" : "0";
    consent.gdprConsentMetadata = isGrantedPersonalisation;
    request.adapterConsent = consent;
    return request;
}

// Works in two steps. The first call stores the test flag and asks for a restart; a call that
// finds the flag stored opens the inspector. The restart matters because Awake reads the flag and
// InitializeAdMob then registers the test devices.
void AdMob_Manager::OpenAdInspector() {
    if (!isAdMobInitialized) return;
    engine::PreferenceStore& prefs = engine::PreferenceStore::Get();
    if (prefs.GetInt(kTestModeKey) == 1) {
        debugLogging = true;
        enableTestMode = true;
        OnMain([] {
            Network().OpenAdInspector([](std::optional<AdError> error) {
                // The inspector's result arrives in a network callback, so logging and the toast
                // are moved to the main thread. No error means that it opened.
                OnMain([error] {
                    if (!error) {
                        engine::Log::Info("Ad inspector opened successfully!");
                        return;
                    }
                    engine::Log::Error("Failed to open ad inspector! ({})", error->message);
                    VanticCore::DisplayToastMessage("Failed to open Ad Inspector! - " + error->message, 5);
                });
            });
        });
        return;
    }
    prefs.SetInt(kTestModeKey, 1);
    VanticCore::DisplayToastMessage("Restart the app to get test ads and use the ad inspector!", 5);
}

// ---- the full-screen slot machinery ----------------------------------------------------------------

AdMob_Manager::Slots AdMob_Manager::SlotsOf(Format format) {
    using NF = engine::AdNetwork::Format;
    // Maps a format to its arrays, counters, log name and event names, so the shared code needs no
    // branches for them. The lists are positional: a field added to Slots needs its entry at the
    // same place in all three. Both reward formats report load failures under one event name.
    switch (format) {
        case Format::Reward:
            return {format,
                    NF::Rewarded,
                    rewardIsReady,
                    rewardIsLoading,
                    rewardIsVisible,
                    rewardWantedVisible,
                    rewardFloorGroupAttemptedRetries,
                    adMobRewardedAd,
                    rewardWantedFloorId,
                    hasLoadedAnyReward,
                    totalRewardSlots,
                    totalRewardFloors,
                    "reward",
                    "first_rw_load",
                    "reward_ad_load_failed",
                    " is an invalid reward ad ref id, increase the size of the rewardId array to increase "
                    "how many "
                    "reward ads can be loaded at once."};
        case Format::RewardedInt:
            return {format,
                    NF::RewardedInterstitial,
                    rewardedIntIsReady,
                    rewardedIntIsLoading,
                    rewardedIntIsVisible,
                    rewardedIntWantedVisible,
                    rewardedIntFloorGroupAttemptedRetries,
                    adMobRewardedInterstitialAd,
                    rewardedIntWantedFloorId,
                    hasLoadedAnyRewardedInt,
                    totalRewardedIntSlots,
                    totalRewardedIntFloors,
                    "rewarded interstitial",
                    "first_rwint_load",
                    "reward_ad_load_failed",
                    " is an invalid rewarded interstitial ad ref id, increase the size of the rewardedIntId "
                    "array to "
                    "increase how many rewarded interstitial ads can be loaded at once."};
        // Interstitial leaves the switch for the return below, so a value outside the enumeration
        // would get the interstitial arrays too.
        case Format::Interstitial:
            break;
    }
    return {format,
            NF::Interstitial,
            intIsReady,
            intIsLoading,
            intIsVisible,
            intWantedVisible,
            intFloorGroupAttemptedRetries,
            adMobInterstitial,
            intWantedFloorId,
            hasLoadedAnyInt,
            totalIntSlots,
            totalIntFloors,
            "interstitial",
            "first_int_load",
            "interstitial_ad_load_failed",
            " is an invalid interstitial ref id, increase the size of the interstitialId array to increase "
            "how many "
            "interstitials can be loaded at once."};
}

// Gives the slots' floor lists for a format; each floor is one ad unit id to try. The callers here
// bind the result to const references and only read it.
std::vector<AdMob_Manager::AdFloorIDs>& AdMob_Manager::FloorsOf(Format format) {
    PlatformAdData& data = const_cast<PlatformAdData&>(GetPlatformAdData());
    if (format == Format::Reward) return data.rewardFloorData;
    if (format == Format::RewardedInt) return data.rewardedInterstitialFloorData;
    return data.interstitialFloorData;
}

// Guards the indexing of the slot arrays. With a count of zero each slot is refused, so formats
// without slots need no check of their own before indexing.
bool AdMob_Manager::ValidSlot(int slot, int count, const char* invalidText) const {
    if (slot >= 0 && slot < count) return true;
    engine::Log::Error("{}{}", slot, invalidText);
    return false;
}

// The gate for each full-screen load. A reward format with no slots is refused silently, while an
// interstitial request reaches ValidSlot and logs. A forced reward load must also have a non-empty
// id at the floor about to be asked for.
bool AdMob_Manager::CanLoad(Format format, int slot, bool forcedInternalCall) {
    if (!enableAdMob || !isAdMobInitialized) return false;
    Slots s = SlotsOf(format);
    if (format != Format::Interstitial && s.totalSlots == 0) return false;
    if (!ValidSlot(slot, s.totalSlots, s.invalidSlotText)) return false;
    if (forcedInternalCall && format != Format::Interstitial) {
        const auto& floors = FloorsOf(format)[slot].floorId;
        // The floor index is shared by slots that may have different floor counts, so it is
        // reduced to this slot's range: index 2 in a slot with two floors means floor 0. The empty
        // check comes first, as a remainder by zero is undefined.
        if (floors.empty() || floors[s.wantedFloorId % floors.size()].empty()) return false;
    }
    return true;
}

// Starts at most one load per slot. An idle slot is marked as loading and its request queued; a
// busy slot sends nothing and turns a display request into a show. The forced form makes the plain
// load first and sets the wanted flag afterwards, which OnFullScreenLoaded reads when the advert
// arrives.
void AdMob_Manager::LoadFullScreen(Format format, bool display, int slot, bool forcedInternalCall) {
    if (!CanLoad(format, slot, forcedInternalCall)) return;
    Slots s = SlotsOf(format);
    if (forcedInternalCall) {
        // The advert shows once it has loaded, never sooner.
        LoadFullScreen(format, false, slot, false);
        s.wantedVisible[slot] = display;
        return;
    }
    // Showing a slot that is still loading leads back here through a forced load. That one makes
    // its inner call with display false, so it stops at this check, and the two methods cannot
    // call each other endlessly.
    if (s.isLoading[slot] || s.isReady[slot] || s.isVisible[slot]) {
        engine::Log::Debug(debugLogging, "AdMob Debug - {} ad already pending/ready!", s.name);
        if (display) {
            if (format == Format::Interstitial)
                ShowInterstitialAd(true, slot);
            else
                ShowRewardFormat(format, slot);
        }
        return;
    }
    // Both flags are set before the request is queued: a second call in the same frame then sees
    // the slot as busy, and the result finds the wish to show even if everything runs at once.
    s.isLoading[slot] = true;
    s.wantedVisible[slot] = display;
    OnMain([this, format, slot] { SendFullScreenLoad(format, slot); });
}

// Sends the request for the floor whose turn it is. The slot is checked again because this may run
// later than the call that queued it.
void AdMob_Manager::SendFullScreenLoad(Format format, int slot) {
    Slots s = SlotsOf(format);
    if (!ValidSlot(slot, s.totalSlots, s.invalidSlotText)) return;
    // A shown advert's handle stays in the slot after closing and is released here, when its
    // replacement is requested. Zero stands for no advert.
    if (s.ads[slot]) Network().DestroyFullScreen(std::exchange(s.ads[slot], 0));
    const auto& floors = FloorsOf(format)[slot].floorId;
    if (floors.empty()) {
        // A slot without floors has nothing to ask for.
        s.isLoading[slot] = false;
        return;
    }
    const std::string& adUnitId = floors[s.wantedFloorId % floors.size()];
    engine::Log::Debug(debugLogging, "AdMob Debug - Loading {} ad {} in slot {}", s.name, adUnitId, slot);
    Network().LoadFullScreen(s.networkFormat, adUnitId, BuildRequest(),
                             [this, format, slot](engine::AdNetwork::AdId ad, std::optional<AdError> error) {
                                 // The result is applied on the main thread and looks up the slot
                                 // state anew through the format, since no reference to it is kept
                                 // across the wait.
                                 OnMain([this, format, slot, ad, error] {
                                     if (error)
                                         OnFullScreenFailed(format, slot, *error);
                                     else
                                         OnFullScreenLoaded(format, slot, ad);
                                 });
                             });
}

// Records the advert and resets the retry state before raising the event, so a listener that shows
// it at once finds the slot ready. Resetting the shared floor index makes the format's next
// request start at its first floor again.
void AdMob_Manager::OnFullScreenLoaded(Format format, int slot, engine::AdNetwork::AdId ad) {
    Slots s = SlotsOf(format);
    if (!s.hasLoadedAny) LogTiming(s.firstLoadLabel);
    s.hasLoadedAny = true;
    s.ads[slot] = ad;
    s.isReady[slot] = true;
    s.isLoading[slot] = false;
    s.retries[slot] = 0;
    s.wantedFloorId = 0;
    engine::Log::Debug(debugLogging, "AdMob Debug - {} ad loaded in slot {}", s.name, slot);
    if (format == Format::Interstitial) {
        OnInterstitialAdReady.Invoke();
        // The wish is read after the event, so a listener can still cancel the display.
        // Interstitials go through the wait screen here when it is enabled.
        if (s.wantedVisible[slot]) ShowInterstitialAd(true, slot);
    } else if (format == Format::Reward) {
        OnRewardAdReady.Invoke();
        if (s.wantedVisible[slot]) ShowRewardFormat(format, slot);
    } else {
        OnRewardedInterstitialAdReady.Invoke();
        if (s.wantedVisible[slot]) ShowRewardFormat(format, slot);
    }
}

// Frees the slot, reports the error, and schedules another attempt while AdvanceRetry allows one.
// If it does not, the slot stays idle until something asks for a load again.
void AdMob_Manager::OnFullScreenFailed(Format format, int slot, const AdError& error) {
    Slots s = SlotsOf(format);
    // A reward slot that is showing its advert keeps its state: the failure is of an older request.
    if (format != Format::Interstitial && s.isVisible[slot]) return;
    // The loading flag has to fall before the retry, which would otherwise be turned away as a
    // load already pending.
    s.isReady[slot] = false;
    s.isLoading[slot] = false;
    if (format == Format::Interstitial)
        OnInterstitialAdFailedToLoad.Invoke(error);
    else if (format == Format::Reward)
        OnRewardAdFailedToLoad.Invoke(error);
    else
        OnRewardedInterstitialAdFailedToLoad.Invoke(error);
    FirebaseAnalyticsManager::LogEvent(s.failedEvent, "error", error.code);
    float wait = 0;
    if (!AdvanceRetry(slot, s.retries, s.wantedFloorId, s.totalFloors[slot], wait, s.name)) return;
    StartSequence(RetryAfter(wait, [this, format, slot] {
        // The wish to show is read when the wait is over, not when the load failed, so a cancel
        // made meanwhile is respected.
        Slots now = SlotsOf(format);
        if (format == Format::Reward)
            LoadRewardAd(now.wantedVisible[slot]);
        else if (format == Format::Interstitial)
            LoadInterstitialAd(now.wantedVisible[slot], true, slot);
        else
            LoadRewardedInterstitialAd(now.wantedVisible[slot], slot);
    }));
}

// Chooses the next floor and the wait before it; false means no retry, and waitSeconds is then
// untouched. With three floors and a limit of two, failures move the index 0, 1, 2 and back to 0,
// which ends round one with no waits. Round two waits timeBetweenAdLoadRetry before each attempt.
// After six retries the seventh failure is refused.
bool AdMob_Manager::AdvanceRetry(int slot, std::vector<int>& retries, int& wantedFloorId, int floorCount,
                                 float& waitSeconds, const char* what) {
    // Without a network a retry would only use up the count, so none is made.
    if (engine::Application::internetReachability() == engine::NetworkReachability::NotReachable)
        return false;
    if (floorCount <= 0 || retries[slot] >= maxAutomaticAdLoadRetries) return false;
    // Computed before the count goes up, so the step from the last floor back to the first still
    // uses the wait of the round just finished.
    waitSeconds = timeBetweenAdLoadRetry * static_cast<float>(retries[slot]);
    if (waitSeconds > 0)
        engine::Log::Debug(debugLogging, "AdMob Debug - Waiting {} seconds to retry {} ad loading..",
                           waitSeconds, what);
    // The floor index is shared by the format's slots; it wraps at this slot's own floor count.
    wantedFloorId = (wantedFloorId % floorCount) + 1;
    // A full pass over the floors counts as one retry. With a single floor each failure completes
    // a pass.
    if (wantedFloorId >= floorCount) {
        ++retries[slot];
        wantedFloorId = 0;
    }
    return true;
}

// Both parameters are taken by value because the sequence outlives the call that started it. A
// wait of zero goes straight to the queue.
engine::Sequence AdMob_Manager::RetryAfter(float seconds, std::function<void()> retry) {
    if (seconds > 0) co_await engine::RealSeconds(seconds);
    OnMain(std::move(retry));
}

// Shows the slot's advert and connects its callbacks to the slot flags and events. The visible
// flag follows the network's opened callback, not this call, so an advert that fails to come up is
// not counted as shown.
void AdMob_Manager::PresentFullScreen(Format format, int slot) {
    Slots s = SlotsOf(format);
    // The advert may have been destroyed while this call waited in the queue.
    if (!s.ads[slot]) return;
    engine::AdNetwork::FullScreenCallbacks callbacks;
    callbacks.opened = [this, format, slot] {
        OnMain([this, format, slot] {
            Slots now = SlotsOf(format);
            now.isVisible[slot] = true;
            if (format == Format::Interstitial) {
                OnInterstitialAdShown.Invoke();
            } else if (format == Format::Reward) {
                OnRewardAdShown.Invoke();
            } else {
                OnRewardedInterstitialAdShown.Invoke();
            }
        });
    };
    callbacks.closed = [this, format, slot] {
        OnMain([this, format, slot] { OnFullScreenClosed(format, slot); });
    };
    // Interstitials pay nothing out, so they get no reward callback.
    if (format != Format::Interstitial) {
        callbacks.rewarded = [this, format, slot](std::optional<Reward> reward) {
            OnMain([this, format, slot, reward] {
                if (format == Format::RewardedInt) {
                    // For this format a missing reward still counts as earned, with a default
                    // Reward; the plain reward format below treats it as a failure.
                    OnRewardedInterstitialAdRewarded.Invoke(reward.value_or(Reward{}));
                } else if (reward) {
                    OnRewardAdRewarded.Invoke(*reward);
                } else {
                    // An empty reward is a failure to show.
                    Slots now = SlotsOf(format);
                    now.isReady[slot] = false;
                    now.isLoading[slot] = false;
                    OnRewardAdFailedToShow.Invoke();
                    float wait = 0;
                    // A failed show uses the same retry budget and floor order as a failed load.
                    if (AdvanceRetry(slot, now.retries, now.wantedFloorId, now.totalFloors[slot], wait,
                                     now.name))
                        StartSequence(
                            RetryAfter(wait, [this, slot] { LoadRewardAd(rewardWantedVisible[slot]); }));
                }
            });
        };
    }
    Network().ShowFullScreen(s.ads[slot], std::move(callbacks));
}

// Clears the flags before the event and the reload, because a slot still marked ready or visible
// would refuse the new load. An interstitial is replaced at once, a reward advert after a delay.
void AdMob_Manager::OnFullScreenClosed(Format format, int slot) {
    Slots s = SlotsOf(format);
    s.isReady[slot] = false;
    s.isVisible[slot] = false;
    engine::Log::Debug(debugLogging, "AdMob Debug - {} ad closed", s.name);
    if (format == Format::Interstitial) {
        OnInterstitialAdClosed.Invoke();
        LoadInterstitialAd(false, true, slot);
        return;
    }
    if (format == Format::Reward)
        OnRewardAdClosed.Invoke();
    else
        OnRewardedInterstitialAdClosed.Invoke();
    StartSequence(ReloadRewardAfterClose(format, slot));
}

// The reload is forced with display false, which also clears the wanted flag left by the last
// show; otherwise the fresh advert would open by itself as soon as it loaded.
engine::Sequence AdMob_Manager::ReloadRewardAfterClose(Format format, int slot) {
    co_await engine::RealSeconds(5);
    if (format == Format::Reward)
        LoadRewardAd(false, slot, true);
    else
        LoadRewardedInterstitialAd(false, slot, true);
}

// Empties the slot and releases its advert. The handle is taken out before the release is queued,
// so a second call finds zero and cannot release it twice.
void AdMob_Manager::DestroyFullScreen(Format format, int slot) {
    Slots s = SlotsOf(format);
    if (!ValidSlot(slot, s.totalSlots, s.invalidSlotText)) return;
    s.isReady[slot] = s.isLoading[slot] = s.isVisible[slot] = s.wantedVisible[slot] = false;
    if (auto ad = std::exchange(s.ads[slot], 0)) OnMain([ad] { Network().DestroyFullScreen(ad); });
}

// ---- interstitials ---------------------------------------------------------------------------------

void AdMob_Manager::LoadInterstitialAd(bool displayImmediately, bool useWaitScreen) {
    // An advert to be displayed is asked for in slot 0 alone; without display all slots are filled
    // in advance, and busy ones skip the request.
    if (displayImmediately) {
        LoadInterstitialAd(true, useWaitScreen, 0);
        return;
    }
    for (int slot = 0; slot < totalIntSlots; ++slot) LoadInterstitialAd(false, useWaitScreen, slot);
}

void AdMob_Manager::LoadInterstitialAd(bool displayImmediately, bool /*useWaitScreen*/, int interstitialRefId,
                                       bool forcedInternalCall) {
    LoadFullScreen(Format::Interstitial, displayImmediately, interstitialRefId, forcedInternalCall);
}

// Records the wish first, then either loads the advert, runs the wait screen or goes directly to
// the consent check. The wish is set before the early returns because the load result and the
// consent callback read it later.
void AdMob_Manager::ShowInterstitialAd(bool useWaitScreen, int interstitialRefId) {
    if (!enableAdMob || !isAdMobInitialized) return;
    if (!ValidSlot(interstitialRefId, totalIntSlots, SlotsOf(Format::Interstitial).invalidSlotText)) return;
    const int slot = interstitialRefId;
    intWantedVisible[slot] = true;
    // A show already on screen or still in its waiting part covers this request.
    if (intIsVisible[slot] || waitScreenShowing_) return;
    if (!intIsReady[slot]) {
        // Forced, so the advert opens from OnFullScreenLoaded once it has arrived.
        LoadInterstitialAd(true, useWaitScreen, slot, true);
        return;
    }
    if (useWaitScreen && useInterstitialWaitScreen) {
        if (interstitialWaitScreen) {
            // The wait screen shows the advert at its end; it is never shown twice.
            StartSequence(WaitScreenSequence(slot));
            return;
        }
        // A missing wait screen object is logged, and the advert is then shown without one.
        engine::Log::Error("The interstitial wait screen is enabled but no wait screen object is set!");
    }
    if (adMobInterstitial[slot]) ShowThroughConsentCheck(slot);
}

// Covers the game, waits interstitialWaitTime, shows the advert and stays until the screen is
// taken down. That happens when the advert closes, or from the loop below when the advert has not
// become visible within three seconds.
engine::Sequence AdMob_Manager::WaitScreenSequence(int slot) {
    waitScreenShowing_ = true;
    // Counts as one overlay over the banner. HideInterstitialLoadingScreen undoes it with one
    // unforced ShowBannerAd, and the two must stay paired or the banner depth drifts.
    HideBannerAd(true);
    co_await engine::NextFrame();
    if (interstitialWaitScreen) interstitialWaitScreen->SetActive(true);
    isIntLoadingScreenActive = true;
    co_await engine::RealSeconds(interstitialWaitTime);
    // One listener is enough, so it is added only when no token is held; a second one would
    // restore the banner twice.
    if (!waitScreenClosedToken_)
        waitScreenClosedToken_ = OnInterstitialAdClosed.Add([this] { HideInterstitialLoadingScreen(); });
    // Lowered before the show, since from here the slot's visible flag takes over the blocking of
    // repeated requests.
    waitScreenShowing_ = false;
    if (adMobInterstitial[slot]) ShowThroughConsentCheck(slot);
    float waited = 0;
    // Once the advert is visible the timeout no longer applies, however long it stays open. Its
    // closed event takes the screen down and so ends the loop.
    while (isIntLoadingScreenActive) {
        if (waited >= 3 && !intIsVisible[slot]) {
            // The advert never came up: the player is not kept waiting.
            CancelInterstitialAd(slot);
            HideInterstitialLoadingScreen();
            co_return;
        }
        co_await engine::NextFrame();
        waited += engine::Time::unscaledDeltaTime();
    }
}

// Takes the wait screen down and gives the banner back. It may run inside OnInterstitialAdClosed
// itself; removing the listener there works because Invoke goes through a copy of the list.
void AdMob_Manager::HideInterstitialLoadingScreen() {
    if (waitScreenClosedToken_) OnInterstitialAdClosed.Remove(std::exchange(waitScreenClosedToken_, 0));
    if (interstitialWaitScreen) interstitialWaitScreen->SetActive(false);
    ShowBannerAd(activeBannerRefId, false);
    isIntLoadingScreenActive = false;
}

// Queues the advert if consent already allows requests; otherwise the consent flow runs first and
// shows it from its callback. With neither consent nor a PersonalisationManager nothing is shown.
void AdMob_Manager::ShowThroughConsentCheck(int slot) {
    if (engine::ConsentService::Get().CanRequestAds()) {
        OnMain([this, slot] { PresentFullScreen(Format::Interstitial, slot); });
        return;
    }
    if (!PersonalisationManager::instance) return;
    PersonalisationManager::instance->DoAuthFlow(
        [this, slot] {
            // The player may take long over the consent flow. If the wait screen has given up
            // meanwhile, CancelInterstitialAd has cleared the flag and the late answer shows
            // nothing.
            if (slot < totalIntSlots && intWantedVisible[slot])
                OnMain([this, slot] { PresentFullScreen(Format::Interstitial, slot); });
        },
        true, "LOADING");
}

// Withdraws the wish to show and nothing more: a load under way continues, and the advert stays
// ready for a later ShowInterstitialAd.
void AdMob_Manager::CancelInterstitialAd(int interstitialRefId) {
    if (!ValidSlot(interstitialRefId, totalIntSlots, SlotsOf(Format::Interstitial).invalidSlotText)) return;
    intWantedVisible[interstitialRefId] = false;
}

void AdMob_Manager::CancelInterstitialAd() {
    for (int slot = 0; slot < totalIntSlots; ++slot) intWantedVisible[slot] = false;
}

void AdMob_Manager::DestroyInterstitialAd(int interstitialRefId) {
    if (!isAdMobInitialized) return;
    DestroyFullScreen(Format::Interstitial, interstitialRefId);
}

void AdMob_Manager::DestroyInterstitialAd() {
    for (int slot = 0; slot < totalIntSlots; ++slot) DestroyInterstitialAd(slot);
}

// ---- rewards ---------------------------------------------------------------------------------------

void AdMob_Manager::LoadRewardAd(bool displayImmediately) {
    // Works as for interstitials: display means slot 0, otherwise each slot is filled in advance.
    if (displayImmediately) {
        LoadRewardAd(true, 0);
        return;
    }
    for (int slot = 0; slot < totalRewardSlots; ++slot) LoadRewardAd(false, slot);
}

void AdMob_Manager::LoadRewardAd(bool displayImmediately, int rewardRefId, bool forcedInternalCall) {
    LoadFullScreen(Format::Reward, displayImmediately, rewardRefId, forcedInternalCall);
}

void AdMob_Manager::LoadRewardedInterstitialAd(bool displayImmediately, int rewardIntRefId,
                                               bool forcedInternalCall) {
    LoadFullScreen(Format::RewardedInt, displayImmediately, rewardIntRefId, forcedInternalCall);
}

void AdMob_Manager::ShowRewardAd(int rewardRefId) {
    ShowRewardFormat(Format::Reward, rewardRefId);
}

void AdMob_Manager::ShowRewardedInterstitialAd(int rewardIntRefId) {
    ShowRewardFormat(Format::RewardedInt, rewardIntRefId);
}

// The show path of both reward formats. Unlike interstitials it uses neither the wait screen nor
// the consent check: a ready advert is presented directly, and any other is loaded with the wish
// to show kept.
void AdMob_Manager::ShowRewardFormat(Format format, int slot) {
    if (!enableAdMob || !isAdMobInitialized) return;
    Slots s = SlotsOf(format);
    if (!ValidSlot(slot, s.totalSlots, s.invalidSlotText)) return;
    s.wantedVisible[slot] = true;
    if (s.isVisible[slot]) return;
    if (!s.isReady[slot]) {
        LoadFullScreen(format, true, slot, true);
        return;
    }
    OnMain([this, format, slot] { PresentFullScreen(format, slot); });
}

void AdMob_Manager::DestroyRewardAd(int rewardRefId) {
    DestroyFullScreen(Format::Reward, rewardRefId);
}

void AdMob_Manager::DestroyRewardAd() {
    for (int slot = 0; slot < totalRewardSlots; ++slot) DestroyRewardAd(slot);
}

void AdMob_Manager::DestroyRewardedInterstitialAd(int rewardIntRefId) {
    DestroyFullScreen(Format::RewardedInt, rewardIntRefId);
}

void AdMob_Manager::DestroyRewardedInterstitialAd() {
    for (int slot = 0; slot < totalRewardedIntSlots; ++slot) DestroyRewardedInterstitialAd(slot);
}

// ---- banners ---------------------------------------------------------------------------------------

void AdMob_Manager::PreloadBanners() {
    // Loads the banners configured per slot, including a smart banner that LoadBannerAt recorded
    // before initialisation. If several slots ask for display, the last one ends up active,
    // because activating a slot hides the others.
    for (int slot = 0; slot < totalBannerSlots; ++slot) {
        AdSize size = AdSize::SmartBanner;
        switch (preloadBannerType[slot]) {
            case BannerSizeType::NONE:
                continue;
            case BannerSizeType::MEDIUMRECTANGLE:
                size = AdSize::MediumRectangle;
                break;
            case BannerSizeType::LEADERBOARD:
                size = AdSize::Leaderboard;
                break;
            case BannerSizeType::BANNER:
                size = AdSize::Banner;
                break;
            case BannerSizeType::SMARTBANNER:
                break;
        }
        // A banner wanted before initialisation was only noted in its flag; that wish is honoured
        // here beside the configured setting.
        LoadBannerAd(size, preloadBannerPosition[slot],
                     displayPreloadBannerImmediately[slot] || bannerWantedVisible[slot], slot);
    }
}

void AdMob_Manager::LoadBannerAd(AdSize adSize, AdPosition adPosition, bool displayImmediately,
                                 int bannerRefId) {
    LoadBannerAt(adSize, adPosition, {}, false, displayImmediately, bannerRefId);
}

void AdMob_Manager::LoadBannerAd(AdSize adSize, int xPos, int yPos, bool displayImmediately,
                                 int bannerRefId) {
    // TopLeft is more than a filler: SendBannerLoad takes that position as the sign to place the
    // banner by x and y.
    LoadBannerAt(adSize, AdPosition::TopLeft, {xPos, yPos}, true, displayImmediately, bannerRefId);
}

void AdMob_Manager::LoadBannerAd(int width, int height, int xPos, int yPos, bool displayImmediately,
                                 int bannerRefId) {
    LoadBannerAd(AdSize{width, height, false}, xPos, yPos, displayImmediately, bannerRefId);
}

void AdMob_Manager::LoadBannerAd(int width, int height, AdPosition adLayout, bool displayImmediately) {
    LoadBannerAd(AdSize{width, height, false}, adLayout, displayImmediately, 0);
}

// Loads the slot again with the size and place it last used. A slot that has had no banner yet has
// nothing to repeat, and the call does nothing.
void AdMob_Manager::LoadBannerAd(bool displayImmediately, bool /*forcedInternalCall*/, int bannerRefId) {
    if (!ValidSlot(bannerRefId, totalBannerSlots, kInvalidBannerText)) return;
    const int slot = bannerRefId;
    if (!bannerInMemorySizeSet[slot] || !bannerInMemoryPositionSet[slot]) return;
    LoadBannerAt(bannerInMemorySize[slot], bannerInMemoryPosition[slot], bannerInMemoryPositionXY[slot],
                 bannerInMemoryUseXYPosition[slot], displayImmediately, slot);
}

// Each banner request comes through here. A busy slot with another size is rebuilt by
// ReloadBanner; with the same size it is moved if needed and shown if asked. An idle slot gets a
// new load, or before initialisation a note of what to preload.
void AdMob_Manager::LoadBannerAt(AdSize size, AdPosition position, IntVector2 xy, bool useXY, bool display,
                                 int slot) {
    if (!enableAdMob) return;
    if (!ValidSlot(slot, totalBannerSlots, kInvalidBannerText)) return;
    // Only one banner is meant to show at a time, so displaying this slot first hides the rest.
    if (display && slot != activeBannerRefId) SetActiveBannerRefId(slot);
    bannerWantedVisible[slot] = display;
    // A direct request to display overrides overlays that are still counted as covering the
    // banner.
    if (display) bannerOverlayDepth = 0;
    if (bannerIsLoading[slot] || bannerIsReady[slot] || bannerIsVisible[slot]) {
        // The size is fixed when the view is created, so a different one needs a new view. A slot
        // whose first request is still queued has no remembered size and takes this branch too.
        if (!bannerInMemorySizeSet[slot] || !(bannerInMemorySize[slot] == size)) {
            StartSequence(ReloadBanner(slot, size, position, xy, useXY, display));
            return;
        }
        // A request by x and y never counts as the same place, so its coordinates are applied each
        // time.
        const bool samePlace = !useXY && bannerInMemoryPositionSet[slot] &&
                               !bannerInMemoryUseXYPosition[slot] && bannerInMemoryPosition[slot] == position;
        if (!samePlace) {
            bannerInMemoryPosition[slot] = position;
            bannerInMemoryPositionXY[slot] = xy;
            bannerInMemoryUseXYPosition[slot] = useXY;
            bannerInMemoryPositionSet[slot] = true;
            if (isAdMobInitialized && adMobBanner[slot]) {
                engine::Log::Debug(
                    debugLogging, "AdMob Debug - Repositioning AdMob Banner to {}",
                    useXY ? fmt::format("{}, {}", xy.x, xy.y) : std::to_string(static_cast<int>(position)));
                Network().MoveBanner(adMobBanner[slot],
                                     useXY ? engine::Overlay::Placement::FromTopLeft(float(xy.x), float(xy.y))
                                           : engine::Overlay::Placement::At(ToOverlay(position)));
            }
        }
        // If the banner is still loading, this leaves the wish set and OnBannerLoaded shows it.
        if (display && !bannerIsVisible[slot]) ShowBannerAd(slot, true);
        return;
    }
    if (isAdMobInitialized) {
        // Set before queuing: SendBannerLoad drops its work when it finds this flag cleared, which
        // is how a reload or destroy cancels a queued request.
        bannerIsLoading[slot] = true;
        OnMain([this, slot, size, position, xy] { SendBannerLoad(slot, size, position, xy); });
        return;
    }
    // Before initialisation only the smart banner is kept, as the slot's preload.
    if (!size.isSmartBanner) {
        preloadBannerType[slot] = BannerSizeType::NONE;
    } else {
        preloadBannerType[slot] = BannerSizeType::SMARTBANNER;
        // The preload settings hold a named position only, so a request by x and y falls back to
        // the top.
        preloadBannerPosition[slot] = useXY ? AdPosition::Top : position;
    }
}

// Replaces the slot's view by one of another size: the flags are cleared, the old view is
// released, and the load starts ten frames later. The cleared flags let LoadBannerAt treat the
// slot as idle; otherwise it would compare sizes and come back here.
engine::Sequence AdMob_Manager::ReloadBanner(int slot, AdSize size, AdPosition position, IntVector2 xy,
                                             bool useXY, bool display) {
    engine::Log::Debug(debugLogging, "AdMob Debug - Reloading banner ad..");
    // The wanted flag rides through the wait: a hide asked for meanwhile (the next screen has no
    // banner) must win over the display of the request that started the reload.
    bannerIsReady[slot] = bannerIsLoading[slot] = bannerIsVisible[slot] = false;
    bannerWantedVisible[slot] = display;
    if (isAdMobInitialized) {
        if (auto banner = std::exchange(adMobBanner[slot], 0))
            OnMain([banner] { Network().DestroyBanner(banner); });
    }
    for (int frame = 0; frame < 10; ++frame) co_await engine::NextFrame();
    // A request made during the wait has taken the slot over; this older one must not undo it.
    if (bannerIsLoading[slot] || bannerIsReady[slot] || bannerIsVisible[slot]) co_return;
    LoadBannerAt(size, position, xy, useXY, bannerWantedVisible[slot], slot);
}

// Creates the view for the current floor, remembers its size and place, and starts its load. Those
// remembered values feed later moves, retries and repeated loads.
void AdMob_Manager::SendBannerLoad(int slot, AdSize size, AdPosition position, IntVector2 xy) {
    if (!ValidSlot(slot, totalBannerSlots, kInvalidBannerText)) return;
    if (!bannerIsLoading[slot]) return;  // the slot was reset (reloaded, destroyed) since this was queued
    engine::AdNetwork::BannerSize networkSize = ToNetwork(size);
    // The adaptive size goes to the network alone. The slot remembers the size that was asked for,
    // so the next smart banner request compares as equal and causes no reload.
    if (useCustomSmartBannerSize && size.isSmartBanner) networkSize = Network().AnchoredAdaptiveBannerSize();
    if (auto old = std::exchange(adMobBanner[slot], 0)) Network().DestroyBanner(old);
    const auto& floors = GetPlatformAdData().bannerFloorData[slot].floorId;
    if (floors.empty()) {
        bannerIsLoading[slot] = false;
        return;
    }
    // A banner requested by name at the top left also arrives here, with coordinates of 0, 0.
    const bool useXY = position == AdPosition::TopLeft;
    const auto placement = useXY ? engine::Overlay::Placement::FromTopLeft(float(xy.x), float(xy.y))
                                 : engine::Overlay::Placement::At(ToOverlay(position));
    const auto banner =
        Network().CreateBanner(floors[bannerWantedFloorId % floors.size()], networkSize, placement);
    adMobBanner[slot] = banner;
    // Hidden from the start, so a loaded banner appears through ShowBannerAd and not by itself.
    Network().HideBanner(banner);
    bannerIsLoading[slot] = true;
    bannerIsVisible[slot] = bannerIsReady[slot] = false;
    bannerInMemorySize[slot] = size;
    bannerInMemoryPosition[slot] = position;
    bannerInMemoryPositionXY[slot] = xy;
    bannerInMemorySizeSet[slot] = bannerInMemoryPositionSet[slot] = true;
    bannerInMemoryUseXYPosition[slot] = useXY;
    // The view's id travels with the callback, so a late answer for a replaced view can be told
    // from one for the current view.
    Network().LoadBanner(banner, BuildRequest(), [this, slot, banner](std::optional<AdError> error) {
        OnMain([this, slot, banner, error] {
            if (adMobBanner[slot] != banner) return;  // a view replaced since
            if (error)
                OnBannerFailed(slot, *error);
            else
                OnBannerLoaded(slot);
        });
    });
}

// The ready flag is set before the show, as ShowBannerAd would otherwise ask for another load. A
// banner that loads under an overlay has its wanted flag cleared and takes the hide branch, which
// leaves the overlay depth and the saved state alone.
void AdMob_Manager::OnBannerLoaded(int slot) {
    if (!hasLoadedAnyBanner) LogTiming("first_ban_load");
    hasLoadedAnyBanner = true;
    bannerIsReady[slot] = true;
    bannerIsLoading[slot] = false;
    bannerFloorGroupAttemptedRetries[slot] = 0;
    bannerWantedFloorId = 0;
    OnBannerAdReady.Invoke();
    if (bannerWantedVisible[slot])
        ShowBannerAd(slot, false);
    else
        HideBannerAd(slot, false);
}

// Retries with the remembered size and place. As for full-screen adverts, the wish to show is read
// after the wait, so hiding the banner meanwhile holds.
void AdMob_Manager::OnBannerFailed(int slot, const AdError& error) {
    bannerIsReady[slot] = false;
    bannerIsLoading[slot] = false;
    OnBannerAdFailedToLoad.Invoke(error);
    FirebaseAnalyticsManager::LogEvent("banner_ad_load_failed", "error", error.code);
    if (!bannerInMemorySizeSet[slot] || !bannerInMemoryPositionSet[slot]) return;
    float wait = 0;
    if (!AdvanceRetry(slot, bannerFloorGroupAttemptedRetries, bannerWantedFloorId, totalBannerFloors[slot],
                      wait, "banner"))
        return;
    StartSequence(RetryAfter(wait, [this, slot] {
        LoadBannerAt(bannerInMemorySize[slot], bannerInMemoryPosition[slot], bannerInMemoryPositionXY[slot],
                     bannerInMemoryUseXYPosition[slot], bannerWantedVisible[slot], slot);
    }));
}

// Makes a slot the active one after hiding the others that are visible or wanted. They are hidden
// without the overlay flag, so the overlay depth does not change.
void AdMob_Manager::SetActiveBannerRefId(int bannerRefId) {
    if (!ValidSlot(bannerRefId, totalBannerSlots, kInvalidBannerText)) return;
    for (int slot = 0; slot < totalBannerSlots; ++slot)
        if (slot != bannerRefId && (bannerIsVisible[slot] || bannerWantedVisible[slot]))
            HideBannerAd(slot, false);
    activeBannerRefId = bannerRefId;
}

// Shows a banner or, while overlays are counted, takes one away. With a visible banner and two
// overlays the depth is 2 and the saved state true: the first unforced call lowers it to 1 and
// returns, the second reaches 0 and restores the banner. A forced call drops the whole count and
// shows it.
void AdMob_Manager::ShowBannerAd(int bannerRefId, bool forceShow) {
    if (!enableAdMob) return;
    if (!ValidSlot(bannerRefId, totalBannerSlots, kInvalidBannerText)) return;
    if (bannerRefId != activeBannerRefId) SetActiveBannerRefId(bannerRefId);
    const int slot = activeBannerRefId;
    if (bannerOverlayDepth <= 0 || forceShow) {
        bannerWantedVisible[slot] = true;
        bannerOverlayDepth = 0;
    } else {
        --bannerOverlayDepth;
        if (bannerOverlayDepth > 0) return;  // another overlay still covers the banner
        // Back to what it was before the first overlay: a banner that was hidden then stays
        // hidden.
        bannerWantedVisible[slot] = bannerPrevState;
    }
    if (!bannerWantedVisible[slot] || bannerIsVisible[slot]) return;
    if (!bannerIsReady[slot]) {
        // A load already under way needs no second one, as OnBannerLoaded will see the wanted
        // flag.
        if (!bannerIsLoading[slot]) LoadBannerAd(true, true, slot);
        return;
    }
    if (!isAdMobInitialized || !adMobBanner[slot]) return;
    Network().ShowBanner(adMobBanner[slot]);
    bannerIsVisible[slot] = true;
    OnBannerAdShown.Invoke();
    // A listener of OnBannerAdShown may have withdrawn the wish, so the flag is checked once more.
    if (!bannerWantedVisible[slot]) HideBannerSlot(slot);
}

// Takes the banner off the screen but keeps the view and its ready flag, so showing it again needs
// no load.
void AdMob_Manager::HideBannerSlot(int slot) {
    bannerWantedVisible[slot] = false;
    bannerIsVisible[slot] = false;
    if (isAdMobInitialized && adMobBanner[slot]) Network().HideBanner(adMobBanner[slot]);
}

void AdMob_Manager::HideBannerAd(bool isOverlay) {
    if (!enableAdMob) return;
    if (isOverlay) {
        // The state is saved by the outermost overlay only. A second one would find the flag
        // already cleared and save false, and the banner would not return. The range check covers
        // the case without banner slots.
        if (bannerOverlayDepth == 0 && activeBannerRefId < totalBannerSlots)
            bannerPrevState = bannerWantedVisible[activeBannerRefId];
        ++bannerOverlayDepth;
    }
    for (int slot = 0; slot < totalBannerSlots; ++slot)
        if (bannerWantedVisible[slot] || bannerIsVisible[slot]) HideBannerSlot(slot);
}

void AdMob_Manager::HideBannerAd(int bannerRefId, bool isOverlay) {
    if (!enableAdMob) return;
    if (!ValidSlot(bannerRefId, totalBannerSlots, kInvalidBannerText)) return;
    // An overlay counts only over the active banner, since the depth and the saved state belong to
    // that one.
    if (isOverlay && bannerRefId == activeBannerRefId) {
        if (bannerOverlayDepth == 0) bannerPrevState = bannerWantedVisible[bannerRefId];
        ++bannerOverlayDepth;
    }
    HideBannerSlot(bannerRefId);
}

void AdMob_Manager::DestroyBannerAd(int bannerRefId, bool forceDestroy) {
    if (!ValidSlot(bannerRefId, totalBannerSlots, kInvalidBannerText)) return;
    // The other overload works on the active slot, so this one is made active first, which also
    // hides any other banner.
    SetActiveBannerRefId(bannerRefId);
    DestroyBannerAd(forceDestroy);
}

// Without force a banner that has a view is merely hidden and can be shown again quickly. With
// force the view is released, but its size and place stay remembered, so ShowBannerAd can load it
// again.
void AdMob_Manager::DestroyBannerAd(bool forceDestroy) {
    if (!ValidSlot(activeBannerRefId, totalBannerSlots, kInvalidBannerText)) return;
    const int slot = activeBannerRefId;
    // Clearing the loading flag also cancels a request still waiting in the queue, including for a
    // slot that has no view yet.
    if (forceDestroy || !adMobBanner[slot])
        bannerIsReady[slot] = bannerIsLoading[slot] = bannerIsVisible[slot] = bannerWantedVisible[slot] =
            false;
    if (!adMobBanner[slot]) return;
    if (!forceDestroy) {
        HideBannerAd(false);
        return;
    }
    if (isAdMobInitialized) {
        // The handle leaves the slot at once, so an answer still due for this view no longer
        // matches and is ignored.
        if (auto banner = std::exchange(adMobBanner[slot], 0))
            OnMain([banner] { Network().DestroyBanner(banner); });
    }
}
