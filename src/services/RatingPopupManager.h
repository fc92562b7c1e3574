// The rating prompt: asks whether the player enjoys the game, rewards a "yes" with credits, lets them
// pick stars on the rating screen and sends high ratings to the store (the in-app review on Google
// Play, a store link elsewhere). It also opens the game's store page and the maker's page of further
// games, or tells the player what to search for where the store has no link.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/ReviewService.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class RatingPopupManager : public engine::Component {
public:
    static inline RatingPopupManager* instance = nullptr;
    static constexpr int RewardCredits = 5000;

    // ---- scene data
    std::array<engine::Handle<engine::Sprite>, 5> innerFilledStarSprites;
    engine::Handle<engine::Label> ratingLabel;
    engine::Handle<engine::GameObject> submitRatingButton;
    // Store pages (settings): the maker's pages and this game's Uptodown page, and the host of the
    // Google Play web listing.
    std::string googlePlayDevUrl, samsungDevUrl, uptodownDevUrl, uptodownAppUrl;
    std::string googlePlayHost = "play.google.com";
    bool debugLogging = false;

    // ---- state
    bool isVisible = false;
    bool activeRatingIsRepeat = false;
    int activeSelectedRateStars = 0;
    bool hasPlayerLeftForRate = true;
    bool hasRatePromptTriggeredThisSession = false;
    bool trackReturningRatePromptPlaySameSession = false;
    std::optional<engine::ReviewService::Handle> androidReviewInfo;
    bool isAndroidReviewPromptReadyToShow = false;
    bool isWaitingToShowAndroidRatePrompt = false;
    // The review request of this rating screen failed: the review flow goes to the store link instead.
    bool hasReviewRequestFailed = false;

    // ---- the prompt and its answers
    void ShowRatePrompt(bool isRepeatShow);
    void ShowRatePromptFirst() { ShowRatePrompt(false); }
    void ShowRatePromptRepeated() { ShowRatePrompt(true); }
    void IsFunYesClick();
    void IsFunYesClickRepeat();
    void IsFunNoClick();
    void IsFunNoClickRepeat();

    // ---- the rating screen
    void ShowRateScreen() { ShowScreen(false); }
    void ShowRateScreenRepeat() { ShowScreen(true); }
    void ShowScreen(bool isRepeat);
    void HideScreen();
    void SetStarLevel(int selectedStars);
    void SubmitRating();
    void RateLater();
    void LeaveRatingYesClick();
    void LeaveRatingNoClick();

    // ---- the store
    void StartReviewFlow();
    void OpenRateLinkURL();
    void OpenAppStorePage();
    std::string GetMoreGamesURL() const;
    // Opens the maker's page of further games. Without a link for this store a popup tells the player
    // what to search for, and `afterMessage` runs when it is confirmed; with a link it runs at once.
    void OpenMoreGamesLink(std::function<void()> afterMessage = {});
    // The game's own store page for this store; empty where there is none.
    std::string GetRateURL() const;

    static const char* StarLabel(int stars);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void AnswerFun(bool fun, bool repeat);
    std::string StarsValue() const;
    void RequestReview();
    void LaunchReview();
    void OnReviewLaunched(engine::ReviewService::ErrorCode error);
    // The search hint of a store without a link.
    void ShowSearchMessage(const std::string& title, const std::string& what, const std::string& purpose,
                           std::function<void()> onConfirm = {});
    static void SaveProgress();
};
