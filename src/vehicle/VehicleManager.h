// The bikes and riders: the catalogues (content/bikes.json, riders.json, customisation.json), the bike
// or rider on show in the garage with its screen, browsing, unlocking with credits, the workshop's
// paint, wheels and underglow, building the playable bike with its rider when a map is entered, and
// the driving statistics (speedometer, miles, fuel drain, the velocities before the last physics
// step), the stunt-jump validation and the flip.
//
// The save data sizes its per-bike and per-rider lists by the catalogues, so this manager exists, with
// its lists filled, before the save-data manager is created.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Sequence.h"
#include "platform/engine/TraceKeys.h"
#include "platform/engine/Vector.h"
#include "vehicle/BikeControl.h"
#include "vehicle/BikeDefinition.h"
#include "vehicle/RiderDefinition.h"
#include "vehicle/UnderglowModelFactory.h"
#include "vehicle/VehicleData.h"
#include "vehicle/WheelModelFactory.h"

namespace engine {
class Label;
class Sprite;
class Widget;
}  // namespace engine

class BikeConfig;
class CustomiseItemHandler;
class RiderConfig;

class VehicleManager : public engine::Component {
public:
    // ---- the workshop's records (index = item id)
    enum class CustomisationCategory : int32_t {
        None = 0,
        Paint = 1,
        Wheels = 2,
        Underglow = 3,
        Decals = 4,
        StatUpgrades = 5
    };
    struct PaintUpgradeData {
        engine::Color paintColor = engine::Color::white;
        float chromeAmount = 0;  // not used
        int price = 0;
        int requiredTrophies = 0, requiredStars = 0, requiredJumps = 0;
    };
    struct WheelUpgradeData {
        WheelModelFactory::Wheel frontWheelTemplateObj, rearWheelTemplateObj;
        std::string previewSpriteName;
        int price = 0;
        int requiredTrophies = 0, requiredStars = 0, requiredJumps = 0;
    };
    // Item 0 is "no underglow" and has no light.
    struct UnderglowUpgradeData {
        std::optional<UnderglowModelFactory::Glow> underglowTemplateObj;
        std::string previewSpriteName;
        int price = 0;
        int requiredTrophies = 0, requiredStars = 0, requiredJumps = 0;
    };
    struct DecalUpgradeData {
        int price = 0;
        int requiredTrophies = 0, requiredStars = 0, requiredJumps = 0;
    };
    // A stat upgrade: one tier of one stat group.
    struct StatUpgradeData {
        int groupId = 0;
        int tier = 0;
        float speedChange = 0, accelerationChange = 0, handlingChange = 0, strengthChange = 0;
        int price = 0;
        int requiredTrophies = 0, requiredStars = 0, requiredJumps = 0;
    };

    // ---- the screens' widgets (scene data)
    struct RiderSelectUI {
        engine::Handle<engine::GameObject> continueButton, unlockButton;
        engine::Handle<engine::Label> priceLabel;
    };
    // The bars' right anchors show the stats.
    struct BikeSelectUI {
        engine::Handle<engine::GameObject> continueButton, unlockButton;
        engine::Handle<engine::Label> priceLabel, nameLabel, speedLabel, accelerationLabel, handlingLabel,
            strengthLabel;
        engine::Handle<engine::Widget> speedBarWidget, accelerationBarWidget, handlingBarWidget,
            strengthBarWidget;
    };
    struct BikeCustomiseUI {
        engine::Handle<engine::GameObject> continueButton, shareButton, undoButton, chooseButton;
        engine::Handle<engine::Sprite> chooseIconSprite;
        engine::Handle<engine::Label> chooseTitleLabel, choosePriceLabel;
        engine::Handle<engine::Sprite> paintCategoryBGSprite, wheelCategoryBGSprite,
            underglowCategoryBGSprite, decalCategoryBGSprite, upgradeCategoryBGSprite;
        engine::Handle<engine::GameObject> activeCustomisationItemPanelObj;
        engine::Handle<engine::Widget> customisationOptionContainer;
        // Built once per item; the option's CustomiseItemHandler carries its parts.
        std::shared_ptr<const engine::Prefab> templateCustomisationOption;
        engine::Handle<engine::GameObject> lockReasonContainer;
        engine::Handle<engine::Label> lockReasonTitleLabel;
        engine::Handle<engine::GameObject> lockReaonBarsContainer;
        engine::Handle<engine::Widget> lockReasonStuntJumpsBar, lockReasonStarsBar, lockReasonTrophiesBar;
        engine::Handle<engine::Label> lockReasonStuntJumpsValueLabel, lockReasonStarsValueLabel,
            lockReasonTrohpiesValueLabel;
    };

    // The first manager created keeps the accessor.
    static inline VehicleManager* Instance = nullptr;

    // ---- catalogues (index = id)
    std::vector<BikeDefinition> bikes;
    std::vector<RiderDefinition> riders;
    std::vector<PaintUpgradeData> paintUpgrades;
    std::vector<WheelUpgradeData> wheelUpgrades;
    std::vector<UnderglowUpgradeData> underglowUpgradeData;
    std::vector<DecalUpgradeData> decalUpgradeData;
    std::vector<StatUpgradeData> statUpgradeData;

    // Fills the lists from the catalogue files in `contentDirectory`. A file that is missing or
    // malformed is logged with its path and leaves its lists empty (or ending before the bad entry);
    // answers whether everything loaded.
    bool LoadCatalogue(const std::string& contentDirectory);

    // The ranges that turn a bike's 0..1 stats into its tuning values.
    struct MinMaxBikeSettings {
        float minBikePower = 250, maxBikePower = 400;
        float minShiftPower = 220, maxShiftPower = 350;
        float minBrakePower = 12000, maxBrakePower = 20000;
        float minTurn = 2, maxTurn = 4;
        float minStiffness = 1.2f, maxStiffness = 1.5f;
        float minBackwardSpeed = 10, maxBackwardSpeed = 30;
        float minForwardSpeed = 150, maxForwardSpeed = 200;
    };

    // ---- scene data
    MinMaxBikeSettings bikeSettingLimits;
    // Surface effects handed to the bike.
    std::vector<BikeControl::HitGround> hitGroundData;
    // Templates used when the playable bike is built: the shared sounds and the wheel particles.
    const engine::Prefab* vehicleSoundsTemplate = nullptr;
    const engine::Prefab* brakeParticleTemplate = nullptr;
    RiderSelectUI riderSelectUI;
    BikeSelectUI bikeSelectUI;
    BikeCustomiseUI bikeCustomiseUI;
    engine::Handle<engine::Label> IngameSpeedometerLabel;
    engine::Handle<engine::Transform> IngameSpeedometerNeedleTransform;
    bool debugLogging = false;

    // ---- selection and what is on show
    int activeBikeId = 0;
    int activeRiderId = 0;
    engine::Handle<BikeConfig> activeBikeConfig;
    engine::Handle<engine::Transform> activeBikeTransform;
    // The rider model of the rider-select screen.
    engine::Handle<engine::Transform> activeRiderTransform;
    // The playable bike's controller; empty in the garage.
    engine::Handle<BikeControl> activeBikeControl;
    engine::Vector3 spawnPos;
    engine::Quaternion spawnRot;
    bool lastLoadedBikeWasInGarage = false;

    // ---- driving statistics
    // Miles driven in all runs (kept under "DriveDistance") and since launch.
    float TotalDriveDistance = 0;
    float TotalDriveDistanceSession = 0;
    int LastSpeed = -1;
    engine::Vector3 LastVelocity, LastAngularVelocity;
    // While a stunt jump is being validated, contacts do not crash the rider.
    bool isJumpValidationActive = false;

    // ---- workshop state
    CustomisationCategory activeCustomisationCategory = CustomisationCategory::None;
    CustomisationCategory wantedCategorySwitch = CustomisationCategory::None;
    std::vector<engine::Handle<CustomiseItemHandler>> activeUpgradeItems;
    engine::Handle<engine::GameObject> activeFrontWheel, activeRearWheel, activeUnderglow;
    int activeCustomisationItemId = 0;
    bool isUnownedUpgradeSelected = false;
    bool isLockedUpgradeSelected = false;

    // ---- garage entries
    void OnEnterGarage();
    void OnEnterWorkshop();
    void OnEnterRiderSelect();
    // Shows the selected bike in the garage, or builds it with its rider as the playable bike in a map.
    void LoadSelectedVehicle();
    void LoadSelectedRider();

    // ---- browsing and unlocking
    void ChangeSelectedBike(int offset);
    void ChangeSelectedRider(int offset);
    void ContinueSelectedBike();
    void ContinueSelectedRider();
    void ConfirmPurchaseSelectedBike();
    void ConfirmPurchaseSelectedRider();
    void DeclinePurchaseSelectedBike();
    void DeclinePurchaseSelectedRider();

    // ---- ownership and the bike-affordable notice, on the progress record (ids outside it: false)
    bool IsVehicleOwned(int vehicleId) const;
    bool IsRiderOwned(int riderId) const;
    int GetTotalVehiclesOwned() const;
    void UnlockVehicle(int vehicleId);
    void UnlockRider(int riderId);
    bool HasPlayerBeenNotifiedVehicleAvailable(int vehicleId) const;
    // Tells the player the bike is now affordable, flashes the in-game bike-select button and saves
    // that the player was told.
    void NotifyPlayerVehicleAvailable(int vehicleId);

    // ---- the playable bike
    // Its record, or nullptr while there is none.
    VehicleData* GetActiveVehicle();
    // Miles per hour.
    float GetSpeed() const;
    // Respawn on the same map: cleans the level up and enters it again.
    void FlipVehicle();
    // Gives the player's rigid body back the velocities it had before the last physics step.
    void RestoreLastPlayerVelocities();
    // Starts validating a stunt jump unless one is being validated.
    void DoValidateJump(int collectableId);
    void UpdateSpeedometer(int speed);
    void SaveDriveDistance();

    // ---- the workshop
    void SetCustomisationCategory(CustomisationCategory category);
    void OnCustomisationItemClicked(int itemId);
    void PurchaseSelectedUpgrade();
    void ConfirmPurchaseSelectedUpgrade();
    void UndoSelectedUpgrade();
    void UndoSelectedUpgradeAndSelectCategory();
    void ApplyEquippedCustomisations();
    int GetEquippedItemId(CustomisationCategory category) const;
    int GetUpgradePrice(CustomisationCategory category, int id) const;
    void GetUpgradeLockValues(CustomisationCategory category, int id, int& jumps, int& needJumps, int& stars,
                              int& needStars, int& trophies, int& needTrophies) const;
    bool IsPaintUpgradeUnlocked(int id) const;
    bool IsWheelUpgradeUnlocked(int id) const;
    bool IsUnderglowUpgradeUnlocked(int id) const;
    bool IsDecalUpgradeUnlocked(int id) const;
    void ShowLockedReason();
    void SetVehiclePaint(int id);
    void SetVehicleWheels(int id);
    void SetVehicleUnderglow(int id);

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

protected:
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    engine::Sequence ValidateJumpSequence(int collectableId, engine::Handle<BikeControl> bike);
    // Destroys the bike and the rider on show (a playable bike is the level's: CleanupLevel ends it).
    void DestroyShownBike();
    void DestroyShownRider();
    void ShowBikeSelection();
    void BuildPlayableBike();
    bool IsUnlocked(CustomisationCategory category, int id) const;
    void FillCategoryItems(CustomisationCategory category);
    // The "garage" key of the state trace: selection, ownership and what the bike wears.
    void WriteTrace(engine::TraceLine& line) const;
    engine::TraceKeys::Registration traceKey_;
    // Exact drive distance; TotalDriveDistance is its stored float.
    double totalDriveDistance_ = 0;
    double sessionDriveDistance_ = 0;
};
