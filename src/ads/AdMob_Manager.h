// The ad manager: interstitial and banner slots behind the consent flow.
// A placeholder until the ad manager itself lands: the operations the game already calls do nothing
// yet and every slot reads as "nothing loaded, nothing wanted", so callers take their no-ad paths.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"

class AdMob_Manager : public engine::Component {
public:
    // The ads SDK's banner sizes (dp; the smart banner spans the screen width) and named positions.
    struct AdSize {
        int width = 0;
        int height = 0;
        bool isSmartBanner = false;
        static const AdSize SmartBanner;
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

    // ---- per-slot interstitial state, indexed by slot (callers read slot 0)
    std::vector<bool> intIsReady{false};
    std::vector<bool> intIsLoading{false};
    std::vector<bool> intWantedVisible{false};
    // The interstitial wait screen is showing.
    bool isIntLoadingScreenActive = false;
    int totalBannerSlots = 0;
    // ---- banner state: the slot the game means to show, and per slot whether it is wanted visible
    int activeBannerRefId = 0;
    std::vector<bool> bannerWantedVisible{false};

    // ---- scene data
    // The screen shown while an interstitial is loading (built by the scene, shown by this manager).
    engine::Handle<engine::GameObject> interstitialWaitScreen;

    // ---- interstitials
    void LoadInterstitialAd(bool displayImmediately, bool useWaitScreen);
    void CancelInterstitialAd();

    // ---- banners
    void LoadBannerAd(AdSize adSize, AdPosition adPosition, bool displayImmediately, int bannerRefId);
    void ShowBannerAd(int bannerRefId, bool forceShow);
    void HideBannerAd(bool isOverlay);
    void HideBannerAd(int bannerRefId, bool isOverlay);
    void DestroyBannerAd(bool forceDestroy);

    // ---- the developer menu
    // Opens the ads SDK's inspector (test devices and development builds only).
    void OpenAdInspector();

protected:
    void Awake() override;
    void OnDestroy() override;
};
