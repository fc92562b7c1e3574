#include "vehicle/VehicleManager.h"

#include <fmt/format.h>

#include "core/GameManager.h"
#include "core/ManagerInstance.h"
#include "core/SaveDataManager.h"
#include "platform/codec/Json.h"
#include "platform/engine/Log.h"
#include "ui/IngameMessageManager.h"
#include "vehicle/BikeControl.h"

namespace {

// The entries of `listName` in the JSON file at `path`, or nothing (logged) when the file does not
// hold such a list.
std::vector<nlohmann::json> ReadList(const std::string& path, const char* listName) {
    const auto document = engine::Json::ReadFile(path);
    if (!document) {
        engine::Log::Error("VehicleManager: cannot read the catalogue: {}", document.error());
        return {};
    }
    const auto list = document->find(listName);
    if (list == document->end() || !list->is_array()) {
        engine::Log::Error("VehicleManager: {} has no list \"{}\"", path, listName);
        return {};
    }
    return {list->begin(), list->end()};
}

// Reads every entry with `read`; an entry that does not parse (a missing or mistyped field) ends the
// list there, with a message naming it, so ids stay equal to indices.
template <typename Record, typename Read>
bool ReadEntries(const std::string& path, const char* listName, std::vector<Record>& out, Read read) {
    out.clear();
    const std::vector<nlohmann::json> entries = ReadList(path, listName);
    for (size_t i = 0; i < entries.size(); ++i) {
        try {
            out.push_back(read(entries[i]));
        } catch (const nlohmann::json::exception& error) {
            engine::Log::Error(
                "VehicleManager: {}: entry {} of \"{}\" is malformed ({}); the list ends before it", path, i,
                listName, error.what());
            return false;
        }
        if (entries[i].contains("id") && entries[i]["id"] != static_cast<int>(i)) {
            engine::Log::Warning("VehicleManager: {}: entry {} of \"{}\" has id {}; its position is its id",
                                 path, i, listName, entries[i]["id"].dump());
        }
    }
    return !entries.empty();
}

}  // namespace

void VehicleManager::Awake() {
    core::ClaimInstance(Instance, this);
}

void VehicleManager::OnDestroy() {
    core::ReleaseInstance(Instance, this);
}

bool VehicleManager::LoadCatalogue(const std::string& contentDirectory) {
    const bool bikesRead =
        ReadEntries(contentDirectory + "/bikes.json", "bikes", bikes, [this](const nlohmann::json& entry) {
            BikeConfig bike;
            bike.bikeId = static_cast<int>(bikes.size());
            bike.bikeName = entry.at("name").get<std::string>();
            bike.bikePrice = entry.at("price").get<float>();
            bike.bikeSpeed = entry.at("speed").get<float>();
            bike.bikeAcceleration = entry.at("acceleration").get<float>();
            bike.bikeHandling = entry.at("handling").get<float>();
            bike.bikeStrength = entry.at("strength").get<float>();
            return bike;
        });
    const bool ridersRead =
        ReadEntries(contentDirectory + "/riders.json", "riders", riders, [](const nlohmann::json& entry) {
            RiderConfig rider;
            rider.riderName = entry.at("name").get<std::string>();
            rider.riderPrice = entry.at("price").get<float>();
            return rider;
        });
    const bool upgradesRead =
        ReadEntries(contentDirectory + "/customisation.json", "statUpgrades", statUpgradeData,
                    [](const nlohmann::json& entry) {
                        StatUpgradeData upgrade;
                        upgrade.groupId = entry.at("groupId").get<int>();
                        upgrade.tier = entry.at("tier").get<int>();
                        upgrade.speedChange = entry.at("speedChange").get<float>();
                        upgrade.accelerationChange = entry.at("accelerationChange").get<float>();
                        upgrade.handlingChange = entry.at("handlingChange").get<float>();
                        upgrade.strengthChange = entry.at("strengthChange").get<float>();
                        upgrade.price = entry.at("price").get<int>();
                        upgrade.requiredTrophies = entry.at("requiredTrophies").get<int>();
                        upgrade.requiredStars = entry.at("requiredStars").get<int>();
                        upgrade.requiredJumps = entry.at("requiredJumps").get<int>();
                        return upgrade;
                    });
    return bikesRead && ridersRead && upgradesRead;
}

// ===== What the game flow, credits and the screens use (see the header); placeholders are listed in
// docs/pending.md.

namespace {

bool ReadFlag(const std::vector<bool>& flags, int id) {
    return id >= 0 && id < static_cast<int>(flags.size()) && flags[id];
}

}  // namespace

void VehicleManager::OnEnterGarage() {}

void VehicleManager::OnEnterWorkshop() {}

void VehicleManager::OnEnterRiderSelect() {}

void VehicleManager::LoadSelectedVehicle() {}

VehicleData* VehicleManager::GetActiveVehicle() {
    BikeControl* bike = activeBikeControl.get();
    return bike ? &bike->bikeData : nullptr;
}

void VehicleManager::FlipVehicle() {
    GameManager* game = GameManager::Instance;
    if (!game) return;
    game->CleanupLevel();
    game->EnterGame(-1);
}

void VehicleManager::ChangeSelectedBike(int /*offset*/) {}

void VehicleManager::ContinueSelectedBike() {
    if (GameManager::Instance) GameManager::Instance->GoWorkshop();
}

void VehicleManager::ChangeSelectedRider(int /*offset*/) {}

void VehicleManager::ContinueSelectedRider() {
    if (GameManager::Instance) GameManager::Instance->GoGarage();
}

void VehicleManager::SetCustomisationCategory(CustomisationCategory /*category*/) {}

void VehicleManager::UndoSelectedUpgrade() {}

void VehicleManager::PurchaseSelectedUpgrade() {}

bool VehicleManager::IsVehicleOwned(int vehicleId) const {
    return SaveDataManager::Instance &&
           ReadFlag(SaveDataManager::Instance->PlayerAnalytics.vehicleOwnership, vehicleId);
}

bool VehicleManager::HasPlayerBeenNotifiedVehicleAvailable(int vehicleId) const {
    return SaveDataManager::Instance &&
           ReadFlag(SaveDataManager::Instance->PlayerAnalytics.vehicleAlertedAsUnlockable, vehicleId);
}

void VehicleManager::NotifyPlayerVehicleAvailable(int vehicleId) {
    if (vehicleId < 0 || vehicleId >= static_cast<int>(bikes.size())) return;
    if (IngameMessageManager::Instance) {
        IngameMessageManager::Instance->ShowMessage(
            "YOU'VE EARNED ENOUGH CASH FOR A NEW BIKE!\n[sup][FFFFFFAA]YOU CAN NOW UNLOCK THE " +
                bikes[vehicleId].bikeName + "![-][/sup]",
            5, 1, false);
    }
    if (GameManager::Instance) GameManager::Instance->SetIngameBikeSelectFlashState(true);
    SaveDataManager* save = SaveDataManager::Instance;
    if (!save) return;
    auto& alerted = save->PlayerAnalytics.vehicleAlertedAsUnlockable;
    if (vehicleId >= static_cast<int>(alerted.size())) alerted.resize(vehicleId + 1, false);
    alerted[vehicleId] = true;
    save->SaveSingle(SaveDataManager::SaveDataTypes::SavedData_Analytics);
}
