// Credits: the balance in the progress record, the credit labels, the play-time bonus and the notice
// that the next bike has become affordable.
#pragma once

#include <chrono>

#include "core/Singleton.h"

struct BikeDefinition;

class CashManager : public BaseUtils::Singleton<CashManager> {
public:
    static constexpr int PlayTimeBonus = 10000;

    // The next bike not yet owned, for the affordability notice; nullptr once every bike is owned.
    const BikeDefinition* lastLocked = nullptr;
    // Play time between two bonuses (scene data); a value <= 0 switches the bonus off with a message.
    float rewardTimeInSeconds = 0;
    // Seconds of in-game play in all runs. Kept in double precision so that one frame's time still
    // counts after hundreds of hours; the progress record stores it as a float.
    double playTime = 0;
    double nextTimeTreshold = 0;
    // playTime in whole seconds, for the bonus message.
    std::chrono::seconds playTimeFormatted{0};
    bool debugLogging = false;

    // ---- the balance
    // Adds `amount` (negative to spend) rounded to the nearest integer, halves to even. Does not save:
    // the caller's next SaveSingle stores the balance.
    void AddCash(float amount, bool checkUnlockedBike);
    // Spends the rounded price if the balance covers it.
    bool PurchaseWithCash(float price);

    // ---- the next-bike notice
    void AlertBikeUnlockable();
    void FindLastLocked();

    // ---- play time
    void SavePlayTime();
    void ResetTimePlayed();

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    bool BonusEnabled() const { return rewardTimeInSeconds > 0; }
    void PayPlayTimeBonus();
};
