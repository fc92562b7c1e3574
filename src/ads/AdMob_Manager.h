// The ad manager: the game's one door to the ad network. Four formats (banner, interstitial, reward,
// rewarded interstitial), each with a fixed number of slots loaded ahead of time; a failed load
// retries down the slot's ordered ad unit ids (its floors), waiting longer after every full pass.
// Interstitials may show behind a short wait screen, and only once the consent flow allows ads.
// Every answer of the network is handled on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdEvent.h"
#include "platform/engine/Component.h"
#include "platform/engine/Sequence.h"
#include "platform/sdk/AdNetwork.h"

class AdMob_Manager : public engine::Component {
public:
    using AdError = engine::AdNetwork::AdError;
    using Reward = engine::AdNetwork::Reward;

    // ---- configuration records (scene data)
    struct AdFloorIDs {
        std::vector<std::string> floorId;  // ad unit ids in the order they are tried
    };
    struct PlatformAdData {
        std::string appId = "ca-app-pub-0000000000000000~0000000000";
        std::vector<AdFloorIDs> interstitialFloorData, bannerFloorData, rewardFloorData,
            rewardedInterstitialFloorData;
        bool tagForChildDirectedTreatment = false;
        std::vector<std::string> testDeviceIds;
    };
    struct PlatformData {
        PlatformAdData AndroidAdData, ThirdPartyAndroidAdData, IosAdData;
    };
    struct IntVector2 {
        int32_t x = 0, y = 0;
        bool operator==(const IntVector2&) const = default;
    };
    enum class BannerSizeType : int32_t {
        NONE = 0,
        SMARTBANNER = 1,
        BANNER = 2,
        LEADERBOARD = 3,
        MEDIUMRECTANGLE = 4
    };

    // The network's banner sizes (dp; the smart banner spans the screen width) and named positions.
    struct AdSize {
        int width = 0;
        int height = 0;
        bool isSmartBanner = false;
        static const AdSize SmartBanner, Banner, Leaderboard, MediumRectangle;
        bool operator==(const AdSize&) const = default;
    };
    enum class AdPosition : int32_t {
        Top = 0,
        Bottom = 1,
        TopLeft = 2,
        TopRight = 3,
        BottomLeft = 4,
        BottomRight = 5,
        Center = 6
    };

    static inline AdMob_Manager* instance = nullptr;

    static inline AdEvent<> OnAdMobReady, OnInterstitialAdReady, OnInterstitialAdShown,
        OnInterstitialAdClosed, OnRewardAdReady, OnRewardAdShown, OnRewardAdClosed, OnRewardAdFailedToShow,
        OnRewardedInterstitialAdReady, OnRewardedInterstitialAdShown, OnRewardedInterstitialAdClosed,
        OnBannerAdReady, OnBannerAdShown;
    static inline AdEvent<const AdError&> OnInterstitialAdFailedToLoad, OnRewardAdFailedToLoad,
        OnRewardedInterstitialAdFailedToLoad, OnBannerAdFailedToLoad;
    static inline AdEvent<const Reward&> OnRewardAdRewarded, OnRewardedInterstitialAdRewarded;

    // ---- settings
    bool enableAdMob = true;
    bool debugLogging = false;
    bool enableTestMode = false;
    PlatformData platformAdData;
    BannerSizeType mainPreloadBannerType = BannerSizeType::SMARTBANNER;
    bool mainDisplayPreloadBannerImmediately = false;
    AdPosition mainPreloadBannerPosition = AdPosition::Top;
    bool useInterstitialWaitScreen = true;
    // The screen shown while an interstitial is about to show (built by the scene).
    engine::Handle<engine::GameObject> interstitialWaitScreen;
    float interstitialWaitTime = 1;
    float timeBetweenAdLoadRetry = 10;
    int maxAutomaticAdLoadRetries = 5;
    bool useCustomSmartBannerSize = false;

    // ---- state
    bool hasAdMobInitializeBeenCalled = false;
    bool isAdMobInitialized = false;
    bool isGrantedPersonalisation = false;
    bool isIntLoadingScreenActive = false;
    float scrDPI = 160;
    int totalIntSlots = 0, totalBannerSlots = 0, totalRewardSlots = 0, totalRewardedIntSlots = 0;
    std::vector<int> totalIntFloors, totalBannerFloors, totalRewardFloors, totalRewardedIntFloors;
    // Per slot, indexed by slot (callers read slot 0; before the first frame slot 0 reads "nothing").
    std::vector<bool> intIsReady{false}, intIsLoading{false}, intIsVisible{false}, intWantedVisible{false};
    std::vector<bool> rewardIsReady{false}, rewardIsLoading{false}, rewardIsVisible{false},
        rewardWantedVisible{false};
    std::vector<bool> rewardedIntIsReady{false}, rewardedIntIsLoading{false}, rewardedIntIsVisible{false},
        rewardedIntWantedVisible{false};
    std::vector<bool> bannerIsReady{false}, bannerIsLoading{false}, bannerIsVisible{false},
        bannerWantedVisible{false};
    std::vector<int> intFloorGroupAttemptedRetries, rewardFloorGroupAttemptedRetries,
        rewardedIntFloorGroupAttemptedRetries, bannerFloorGroupAttemptedRetries;
    std::vector<engine::AdNetwork::AdId> adMobInterstitial, adMobRewardedAd, adMobRewardedInterstitialAd,
        adMobBanner;
    int intWantedFloorId = 0, bannerWantedFloorId = 0, rewardWantedFloorId = 0, rewardedIntWantedFloorId = 0;
    bool hasLoadedAnyInt = false, hasLoadedAnyBanner = false, hasLoadedAnyReward = false,
         hasLoadedAnyRewardedInt = false;
    // Banner slots: what each was last loaded with, and its preload settings.
    std::vector<AdSize> bannerInMemorySize;
    std::vector<AdPosition> bannerInMemoryPosition;
    std::vector<IntVector2> bannerInMemoryPositionXY;
    std::vector<bool> bannerInMemorySizeSet, bannerInMemoryPositionSet, bannerInMemoryUseXYPosition;
    std::vector<BannerSizeType> preloadBannerType;
    std::vector<bool> displayPreloadBannerImmediately;
    std::vector<AdPosition> preloadBannerPosition;
    int activeBannerRefId = 0;
    int bannerOverlayDepth = 0;  // how many overlays hide the banner now
    bool bannerPrevState = false;

    // ---- set-up
    void InitializeAdMob();
    const PlatformAdData& GetPlatformAdData();
    void SetPersonalisationGranted(bool isGranted);
    bool IsPersonalisationGranted() const { return isGrantedPersonalisation; }
    void OpenAdInspector();
    float PxToDp(float pixels) const { return pixels * 160 / scrDPI; }

    // ---- interstitials
    void LoadInterstitialAd(bool displayImmediately, bool useWaitScreen);
    void LoadInterstitialAd(bool displayImmediately, bool useWaitScreen, int interstitialRefId,
                            bool forcedInternalCall = false);
    void ShowInterstitialAd(bool useWaitScreen, int interstitialRefId);
    void CancelInterstitialAd(int interstitialRefId);
    void CancelInterstitialAd();
    void DestroyInterstitialAd(int interstitialRefId);
    void DestroyInterstitialAd();
    void HideInterstitialLoadingScreen();

    // ---- rewards and rewarded interstitials
    void LoadRewardAd(bool displayImmediately);
    void LoadRewardAd(bool displayImmediately, int rewardRefId, bool forcedInternalCall = false);
    void ShowRewardAd(int rewardRefId);
    void DestroyRewardAd(int rewardRefId);
    void DestroyRewardAd();
    void LoadRewardedInterstitialAd(bool displayImmediately, int rewardIntRefId,
                                    bool forcedInternalCall = false);
    void ShowRewardedInterstitialAd(int rewardIntRefId);
    void DestroyRewardedInterstitialAd(int rewardIntRefId);
    void DestroyRewardedInterstitialAd();

    // ---- banners
    void LoadBannerAd(AdSize adSize, AdPosition adPosition, bool displayImmediately, int bannerRefId);
    void LoadBannerAd(AdSize adSize, int xPos, int yPos, bool displayImmediately, int bannerRefId);
    void LoadBannerAd(int width, int height, int xPos, int yPos, bool displayImmediately, int bannerRefId);
    void LoadBannerAd(int width, int height, AdPosition adLayout, bool displayImmediately);
    void LoadBannerAd(bool displayImmediately, bool forcedInternalCall, int bannerRefId);
    void ShowBannerAd(int bannerRefId, bool forceShow);
    void HideBannerAd(bool isOverlay);
    void HideBannerAd(int bannerRefId, bool isOverlay);
    void DestroyBannerAd(int bannerRefId, bool forceDestroy);
    void DestroyBannerAd(bool forceDestroy);
    void SetActiveBannerRefId(int bannerRefId);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    enum class Format { Interstitial, Reward, RewardedInt };
    // One format's slot arrays, seen through references so the machinery is written once.
    struct Slots {
        Format format;
        engine::AdNetwork::Format networkFormat;
        std::vector<bool>&isReady, &isLoading, &isVisible, &wantedVisible;
        std::vector<int>& retries;
        std::vector<engine::AdNetwork::AdId>& ads;
        int& wantedFloorId;
        bool& hasLoadedAny;
        int& totalSlots;
        std::vector<int>& totalFloors;
        const char* name;
        const char* firstLoadLabel;
        const char* failedEvent;
        const char* invalidSlotText;
    };
    Slots SlotsOf(Format format);
    std::vector<AdFloorIDs>& FloorsOf(Format format);
    bool CanLoad(Format format, int slot, bool forcedInternalCall);
    void LoadFullScreen(Format format, bool display, int slot, bool forcedInternalCall);
    void SendFullScreenLoad(Format format, int slot);
    void OnFullScreenLoaded(Format format, int slot, engine::AdNetwork::AdId ad);
    void OnFullScreenFailed(Format format, int slot, const AdError& error);
    void ShowRewardFormat(Format format, int slot);
    void PresentFullScreen(Format format, int slot);
    void OnFullScreenClosed(Format format, int slot);
    void DestroyFullScreen(Format format, int slot);
    engine::Sequence ReloadRewardAfterClose(Format format, int slot);
    // Steps the floor index after a failed load and waits as the schedule says; false: no retry.
    bool AdvanceRetry(int slot, std::vector<int>& retries, int& wantedFloorId, int floorCount,
                      float& waitSeconds, const char* what);
    engine::Sequence RetryAfter(float seconds, std::function<void()> retry);
    bool ValidSlot(int slot, int count, const char* invalidText) const;
    engine::AdNetwork::AdRequest BuildRequest() const;
    void ShowThroughConsentCheck(int slot);
    engine::Sequence WaitScreenSequence(int slot);
    engine::Sequence InitializationComplete();
    void PreloadBanners();
    void LoadBannerAt(AdSize size, AdPosition position, IntVector2 xy, bool useXY, bool display, int slot);
    void SendBannerLoad(int slot, AdSize size, AdPosition position, IntVector2 xy);
    engine::Sequence ReloadBanner(int slot, AdSize size, AdPosition position, IntVector2 xy, bool useXY,
                                  bool display);
    void OnBannerLoaded(int slot);
    void OnBannerFailed(int slot, const AdError& error);
    void HideBannerSlot(int slot);
    void ResizeSlotArrays();
    void LogTiming(const char* label) const;
    static void OnMain(std::function<void()> action);
    static engine::AdNetwork& Network();

    const PlatformAdData* cachedPlatformDataRef = nullptr;
    int waitScreenClosedToken_ = 0;
    bool waitScreenShowing_ = false;  // the wait screen will show the slot's advert: no second show
};
