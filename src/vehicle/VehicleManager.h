// The bike and rider catalogues and the stat-upgrade records, read from content/ (bikes.json,
// riders.json, customisation.json). The save data sizes its per-bike and per-rider lists by them, so
// this manager exists, with its lists filled, before the save-data manager is created.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "vehicle/BikeConfig.h"
#include "vehicle/BikeControl.h"
#include "vehicle/MinMaxBikeSettings.h"
#include "vehicle/RiderConfig.h"
#include "vehicle/VehicleData.h"

namespace engine {
class Label;
class Widget;
}  // namespace engine

namespace engine {
class Prefab;
}

class VehicleManager : public engine::Component {
public:
    // A stat upgrade of the workshop: one tier of one stat group.
    struct StatUpgradeData {
        int groupId = 0;
        int tier = 0;
        float speedChange = 0;
        float accelerationChange = 0;
        float handlingChange = 0;
        float strengthChange = 0;
        int price = 0;
        int requiredTrophies = 0;
        int requiredStars = 0;
        int requiredJumps = 0;
    };

    // The first manager created keeps the accessor.
    static inline VehicleManager* Instance = nullptr;

    // Index = bike id, rider id, stat-upgrade id.
    std::vector<BikeConfig> bikes;
    std::vector<RiderConfig> riders;
    std::vector<StatUpgradeData> statUpgradeData;

    // Fills the three lists from the catalogue files in `contentDirectory`. A file that is missing or
    // malformed is logged with its path and leaves its list empty; answers whether all three loaded.
    bool LoadCatalogue(const std::string& contentDirectory);

    // ===== What the game flow, credits and the screens use. Until bike selection, the workshop and
    // the playable bike land, the operations marked "placeholder" (listed in docs/pending.md) only do
    // what launch and the menus need to move on.

    // The workshop's item categories.
    enum class CustomisationCategory : int32_t {
        Paint = 0,
        Wheels = 1,
        Underglow = 2,
        Decals = 3,
        StatUpgrades = 4
    };

    // The rider-select screen's widgets.
    struct RiderSelectUI {
        engine::Handle<engine::GameObject> continueButton, unlockButton;
        engine::Handle<engine::Label> priceLabel;
    };
    // The bike-select screen's widgets; the bars' right anchors show the stats.
    struct BikeSelectUI {
        engine::Handle<engine::GameObject> continueButton, unlockButton;
        engine::Handle<engine::Label> priceLabel, nameLabel, speedLabel, accelerationLabel, handlingLabel,
            strengthLabel;
        engine::Handle<engine::Widget> speedBarWidget, accelerationBarWidget, handlingBarWidget,
            strengthBarWidget;
    };

    // ---- scene data
    MinMaxBikeSettings bikeSettingLimits;
    // Surface effects handed to the bike.
    std::vector<BikeControl::HitGround> hitGroundData;
    // Templates used when the playable bike is built: the shared sounds and the wheel particles.
    const engine::Prefab* vehicleSoundsTemplate = nullptr;
    const engine::Prefab* brakeParticleTemplate = nullptr;
    // While a stunt jump is being validated, contacts do not crash the rider.
    bool isJumpValidationActive = false;
    RiderSelectUI riderSelectUI;
    BikeSelectUI bikeSelectUI;
    engine::Handle<engine::Label> IngameSpeedometerLabel;
    engine::Handle<engine::Transform> IngameSpeedometerNeedleTransform;

    // ---- state
    // The playable bike's controller; empty in the garage.
    engine::Handle<BikeControl> activeBikeControl;
    // Miles driven in all runs and since launch.
    float TotalDriveDistance = 0;
    float TotalDriveDistanceSession = 0;

    // ---- garage entries (placeholders)
    void OnEnterGarage();
    void OnEnterWorkshop();
    void OnEnterRiderSelect();
    // Shows or builds the selected bike (placeholder).
    void LoadSelectedVehicle();
    // The playable bike's record, or nullptr while there is none.
    VehicleData* GetActiveVehicle();
    // Respawn on the same map: cleans the level up and enters it again.
    void FlipVehicle();

    // ---- browsing and continuing (placeholders: every bike and rider counts as owned)
    void ChangeSelectedBike(int offset);
    void ContinueSelectedBike();
    void ChangeSelectedRider(int offset);
    void ContinueSelectedRider();

    // ---- the workshop (placeholders)
    void SetCustomisationCategory(CustomisationCategory category);
    void UndoSelectedUpgrade();
    void PurchaseSelectedUpgrade();

    // ---- ownership and the bike-affordable notice, on the progress record (ids outside it: false)
    bool IsVehicleOwned(int vehicleId) const;
    bool HasPlayerBeenNotifiedVehicleAvailable(int vehicleId) const;
    // Tells the player the bike is now affordable, flashes the in-game bike-select button and saves
    // that the player was told.
    void NotifyPlayerVehicleAvailable(int vehicleId);

protected:
    void Awake() override;
    void OnDestroy() override;
};
