// Turns the ad manager's reward format into a game reward: the watch-an-advert button starts a
// rewarded advert, and a reward reported within the grace time after the close pays 3,500 credits,
// saved at once. Tells the player when the advert failed or was cut short.
#pragma once

#include <string>

#include "core/Singleton.h"
#include "platform/engine/Sequence.h"

class RewardAdManager : public BaseUtils::Singleton<RewardAdManager> {
public:
    static constexpr const char* kCoinsReward = "reward_coins";
    static constexpr int kCoinsRewardAmount = 3500;
    // How long after the close a late reward is still waited for (unscaled seconds).
    static constexpr float kRewardGraceSeconds = 2;

    std::string activeRewardAd;  // the reward the showing advert pays; empty when none is pending
    bool didWatchFullAd = false;

    bool IsRewardAdReady() const;
    void ShowRewardAd(const std::string& rewardId);
    // The reward button's status, read whenever it is drawn: "FREE" when an advert is ready,
    // "LOADING.." while one loads, "NOT READY" otherwise.
    static std::string RewardButtonStatus();

protected:
    void OnAwakeEvent() override;
    void OnDestroy() override;

private:
    void OnRewardAdRewarded();
    void OnRewardAdClosed();
    void OnRewardAdFailed();
    engine::Sequence CheckRewardAfterClose();

    int rewardedToken_ = 0, closedToken_ = 0, failedToken_ = 0;
};
