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
