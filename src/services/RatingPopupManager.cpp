/*
 * Leads the player from the "are you having fun" question to the store. ShowRatePrompt asks,
 * AnswerFun pays the reward and opens the star screen, and SubmitRating sends four or five stars
 * on to StartReviewFlow. On Google Play the star screen requests the review handle ahead of time.
 * The ready, waiting and failed flags join that answer with the player's submit, whichever comes
 * first. Elsewhere, or when the review fails, the flow falls back to a store link, and to a search
 * hint where the store has none.
 */
#include "services/RatingPopupManager.h"

#include "core/CashManager.h"
#include "core/ManagerInstance.h"
#include "core/SaveDataManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Color.h"
#include "platform/engine/Log.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "services/CrossPlatformManager.h"
#include "services/FirebaseAnalyticsManager.h"
#include "services/FirebaseManager.h"
#include "ui/ClickLockManager.h"
#include "ui/MessagePopupManager.h"
#include "ui/ScreenManager.h"

using engine::ReviewService;
using StoreKind = CrossPlatformManager::StoreKind;
using UDPStore = CrossPlatformManager::UDPStore;

namespace {

// Without a popup manager nothing is shown and neither callback runs.
void Question(const std::string& title, const std::string& body, std::function<void()> yes,
              std::function<void()> no, const std::string& yesLabel, const std::string& noLabel) {
    if (MessagePopupManager::Instance)
        MessagePopupManager::Instance->ShowQuestionMessage(title, body, std::move(yes), std::move(no),
                                                           yesLabel, noLabel);
}

void Standard(const std::string& title, const std::string& body, std::function<void()> confirm,
              const std::string& confirmLabel) {
    if (MessagePopupManager::Instance)
        MessagePopupManager::Instance->ShowStandardMessage(title, body, std::move(confirm), confirmLabel);
}

void OpenLink(const std::string& url) {
    engine::Application::OpenURL(url);
}

}  // namespace

void RatingPopupManager::Awake() {
    core::ClaimInstance(instance, this);
}

void RatingPopupManager::OnDestroy() {
    core::ReleaseInstance(instance, this);
}

// Writes only the analytics record, which holds the rating flags set in this class.
void RatingPopupManager::SaveProgress() {
    if (SaveDataManager::Instance)
        SaveDataManager::Instance->SaveSingle(SaveDataManager::SaveDataTypes::SavedData_Analytics);
}

// ---- the prompt

void RatingPopupManager::ShowRatePrompt(bool isRepeatShow) {
    hasRatePromptTriggeredThisSession = true;
    const std::string product = engine::Application::productName();
    const std::string question = "\n[FFFFFFAA]HAVE YOU ENJOYED PLAYING " + product + " SO FAR?[-]";
    if (isRepeatShow) {
        Question(
            "YOU SEEM TO BE HAVING FUN!", "YOU'VE BEEN PLAYING FOR A WHILE!" + question,
            [this] { IsFunYesClickRepeat(); }, [this] { IsFunNoClickRepeat(); }, "Yes!", "No..");
    } else {
        Question(
            "ENJOYING THE GAME?", "THANKS FOR DOWNLOADING OUR GAME!" + question, [this] { IsFunYesClick(); },
            [this] { IsFunNoClick(); }, "Yes!", "No..");
    }
    // Recorded when the question is asked, not when it is answered, so quitting with the popup
    // open still counts as having been asked.
    if (SaveDataManager::Instance) {
        auto& record = SaveDataManager::Instance->PlayerAnalytics;
        (isRepeatShow ? record.hasHadRepeatedRatePopup : record.hasHadRatePopup) = true;
        SaveProgress();
    }
}

void RatingPopupManager::IsFunYesClick() {
    AnswerFun(true, false);
}

void RatingPopupManager::IsFunYesClickRepeat() {
    AnswerFun(true, true);
}

void RatingPopupManager::IsFunNoClick() {
    AnswerFun(false, false);
}

void RatingPopupManager::IsFunNoClickRepeat() {
    AnswerFun(false, true);
}

void RatingPopupManager::AnswerFun(bool fun, bool repeat) {
    // Gives "yes", "no", "repeated_yes" or "repeated_no", so reports can tell the first prompt
    // from the repeated one.
    const std::string value = std::string(repeat ? "repeated_" : "") + (fun ? "yes" : "no");
    // Only a "yes" earns the reward and leads on to the star screen; a "no" is just reported.
    if (fun) {
        // The amount in the text is fixed, while the payment uses RewardCredits. Both say 5000 and
        // must change together.
        Standard(
            "WE'RE GLAD YOU'RE HAVING FUN!",
            "HERE'S A BONUS FOR YOUR EXTREME BIKING SKILLS!\n[sup][FFFFFFAA]YOU'VE JUST EARNED +5,000 "
            "CR![-][/sup]",
            [this] { ShowRateScreen(); }, "Take Reward");
        // The reward is progress: saved at once, so quitting on the popup keeps it.
        if (CashManager::Instance()) {
            // Paid as the popup is shown; the "Take Reward" button only moves on to the star
            // screen.
            CashManager::Instance()->AddCash(RewardCredits, false);
            SaveProgress();
        }
    }
    FirebaseAnalyticsManager::SetUserProperty("having_fun", value);
    FirebaseAnalyticsManager::LogEvent("rating_popup", "is_fun", value);
}

// ---- the rating screen

void RatingPopupManager::ShowScreen(bool isRepeat) {
    isVisible = true;
    activeRatingIsRepeat = isRepeat;
    if (ScreenManager::instance)
        ScreenManager::instance->SetScreen(ScreenManager::ScreenType::Rating, false, true);
    // Clears the stars left from an earlier showing and hides the submit button until one is
    // tapped.
    SetStarLevel(0);
    // Requested while the player is still choosing, so the handle may already be there on submit.
    if (CrossPlatformManager::GetActiveStore() == StoreKind::GooglePlay) RequestReview();
}

// Leaves the star count and the review state alone, so the review flow can go on after the screen
// has closed.
void RatingPopupManager::HideScreen() {
    if (ScreenManager::instance) ScreenManager::instance->HideScreen(ScreenManager::ScreenType::Rating);
    isVisible = false;
}

const char* RatingPopupManager::StarLabel(int stars) {
    switch (stars) {
        case 1:
            return "[FF0000]TERRIBLE, I HATED IT![-]";
        case 2:
            return "[FF6600]BAD.. NOT FUN AT ALL![-]";
        case 3:
            return "[FFAA00]MEH.. NOT GOOD.[-]";
        case 4:
            return "[AAFF00]HMM.. THIS GAME IS OK![-]";
        case 5:
            return "[00FF00]THIS GAME IS GOOD![-]";
        // Zero stars, the state of a freshly opened screen, lands here, as does a number outside 1
        // to 5.
        default:
            return "[FFFFFF]TAP A STAR TO SELECT YOUR RATING![-]";
    }
}

// With 3 selected, sprites 0 to 2 get full opacity and sprites 3 and 4 get 0.65; the submit button
// is active from one star up.
void RatingPopupManager::SetStarLevel(int selectedStars) {
    for (int i = 0; i < static_cast<int>(innerFilledStarSprites.size()); ++i) {
        if (innerFilledStarSprites[i])
            innerFilledStarSprites[i]->SetColor(engine::Color(1, 1, 1, i < selectedStars ? 1.0f : 0.65f));
    }
    if (ratingLabel) ratingLabel->SetText(StarLabel(selectedStars));
    if (submitRatingButton) submitRatingButton->SetActive(selectedStars > 0);
    activeSelectedRateStars = selectedStars;
}

// Four stars give "4_stars", or "repeat_4_stars" on a repeated screen. SubmitRating and RateLater
// append their own suffix to this.
std::string RatingPopupManager::StarsValue() const {
    return (activeRatingIsRepeat ? "repeat_" : "") + std::to_string(activeSelectedRateStars) + "_stars";
}

void RatingPopupManager::SubmitRating() {
    const std::string stars = StarsValue();
    FirebaseAnalyticsManager::LogEvent("rating_popup", "rating_submit", stars);
    // Three stars or fewer end here with a thank-you popup, and the screen closes when that is
    // confirmed. Four stars go on: "4_stars_accept" is logged, the high rating is saved, the
    // screen closes and the review flow starts.
    if (activeSelectedRateStars <= 3) {
        Standard(
            "THANKS FOR YOUR FEEDBACK!", "RATING SUBMITTED SUCCESSFULLY!", [this] { HideScreen(); },
            "RETURN TO GAME");
        return;
    }
    FirebaseAnalyticsManager::LogEvent("rating_popup", "open_gplay_rate", stars + "_accept");
    if (SaveDataManager::Instance) {
        SaveDataManager::Instance->PlayerAnalytics.hasSubmittedHighRating = true;
        SaveProgress();
    }
    HideScreen();
    StartReviewFlow();
}

void RatingPopupManager::RateLater() {
    // Uses the same event and parameter as an accepted rating, so "_accept" and "_decline" are
    // what tell the two apart.
    FirebaseAnalyticsManager::LogEvent("rating_popup", "open_gplay_rate", StarsValue() + "_decline");
    HideScreen();
}

void RatingPopupManager::LeaveRatingYesClick() {
    hasPlayerLeftForRate = false;
    if (SaveDataManager::Instance) {
        // This copy is saved with the player's record, while the same-session flag below lives
        // only as long as this component.
        SaveDataManager::Instance->PlayerAnalytics.trackReturningRatePromptPlay = true;
        SaveProgress();
    }
    trackReturningRatePromptPlaySameSession = true;
    FirebaseAnalyticsManager::LogEvent("rating_popup", "leave_rating", "yes");
    StartReviewFlow();
}

void RatingPopupManager::LeaveRatingNoClick() {
    FirebaseAnalyticsManager::LogEvent("rating_popup", "leave_rating", "no");
}

// ---- the in-app review

void RatingPopupManager::RequestReview() {
    // Drops the failure of an earlier request, so it can't send this screen's rating to the store
    // link.
    hasReviewRequestFailed = false;
    ReviewService::Get().RequestReviewFlow(
        [](ReviewService::ErrorCode error, std::optional<ReviewService::Handle> handle) {
            FirebaseManager::RunOnMainThread([error, handle] {
                // The component may be gone by the time the answer arrives, so it is looked up
                // here instead of being captured.
                RatingPopupManager* self = instance;
                if (!self) return;
                // An answer without an error but also without a handle counts as failed, since
                // there is nothing to launch.
                if (error != ReviewService::ErrorCode::NoError || !handle) {
                    engine::Log::Error("{}", ReviewService::ErrorName(error));
                    // The player is still choosing stars: the store link waits for the review flow.
                    self->hasReviewRequestFailed = true;
                    // The player has already submitted and is waiting behind the click lock, so
                    // the lock is lifted and the store link opens now. Otherwise the failed flag
                    // stays for StartReviewFlow to find.
                    if (self->isWaitingToShowAndroidRatePrompt) {
                        self->isWaitingToShowAndroidRatePrompt = false;
                        if (ClickLockManager::Instance) ClickLockManager::Instance->HideClickLock();
                        self->OpenRateLinkURL();
                    }
                    return;
                }
                // Stored before the branch below, because LaunchReview reads the handle from this
                // field.
                self->androidReviewInfo = handle;
                if (self->isWaitingToShowAndroidRatePrompt)
                    self->LaunchReview();
                else
                    self->isAndroidReviewPromptReadyToShow = true;
            });
        });
}

// Joins the submit with the review request. After a failure it opens the store link; with a handle
// in hand it launches; otherwise it sets the waiting flag and the request's answer finishes the
// job.
void RatingPopupManager::StartReviewFlow() {
    if (CrossPlatformManager::GetActiveStore() != StoreKind::GooglePlay) return OpenRateLinkURL();
    if (hasReviewRequestFailed) {
        // Used up here, so one failed request diverts one review flow only.
        hasReviewRequestFailed = false;
        return OpenRateLinkURL();
    }
    // The lock stays up across the asynchronous steps. OnReviewLaunched lifts it, or
    // RequestReview's callback does when the request fails.
    if (ClickLockManager::Instance)
        ClickLockManager::Instance->ShowClickLock("Hold on!", true, false, false, false, false);
    if (isAndroidReviewPromptReadyToShow && androidReviewInfo)
        LaunchReview();
    else
        isWaitingToShowAndroidRatePrompt = true;
}

void RatingPopupManager::LaunchReview() {
    isWaitingToShowAndroidRatePrompt = false;
    // The optional must hold a handle, since dereferencing an empty one is undefined behaviour.
    // StartReviewFlow checks it, and the request's callback fills it just before calling.
    const ReviewService::Handle handle = *androidReviewInfo;
    ReviewService::Get().LaunchReviewFlow(handle, [](ReviewService::ErrorCode error) {
        FirebaseManager::RunOnMainThread([error] {
            if (instance) instance->OnReviewLaunched(error);
        });
    });
}

void RatingPopupManager::OnReviewLaunched(ReviewService::ErrorCode error) {
    // The handle serves one launch whatever the result, so another review needs a new
    // RequestReview.
    androidReviewInfo.reset();
    isAndroidReviewPromptReadyToShow = false;
    if (error != ReviewService::ErrorCode::NoError) {
        engine::Log::Error("{}", ReviewService::ErrorName(error));
        OpenRateLinkURL();
    } else {
        // Success doesn't show that the review prompt appeared, so the popup also offers the store
        // page. "CONTINUE" has no callback, and the "no" side opens the link.
        Question(
            "THANKS FOR YOUR " + engine::Application::productName() + " FEEDBACK!",
            "TAP CONTINUE TO CLOSE!\n[sup][FFFFFFAA]IF THE PROMPT DIDN'T APPEAR VISIT THE PLAY STORE TO "
            "RATE![-][/sup]",
            nullptr, [this] { OpenRateLinkURL(); }, "CONTINUE", "OPEN PLAY STORE");
    }
    // Comes after both branches, so the lock is lifted whether the launch worked or not.
    if (ClickLockManager::Instance) ClickLockManager::Instance->HideClickLock();
}

// ---- store links

std::string RatingPopupManager::GetRateURL() const {
    const std::string& id = engine::Application::identifier();
    switch (CrossPlatformManager::GetActiveStore()) {
        case StoreKind::GooglePlay:
            return "https://" + googlePlayHost + "/store/apps/details?id=" + id;
        case StoreKind::AmazonAppStore:
            return "amzn://apps/android?p=" + id;
        default:
            break;
    }
    // Reached only when the active store is neither Google Play nor Amazon. An empty result,
    // including an unset Uptodown page, makes the callers show the search hint.
    switch (CrossPlatformManager::GetActiveUDPStore()) {
        case UDPStore::SAMSUNGGALAXYSTORE:
            return "samsungapps://AppRating/" + id;
        case UDPStore::UPTODOWN:
            return uptodownAppUrl;
        default:
            return {};
    }
}

std::string RatingPopupManager::GetMoreGamesURL() const {
    switch (CrossPlatformManager::GetActiveStore()) {
        case StoreKind::GooglePlay:
            return googlePlayDevUrl;
        case StoreKind::AmazonAppStore:
            // Joined with "&" because the Amazon link from GetRateURL already carries a query.
            return GetRateURL() + "&showAll=1";
        default:
            break;
    }
    switch (CrossPlatformManager::GetActiveUDPStore()) {
        case UDPStore::SAMSUNGGALAXYSTORE:
            return samsungDevUrl;
        case UDPStore::UPTODOWN:
            return uptodownDevUrl;
        default:
            return {};
    }
}

void RatingPopupManager::ShowSearchMessage(const std::string& title, const std::string& what,
                                           const std::string& purpose, std::function<void()> onConfirm) {
    const std::string store = CrossPlatformManager::GetCleanStoreName(true);
    // The pieces are joined without adding a space before the purpose, so callers start that text
    // with one. Without a popup manager, onConfirm does not run.
    if (MessagePopupManager::Instance)
        MessagePopupManager::Instance->ShowMessage(title, "SEARCH " + what + " ON THE " + store + purpose,
                                                   std::move(onConfirm));
}

void RatingPopupManager::OpenRateLinkURL() {
    const std::string url = GetRateURL();
    if (!url.empty()) return OpenLink(url);
    ShowSearchMessage("RATE OUR GAME!", engine::Application::productName(),
                      " TO LEAVE A RATING!\nYOUR RATINGS HELP US OUT A LOT!");
}

void RatingPopupManager::OpenAppStorePage() {
    // Uses the same link as rating does; only the search hint differs.
    const std::string url = GetRateURL();
    if (!url.empty()) return OpenLink(url);
    ShowSearchMessage("VISIT OUR GAME PAGE!", engine::Application::productName(), " TO VISIT OUR GAME PAGE!");
}

void RatingPopupManager::OpenMoreGamesLink(std::function<void()> afterMessage) {
    const std::string url = GetMoreGamesURL();
    if (!url.empty()) {
        OpenLink(url);
        // The default argument is an empty function, and calling that would throw.
        if (afterMessage) afterMessage();
        return;
    }
    // Searches for the company's name instead of the product's, since the player is looking for
    // other games.
    ShowSearchMessage("TRY MORE OF OUR GAMES!", engine::Application::companyName(),
                      " TO FIND MORE OF OUR GAMES!", std::move(afterMessage));
}
