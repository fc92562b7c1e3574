// The mobile-ads SDK as the game sees it: initialisation with its mediation adapters, full-screen
// adverts (interstitial, rewarded, rewarded interstitial) and banners, each loaded per ad unit id with
// a request that carries the player's consent. Answers arrive on the SDK's own threads.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/Overlay.h"

namespace engine {

class AdNetwork {
public:
    enum class Format { Interstitial, Rewarded, RewardedInterstitial, Banner };

    struct AdError {
        int code = 0;
        std::string message;
    };
    struct Reward {
        std::string type;
        double amount = 0;
    };
    // The consent handed to every mediation adapter with a request.
    struct AdapterConsent {
        bool dataUseConsent = false;
        std::string userId;
        bool testMode = false;
        bool gdprRequired = true;
        std::string gdprConsentString;     // "1" or "0"
        bool gdprConsentMetadata = false;  // "gdpr.consent"
    };
    struct AdRequest {
        std::map<std::string, std::string> extras;     // "npa": "0" personalised, "1" not
        std::optional<AdapterConsent> adapterConsent;  // none in the editor
    };
    struct RequestConfiguration {
        std::vector<std::string> testDeviceIds;
        bool tagForChildDirectedTreatment = false;
    };
    struct AdapterStatus {
        std::string name;
        bool ready = false;
    };
    using AdId = int;  // 0 is never an advert
    using LoadAnswer = std::function<void(AdId ad, std::optional<AdError> error)>;
    struct FullScreenCallbacks {
        std::function<void()> opened;
        std::function<void()> closed;
        // Rewarded formats: the reward, or nothing when the advert ended without one.
        std::function<void(std::optional<Reward>)> rewarded;
    };
    // A banner's size in dp; the smart banner spans the screen's width.
    struct BannerSize {
        int width = 320;
        int height = 50;
        bool smart = false;
        bool operator==(const BannerSize&) const = default;
    };

    virtual ~AdNetwork() = default;
    // The network of the running game (the local one on this machine).
    static AdNetwork& Get();

    virtual void Initialize(const RequestConfiguration& configuration, std::function<void()> complete) = 0;
    // The adapters and whether each is ready now, in name order.
    virtual std::vector<AdapterStatus> AdapterStatuses() const = 0;

    virtual void LoadFullScreen(Format format, const std::string& adUnitId, const AdRequest& request,
                                LoadAnswer answer) = 0;
    virtual void ShowFullScreen(AdId ad, FullScreenCallbacks callbacks) = 0;
    virtual void DestroyFullScreen(AdId ad) = 0;

    virtual AdId CreateBanner(const std::string& adUnitId, BannerSize size, Overlay::Placement placement) = 0;
    virtual void LoadBanner(AdId banner, const AdRequest& request,
                            std::function<void(std::optional<AdError>)> answer) = 0;
    virtual void ShowBanner(AdId banner) = 0;
    virtual void HideBanner(AdId banner) = 0;
    virtual void MoveBanner(AdId banner, Overlay::Placement placement) = 0;
    virtual void DestroyBanner(AdId banner) = 0;
    // The adaptive banner height (dp) for the full screen width in the current orientation.
    virtual BannerSize AnchoredAdaptiveBannerSize() const = 0;

    virtual void OpenAdInspector(std::function<void(std::optional<AdError>)> closed) = 0;
};

}  // namespace engine
