/*
 * Fits a progress record to the game's present content. ExtendToContent grows the per-item lists
 * by appending, so entries already there keep their values, and RepairSelection resets selected
 * ids that point outside the content. Neither saves; RepairSelection's answer tells the caller
 * that the record changed.
 */
#include "core/AnalyticsStore.h"

namespace {

// Appends `value(id)` for every id the list does not cover yet.
template <typename List, typename Make>
void Extend(List& list, size_t count, Make value) {
    for (size_t id = list.size(); id < count; ++id) list.push_back(value(id));
}

}  // namespace

void AnalyticsStore::ExtendToContent(const ContentCounts& content) {
    const auto none = [](size_t) { return false; };
    // Gives true only in a list that was empty, since id 0 is appended only then.
    const auto firstOnly = [](size_t id) { return id == 0; };
    const auto defaultId = [](size_t) { return int32_t{-1}; };

    Extend(collectables, content.collectables, none);

    Extend(ownedStatUpgradeTier, content.bikes, [](size_t) { return std::vector<int32_t>(); });
    // Needs the Extend above, which guarantees a tier list for each bike. Group ids 0, 2, 2 give
    // three entries, as the highest id sets the length.
    for (size_t bike = 0; bike < content.bikes; ++bike) {
        std::vector<int32_t>& tiers = ownedStatUpgradeTier[bike];
        for (const int32_t groupId : content.statUpgradeGroupIds) {
            if (groupId < 0) continue;
            while (tiers.size() <= static_cast<size_t>(groupId)) tiers.push_back(0);
        }
    }

    Extend(vehicleOwnership, content.bikes, firstOnly);
    Extend(equippedPaintId, content.bikes, defaultId);
    Extend(equippedWheelId, content.bikes, defaultId);
    Extend(equippedUnderglowId, content.bikes, defaultId);
    Extend(equippedDecalId, content.bikes, defaultId);
    Extend(vehicleAlertedAsUnlockable, content.bikes, firstOnly);
    Extend(riderOwnership, content.riders, firstOnly);
    Extend(riderAlertedAsUnlockable, content.riders, firstOnly);
}

bool AnalyticsStore::RepairSelection(const ContentCounts& content) {
    bool repaired = false;
    // With 5 bikes, ids 0 to 4 stay and 5 becomes 0.
    if (LastUsedVehicleId < 0 || static_cast<size_t>(LastUsedVehicleId) >= content.bikes) {
        LastUsedVehicleId = 0;
        repaired = true;
    }
    if (LastUsedRiderId < 0 || static_cast<size_t>(LastUsedRiderId) >= content.riders) {
        LastUsedRiderId = 0;
        repaired = true;
    }
    return repaired;
}
