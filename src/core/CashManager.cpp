/*
 * Keeps the credit balance within 32 bits, pays a bonus for in-game time and tracks the next bike
 * to announce. Start loads the stored play time and sets the first bonus threshold; Update adds
 * frame time and pays when the threshold is reached. The balance and the stored total live in
 * SaveDataManager's PlayerAnalytics, so that manager must exist before Start runs. The bonus saves
 * by itself; the other balance changes wait for a caller's save.
 */
#include "core/CashManager.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/GameManager.h"
#include "core/SaveDataManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"
#include "ui/IngameMessageManager.h"
#include "ui/ScreenManager.h"
#include "vehicle/VehicleManager.h"
#include "world/MiscUIManager.h"

namespace {

// Sums in 64 bits and clamps, so the balance stops at the limit instead of wrapping: 2147483000 +
// 10000 gives 2147483647.
int32_t SaturatedAdd(int32_t balance, int delta) {
    const int64_t sum = static_cast<int64_t>(balance) + delta;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

void RefreshCreditLabels() {
    if (MiscUIManager::instance) MiscUIManager::instance->UpdateCreditsLabels();
}

}  // namespace

void CashManager::Start() {
    Singleton::Start();
    if (m_IsDestroyed) return;
    RefreshCreditLabels();
    playTime = SaveDataManager::Instance->PlayerAnalytics.TotalPlayTime;
    if (BonusEnabled()) {
        // Counts the intervals the stored time already covers, so a restart does not pay them
        // again. With a 600 s interval and 1500 s played, trunc(2.5) is 2 and the next threshold
        // is 1800 s.
        const double earned = std::trunc(playTime / rewardTimeInSeconds);
        nextTimeTreshold = rewardTimeInSeconds * (earned + 1);
    } else {
        engine::Log::Error(
            "CashManager: rewardTimeInSeconds is {}; it must be above 0. The play-time bonus is off.",
            rewardTimeInSeconds);
    }
    const auto& bikes = VehicleManager::Instance->bikes;
    // The search starts at bike 1, as AnalyticsStore::ExtendToContent makes bike 0 owned from the
    // start. With fewer than two bikes there is nothing to announce.
    lastLocked = bikes.size() > 1 ? &bikes[1] : nullptr;
    FindLastLocked();
}

void CashManager::Update() {
    // Play time stands still while the time scale is 0, outside the in-game screen and after a
    // crash.
    if (m_IsDestroyed || engine::Time::timeScale() <= 0) return;
    if (!ScreenManager::instance || !ScreenManager::instance->IsIngame()) return;
    if (GameManager::Instance && GameManager::Instance->isCrashed) return;
    playTime += engine::Time::deltaTime();
    if (BonusEnabled() && playTime >= nextTimeTreshold) PayPlayTimeBonus();
}

void CashManager::OnDisable() {
    Singleton::OnDisable();
    // An instance marked destroyed may have left Start before loading the total, and would write 0
    // over it.
    if (SaveDataManager::Instance && !m_IsDestroyed)
        SaveDataManager::Instance->PlayerAnalytics.TotalPlayTime = static_cast<float>(playTime);
}

void CashManager::PayPlayTimeBonus() {
    SaveDataManager* save = SaveDataManager::Instance;
    save->PlayerAnalytics.TotalPlayTime = static_cast<float>(playTime);
    nextTimeTreshold = playTime + rewardTimeInSeconds;

    playTimeFormatted = std::chrono::seconds(static_cast<int64_t>(playTime));
    // 3725 s gives 1 hour and, from the remaining 125 s, 2 minutes.
    const auto hours = std::chrono::duration_cast<std::chrono::hours>(playTimeFormatted);
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(playTimeFormatted - hours);
    const std::string message =
        hours.count() == 0
            ? fmt::format("YOU'VE PLAYED FOR {0} MINUTES!\n[sup][FFFFFFAA]EARNED +10,000 CR![-][/sup]",
                          minutes.count())
            : fmt::format(
                  "YOU'VE PLAYED FOR {0} HOURS AND {1} MINUTES!\n[sup][FFFFFFAA]EARNED +10,000 CR![-][/sup]",
                  hours.count(), minutes.count());
    if (IngameMessageManager::Instance) IngameMessageManager::Instance->ShowMessage(message, 5, 1, false);
    AddCash(PlayTimeBonus, true);
    // Credits are never left unsaved: a crash right after the bonus must not take it back.
    save->SaveSingle(SaveDataManager::SaveDataTypes::SavedData_Analytics);
    engine::Log::Debug(debugLogging, "CashManager: play-time bonus at {} s; next at {} s.", playTime,
                       nextTimeTreshold);
}

void CashManager::AddCash(float amount, bool checkUnlockedBike) {
    auto& record = SaveDataManager::Instance->PlayerAnalytics;
    record.PlayerCash = SaturatedAdd(record.PlayerCash, engine::Mathf::RoundToInt(amount));
    RefreshCreditLabels();
    if (checkUnlockedBike) AlertBikeUnlockable();
}

bool CashManager::PurchaseWithCash(float price) {
    auto& record = SaveDataManager::Instance->PlayerAnalytics;
    const int rounded = engine::Mathf::RoundToInt(price);
    // A price equal to the balance passes and leaves 0. The difference is taken in 64 bits so that
    // it cannot overflow.
    if (static_cast<int64_t>(record.PlayerCash) - rounded < 0) return false;
    record.PlayerCash = SaturatedAdd(record.PlayerCash, -rounded);
    RefreshCreditLabels();
    return true;
}

void CashManager::FindLastLocked() {
    if (!lastLocked) return;
    VehicleManager* vehicles = VehicleManager::Instance;
    const auto& bikes = vehicles->bikes;
    // Starts at the current candidate and only moves forward, using bikeId as the index into
    // bikes. A candidate that is still locked is found again at once and stays.
    for (int id = lastLocked->bikeId; id < static_cast<int>(bikes.size()); ++id) {
        if (!vehicles->IsVehicleOwned(id)) {
            lastLocked = &bikes[id];
            return;
        }
    }
    lastLocked = nullptr;
}

void CashManager::AlertBikeUnlockable() {
    if (!lastLocked) return;
    VehicleManager* vehicles = VehicleManager::Instance;
    const int id = lastLocked->bikeId;
    if (lastLocked->bikePrice <= static_cast<float>(SaveDataManager::Instance->PlayerAnalytics.PlayerCash) &&
        !vehicles->HasPlayerBeenNotifiedVehicleAvailable(id)) {
        vehicles->NotifyPlayerVehicleAvailable(id);
    }
    FindLastLocked();
}

void CashManager::SavePlayTime() {
    // Before Start has loaded the total, playTime is 0 and must not overwrite the stored one.
    if (playTime > 0) SaveDataManager::Instance->PlayerAnalytics.TotalPlayTime = static_cast<float>(playTime);
}

void CashManager::ResetTimePlayed() {
    SaveDataManager::Instance->PlayerAnalytics.TotalPlayTime = 0;
}
