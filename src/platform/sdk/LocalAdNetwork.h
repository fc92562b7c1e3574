// The ad network of this machine: test adverts drawn in the overlay, answered per ad unit id with a
// fill, a no-fill, an error or no answer at all, after a latency in frames. Every request is recorded
// with the consent values it carried, so tests and tools can see what was sent.
//
// Settings: "ads.adapters" (comma-separated adapter names, default "local_mediation,local_video"),
// "ads.adapter_ready_frames" (frames after initialisation until the adapters are ready; -1 never),
// "ads.load_latency_frames" (default 2), "ads.fill_rate" (0..1, default 1, drawn from the seeded
// random source), "ads.reward_script" (before_close, soon_after_close, late_after_close, empty,
// early_close), "ads.auto_close_seconds" (full-screen adverts close themselves; 0: the player closes),
// "ads.advert_seconds" (how long a full-screen test advert runs, counted down beside its close
// button; default 5).
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/WorkerAnswerQueue.h"

namespace engine {

class LocalAdNetwork : public Component, public AdNetwork {
public:
    struct LoadScript {
        enum class Outcome { Fill, NoFill, Error, NoAnswer };
        Outcome outcome = Outcome::Fill;
        int latencyFrames = 2;
        AdError error{0, ""};
        // Above 0 with a fill: the same request is answered again this many frames after the fill,
        // with `error`, as a network may report a stale request's failure late.
        int lateFailureFrames = 0;
    };
    // How a rewarded advert ends: the reward before the close, 1 s or 3 s after it, a reward callback
    // without a reward, or a close before any reward.
    enum class RewardScript { BeforeClose, SoonAfterClose, LateAfterClose, Empty, EarlyClose };
    struct RecordedRequest {
        Format format;
        std::string adUnitId;
        AdRequest request;
    };

    static LocalAdNetwork& Get();
    // The network if one was made, without making one.
    static LocalAdNetwork* Current();

    // The next loads of `adUnitId` take these scripts, one each, before falling back to the settings.
    void ScriptLoad(const std::string& adUnitId, LoadScript script) {
        loadScripts_[adUnitId].push_back(script);
    }
    void SetRewardScript(RewardScript script) { rewardScript_ = script; }
    const std::vector<RecordedRequest>& requests() const { return requests_; }
    bool initialized() const { return initialized_; }
    // The full-screen advert showing now (0 when none) and its close button.
    AdId showingAd() const { return showing_; }
    void PressClose();
    Overlay::ItemId OverlayItemOf(AdId ad) const;
    bool IsBannerShowing(AdId banner) const;
    int liveAdCount() const { return static_cast<int>(ads_.size()); }

    void Initialize(const RequestConfiguration& configuration, std::function<void()> complete) override;
    std::vector<AdapterStatus> AdapterStatuses() const override;
    void LoadFullScreen(Format format, const std::string& adUnitId, const AdRequest& request,
                        LoadAnswer answer) override;
    void ShowFullScreen(AdId ad, FullScreenCallbacks callbacks) override;
    void DestroyFullScreen(AdId ad) override;
    AdId CreateBanner(const std::string& adUnitId, BannerSize size, Overlay::Placement placement) override;
    void LoadBanner(AdId banner, const AdRequest& request,
                    std::function<void(std::optional<AdError>)> answer) override;
    void ShowBanner(AdId banner) override;
    void HideBanner(AdId banner) override;
    void MoveBanner(AdId banner, Overlay::Placement placement) override;
    void DestroyBanner(AdId banner) override;
    BannerSize AnchoredAdaptiveBannerSize() const override;
    void OpenAdInspector(std::function<void(std::optional<AdError>)> closed) override;

    // The smart banner's size on this screen: full width, 15 % of the height clamped to 50..90 dp.
    static BannerSize SmartBannerSize();

protected:
    void Update() override;
    void OnDestroy() override;

private:
    struct Advert {
        Format format;
        std::string adUnitId;
        BannerSize size;
        Overlay::Placement placement;
        Overlay::ItemId item = 0;
        bool loaded = false;
        bool visible = false;
    };
    LoadScript NextLoadScript(const std::string& adUnitId);
    // Answers a load per the unit's next script; `loaded` runs on a fill before `answer`.
    void AnswerLoad(const std::string& adUnitId, std::function<void(std::optional<AdError>)> answer);
    void CloseShowing();
    void UpdateCountdown();
    void ShowBannerItem(AdId banner);

    WorkerAnswerQueue answers_;
    std::map<std::string, std::deque<LoadScript>> loadScripts_;
    std::vector<RecordedRequest> requests_;
    std::map<AdId, Advert> ads_;
    AdId nextId_ = 1;
    bool initialized_ = false;
    int64_t initializedFrame_ = 0;
    std::optional<RewardScript> rewardScript_;
    AdId showing_ = 0;
    FullScreenCallbacks showingCallbacks_;
    double showingSince_ = 0;
    float showingLength_ = 0;  // seconds the showing advert runs
    int countdownShown_ = -1;  // the whole seconds left that the countdown shows
};

}  // namespace engine
