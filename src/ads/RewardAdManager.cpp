/*
 * Ties the ad manager's reward events to one pending reward, held in activeRewardAd from the
 * moment an advert is shown until it is paid, cancelled or failed. Showing an advert sets that id
 * and clears didWatchFullAd; the reward event sets the flag, hands over the payment and clears the
 * id. The close event starts a sequence that gives a late reward time to arrive before it reports
 * a cancellation. These two fields are all the handlers share, so the reward may come before or
 * shortly after the close.
 */
#include "ads/RewardAdManager.h"

#include "ads/AdMob_Manager.h"
#include "core/CashManager.h"
#include "core/MainThreadDispatcher.h"
#include "core/SaveDataManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "ui/ClickLockManager.h"
#include "ui/MessagePopupManager.h"

namespace {

void ShowPopup(const std::string& title, const std::string& body) {
    if (MessagePopupManager::Instance) MessagePopupManager::Instance->ShowMessage(title, body);
}

}  // namespace

// The listeners capture this object, so the tokens are kept for OnDestroy to remove them before
// the pointer goes stale.
void RewardAdManager::OnAwakeEvent() {
    rewardedToken_ =
        AdMob_Manager::OnRewardAdRewarded.Add([this](const AdMob_Manager::Reward&) { OnRewardAdRewarded(); });
    closedToken_ = AdMob_Manager::OnRewardAdClosed.Add([this] { OnRewardAdClosed(); });
    failedToken_ = AdMob_Manager::OnRewardAdFailedToLoad.Add(
        [this](const AdMob_Manager::AdError&) { OnRewardAdFailed(); });
}

void RewardAdManager::OnDestroy() {
    AdMob_Manager::OnRewardAdRewarded.Remove(rewardedToken_);
    AdMob_Manager::OnRewardAdClosed.Remove(closedToken_);
    AdMob_Manager::OnRewardAdFailedToLoad.Remove(failedToken_);
}

bool RewardAdManager::IsRewardAdReady() const {
    const AdMob_Manager* ads = AdMob_Manager::instance;
    return ads && !ads->rewardIsReady.empty() && ads->rewardIsReady[0];
}

std::string RewardAdManager::RewardButtonStatus() {
    const AdMob_Manager* ads = AdMob_Manager::instance;
    if (ads && !ads->rewardIsReady.empty() && ads->rewardIsReady[0]) return "FREE";
    if (ads && !ads->rewardIsLoading.empty() && ads->rewardIsLoading[0]) return "LOADING..";
    return "NOT READY";
}

void RewardAdManager::ShowRewardAd(const std::string& rewardId) {
    didWatchFullAd = false;
    AdMob_Manager* ads = AdMob_Manager::instance;
    if (!ads) return;
    // A press without a ready advert asks for a load and ends there. The id is not set, so nothing
    // is shown later without a new press.
    if (!IsRewardAdReady()) {
        ads->LoadRewardAd(false);
        return;
    }
    // Set before the advert is shown, so an event raised during that call already finds the id.
    activeRewardAd = rewardId;
    ads->ShowRewardAd(0);
}

void RewardAdManager::OnRewardAdRewarded() {
    didWatchFullAd = true;
    if (activeRewardAd.empty()) {
        engine::Log::Error("OnRewardAdRewarded had a blank activeRewardAd");
    } else {
        if (activeRewardAd == kCoinsReward) {
            MainThreadDispatcher* dispatcher = MainThreadDispatcher::instance;
            // Captures nothing, so the queued payment does not depend on this object still
            // existing when it runs.
            auto pay = [] {
                if (CashManager* cash = CashManager::Instance()) cash->AddCash(kCoinsRewardAmount, false);
                // Saved at once: a reward the player watched for is never lost to a quit.
                if (SaveDataManager::Instance)
                    SaveDataManager::Instance->SaveSingle(
                        SaveDataManager::SaveDataTypes::SavedData_Analytics);
                ShowPopup("CREDITS REWARDED!",
                          "YOU'VE JUST BEEN REWARDED WITH :credit: 3500 FOR WATCHING AN ADVERT!");
            };
            if (dispatcher)
                dispatcher->Enqueue(pay);
            else
                pay();
        }
        // Cleared for an unrecognised id too. A second reward event for the same advert then finds
        // it blank and logs instead of paying twice.
        activeRewardAd.clear();
    }
}

void RewardAdManager::OnRewardAdClosed() {
    StartSequence(CheckRewardAfterClose());
}

engine::Sequence RewardAdManager::CheckRewardAfterClose() {
    // A reward reported in the same frame as the close is handled first, and the click lock never
    // appears.
    co_await engine::NextFrame();
    if (!activeRewardAd.empty()) {
        ClickLockManager* lock = ClickLockManager::Instance;
        if (lock)
            lock->ShowClickLock("CHECKING REWARD COMPLETION STATUS..\n[sup][FFFF00]HOLD ON![-][/sup]", true,
                                false, false, false, false);
        float waited = 0;
        // Unscaled time keeps the wait running while the game is paused. At 60 frames a second the
        // 2 seconds last about 120 frames.
        while (!didWatchFullAd && waited < kRewardGraceSeconds) {
            co_await engine::NextFrame();
            waited += engine::Time::unscaledDeltaTime();
        }
        // The lock screen may have been destroyed or replaced during the wait, so the old pointer
        // is used only if it is still the current instance.
        if (lock && ClickLockManager::Instance == lock) lock->HideClickLock();
    }
    if (didWatchFullAd) co_return;
    if (activeRewardAd == kCoinsReward)
        ShowPopup(
            "Reward Advert Cancelled!",
            "Sorry but you must watch the full advert to receive a reward! No cash has been rewarded..");
    activeRewardAd.clear();
}

void RewardAdManager::OnRewardAdFailed() {
    // A load that fails with no reward pending leaves the id empty and shows no message.
    if (activeRewardAd == kCoinsReward)
        ShowPopup(
            "Failed to show advert!",
            "Sorry but something went wrong and we failed to display the advert, please try again later!");
    activeRewardAd.clear();
}
