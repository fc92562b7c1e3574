#include "services/RatingPopupManager.h"

#include "core/ManagerInstance.h"

void RatingPopupManager::Awake() {
    core::ClaimInstance(instance, this);
}

void RatingPopupManager::OnDestroy() {
    core::ReleaseInstance(instance, this);
}

void RatingPopupManager::OpenMoreGamesLink() {}

void RatingPopupManager::SetStarLevel(int /*starLevel*/) {}

void RatingPopupManager::SubmitRating() {}

void RatingPopupManager::ShowRatePrompt(bool /*isRepeatedPrompt*/) {
    hasRatePromptTriggeredThisSession = true;
}

void RatingPopupManager::ShowRatePromptFirst() {}

void RatingPopupManager::ShowRatePromptRepeated() {}
