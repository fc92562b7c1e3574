// The persisted progress record: credits, play time, ownership and equipment per bike and rider,
// collected flags, and the flags of the one-time prompts. Stored as one class record by
// SaveDataManager; the members below are its fields, in this order. Per-item lists are indexed by the
// item's id (bike, rider, collectable) and grow with the game's content.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class AnalyticsStore {
public:
    static constexpr std::string_view ClassName = "AnalyticsStore";

    int32_t TotalPlays = 0;
    int32_t TotalLaunches = 0;
    int32_t TotalCompleted = 0;
    int32_t TotalFailed = 0;
    int32_t TotalSkipped = 0;
    int32_t TotalRetries = 0;
    int32_t LastSelectedVehicleID = 0;
    int32_t TotalLevelsUnlocked = 1;
    bool HasSeenIntroTutorial = false;
    bool HasSelectedControls = false;
    bool HasTimestampEverBeenWebRequested = false;
    int64_t LastSessionTimestamp = -1;
    int32_t LastSessionSecondsSinceBoot = -1;
    bool isMap2Owned = false;
    bool HasHadCameraDoubleTapHint = false;
    bool HasMergedBackToSaveDataManager = false;
    int32_t PlayerCash = 10000;
    float TotalPlayTime = 0;
    std::vector<bool> collectables;
    int32_t LastUsedVehicleId = 0;
    int32_t LastUsedRiderId = 0;
    std::vector<bool> vehicleOwnership;
    std::vector<bool> vehicleAlertedAsUnlockable;
    std::vector<bool> riderOwnership;
    std::vector<bool> riderAlertedAsUnlockable;
    std::vector<int32_t> equippedPaintId;
    std::vector<int32_t> equippedWheelId;
    std::vector<int32_t> equippedUnderglowId;
    std::vector<int32_t> equippedDecalId;
    std::vector<std::vector<int32_t>> ownedStatUpgradeTier;
    bool hasSubmittedHighRating = false;
    bool hasHadRatePopup = false;
    bool hasHadRepeatedRatePopup = false;
    bool trackReturningRatePromptPlay = false;

    // The sizes of the game's content that the per-item lists follow.
    struct ContentCounts {
        size_t bikes = 0;
        size_t riders = 0;
        size_t collectables = 0;
        // The group id of each stat-upgrade record, in catalogue order.
        std::span<const int32_t> statUpgradeGroupIds;
    };

    // Appends entries until every list has one per item of the content: bike and rider 0 owned (and
    // alerted), everything else not; equipped ids -1; no collectable collected; a stat-tier list per
    // bike with an entry for every group id. Longer lists are left as they are.
    void ExtendToContent(const ContentCounts& content);
    // Selected bike and rider ids that the content does not have become 0. Answers whether anything
    // had to be repaired.
    bool RepairSelection(const ContentCounts& content);

    template <typename Self, typename Visitor>
    static void VisitMembers(Self& self, Visitor& visit) {
        visit("TotalPlays", self.TotalPlays);
        visit("TotalLaunches", self.TotalLaunches);
        visit("TotalCompleted", self.TotalCompleted);
        visit("TotalFailed", self.TotalFailed);
        visit("TotalSkipped", self.TotalSkipped);
        visit("TotalRetries", self.TotalRetries);
        visit("LastSelectedVehicleID", self.LastSelectedVehicleID);
        visit("TotalLevelsUnlocked", self.TotalLevelsUnlocked);
        visit("HasSeenIntroTutorial", self.HasSeenIntroTutorial);
        visit("HasSelectedControls", self.HasSelectedControls);
        visit("HasTimestampEverBeenWebRequested", self.HasTimestampEverBeenWebRequested);
        visit("LastSessionTimestamp", self.LastSessionTimestamp);
        visit("LastSessionSecondsSinceBoot", self.LastSessionSecondsSinceBoot);
        visit("isMap2Owned", self.isMap2Owned);
        visit("HasHadCameraDoubleTapHint", self.HasHadCameraDoubleTapHint);
        visit("HasMergedBackToSaveDataManager", self.HasMergedBackToSaveDataManager);
        visit("PlayerCash", self.PlayerCash);
        visit("TotalPlayTime", self.TotalPlayTime);
        visit("collectables", self.collectables);
        visit("LastUsedVehicleId", self.LastUsedVehicleId);
        visit("LastUsedRiderId", self.LastUsedRiderId);
        visit("vehicleOwnership", self.vehicleOwnership);
        visit("vehicleAlertedAsUnlockable", self.vehicleAlertedAsUnlockable);
        visit("riderOwnership", self.riderOwnership);
        visit("riderAlertedAsUnlockable", self.riderAlertedAsUnlockable);
        visit("equippedPaintId", self.equippedPaintId);
        visit("equippedWheelId", self.equippedWheelId);
        visit("equippedUnderglowId", self.equippedUnderglowId);
        visit("equippedDecalId", self.equippedDecalId);
        visit("ownedStatUpgradeTier", self.ownedStatUpgradeTier);
        visit("hasSubmittedHighRating", self.hasSubmittedHighRating);
        visit("hasHadRatePopup", self.hasHadRatePopup);
        visit("hasHadRepeatedRatePopup", self.hasHadRepeatedRatePopup);
        visit("trackReturningRatePromptPlay", self.trackReturningRatePromptPlay);
    }

    bool operator==(const AnalyticsStore&) const = default;
};
