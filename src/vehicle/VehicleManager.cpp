/*
 * Runs the garage, the rider select and the workshop, and keeps the distance, speed and jump
 * checks of the playable bike. LoadCatalogue must come first, since an id is an index into the
 * lists it fills. LoadSelectedVehicle then swaps the model: in the garage map it is only shown,
 * elsewhere BuildPlayableBike seats a rider and makes the controller that Update and FixedUpdate
 * read. Workshop items are previewed on the model and reach the progress record only in
 * ConfirmPurchaseSelectedUpgrade; ApplyEquippedCustomisations brings the model back to that
 * record. Ownership and equipped items live in SaveDataManager's PlayerAnalytics, so changing them
 * has to end in SaveProgress.
 */
#include "vehicle/VehicleManager.h"

#include <cmath>

#include "app/TraceOrder.h"
#include "core/AccelerometerManager.h"
#include "core/CashManager.h"
#include "core/FuelManager.h"
#include "core/GameManager.h"
#include "core/ManagerInstance.h"
#include "core/SaveDataManager.h"
#include "platform/codec/Json.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Widget.h"
#include "traffic/TrafficLaneManagerRuntime.h"
#include "ui/IngameMessageManager.h"
#include "ui/MessagePopupManager.h"
#include "ui/ScreenManager.h"
#include "vehicle/BikeConfig.h"
#include "vehicle/BikeControl.h"
#include "vehicle/CameraManager.h"
#include "vehicle/CustomiseItemHandler.h"
#include "vehicle/RiderConfig.h"
#include "vehicle/VehicleCatalogueReader.h"
#include "world/CollectableManager.h"

using Category = VehicleManager::CustomisationCategory;

namespace {

// Awake reads the total under this key and SaveDriveDistance writes it. With a different text the
// stored totals would no longer be found and would start again from 0.
constexpr const char* DriveDistanceKey = "DriveDistance";
constexpr float MetresPerSecondToMph = 2.23694f;
// The rider on the rider-select screen stands this much above the spawn point.
constexpr float RiderSelectLift = 0.15f;
// The speedometer needle: +52 degrees at rest, -52 at FullScaleMph and above.
constexpr float NeedleRestAngle = 52;
constexpr float FullScaleMph = 200;
// A landed stunt jump pays once the rider has stayed up this long.
constexpr float JumpUprightSeconds = 3;

// One of these opens the failure message of ValidateJumpSequence. The random range is taken from
// std::size, so words can be added or removed here alone.
constexpr const char* JumpFailedWords[] = {"OUCH", "DANG",    "OH NO",         "WAH",
                                           "DRAT", "UNLUCKY", "ALMOST MADE IT"};

// The entries of `listName` in the JSON file at `path`, or nothing (logged) when the file does not
// hold such a list.
std::vector<nlohmann::json> ReadList(const std::string& path, const char* listName) {
    // The result holds either the parsed document or an error text, so error() is read only inside
    // the failed branch.
    const auto document = engine::Json::ReadFile(path);
    if (!document) {
        engine::Log::Error("VehicleManager: cannot read the catalogue: {}", document.error());
        return {};
    }
    // find gives end() both when the key is absent and when the root is not an object, so one test
    // covers the two. The is_array test then turns away a value of another type under the right
    // name.
    const auto list = document->find(listName);
    if (list == document->end() || !list->is_array()) {
        engine::Log::Error("VehicleManager: {} has no list \"{}\"", path, listName);
        return {};
    }
    // The entries are copied out because the document, and the list inside it, end with this
    // function.
    return {list->begin(), list->end()};
}

// Reads every entry with `read`; an entry that does not parse (a missing or mistyped field) ends the
// list there, with a message naming it, so ids stay equal to indices.
template <typename Record, typename Read>
bool ReadEntries(const std::string& path, const char* listName, std::vector<Record>& out, Read read) {
    // Cleared before anything can fail: a second load replaces the list instead of adding to it,
    // and an unreadable file leaves it empty rather than stale.
    out.clear();
    const std::vector<nlohmann::json> entries = ReadList(path, listName);
    for (size_t i = 0; i < entries.size(); ++i) {
        try {
            // The reader finishes before push_back starts, so an entry that throws adds nothing.
            // If entry 3 of 5 is malformed, the list keeps entries 0 to 2 and the result is false.
            out.push_back(read(entries[i], static_cast<int>(i)));
        } catch (const nlohmann::json::exception& error) {
            engine::Log::Error(
                "VehicleManager: {}: entry {} of \"{}\" is malformed ({}); the list ends before it", path, i,
                listName, error.what());
            return false;
        }
        // An id in the file is only compared, never used: entry 4 with id 7 is logged and still
        // becomes number 4. An entry without an id passes without a message.
        if (entries[i].contains("id") && entries[i]["id"] != static_cast<int>(i)) {
            engine::Log::Warning("VehicleManager: {}: entry {} of \"{}\" has id {}; its position is its id",
                                 path, i, listName, entries[i]["id"].dump());
        }
    }
    // ReadList gives no entries for an unreadable file or an absent list, so those cases and a
    // list that is really empty are reported as failed alike.
    return !entries.empty();
}

// Wraps a reader that wants only the entry into the (entry, id) form ReadEntries calls, dropping
// the id. The function pointer is captured by value, so the returned lambda does not depend on
// this call's argument.
template <typename Record>
auto Ignoring(Record (*read)(const nlohmann::json&)) {
    return [read](const nlohmann::json& entry, int) { return read(entry); };
}

// The saved flags can be shorter than the catalogue, as SetFlag grows them only as far as needed.
// With 4 flags saved, bike 6 therefore reads as false instead of reaching past the end.
bool ReadFlag(const std::vector<bool>& flags, int id) {
    return id >= 0 && id < static_cast<int>(flags.size()) && flags[size_t(id)];
}

// Leads into the save manager's own record, so writes through it change the progress at once in
// memory but are stored only by SaveProgress. It is null without a save manager; callers have to
// test it and fetch it anew rather than keep it.
AnalyticsStore* Progress() {
    return SaveDataManager::Instance ? &SaveDataManager::Instance->PlayerAnalytics : nullptr;
}

void SaveProgress() {
    if (SaveDataManager::Instance)
        SaveDataManager::Instance->SaveSingle(SaveDataManager::SaveDataTypes::SavedData_Analytics);
}

// Counts as 0 without a progress record, so anything with a price is then reported as too
// expensive.
int Credits() {
    const AnalyticsStore* progress = Progress();
    return progress ? progress->PlayerCash : 0;
}

// Decides in LoadSelectedVehicle between a bike on show and a playable one. Without a GameManager
// it is false, which means playable.
bool InGarage() {
    return GameManager::Instance && GameManager::Instance->ActiveMapID == GameManager::GarageMapId;
}

// This helper and the ones after it, down to Tell, do nothing when their manager, label or object
// is absent, so callers use them without testing first.
void ResetManualCamera() {
    if (CameraManager::Instance) CameraManager::Instance->ResetUserManualCameraMovement();
}

void FollowWithCamera(engine::Transform* target) {
    if (CameraManager::Instance) CameraManager::Instance->SetFollowTarget(target);
}

void SetShown(const engine::Handle<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

void SetText(const engine::Handle<engine::Label>& label, const std::string& text) {
    if (label) label->SetText(text);
}

void Tell(const std::string& title, const std::string& body) {
    if (MessagePopupManager::Instance) MessagePopupManager::Instance->ShowMessage(title, body);
}

// Rounded to whole credits for display only: 1249.6 is shown as 1250, while OfferUnlock and
// PayAndUnlock work with the exact price.
std::string Credited(float amount) {
    return engine::Format::ThousandsSeparated(engine::Mathf::RoundToInt(amount));
}

// "SPEED | 30%" over a bar at 30 %; a stat of 0.1 or less hides its bar.
void ShowStat(const engine::Handle<engine::Label>& label, const char* prefix,
              const engine::Handle<engine::Widget>& bar, float stat) {
    SetText(label, prefix + std::to_string(engine::Mathf::RoundToInt(stat * 100)) + "%");
    if (!bar) return;
    const bool shown = stat > 0.1f;
    if (shown) {
        // The bar's length is its right anchor as a fraction of the parent's width, so 0.3 ends it
        // at 30 %. The stat is not clamped here as it is in SetBarFraction, so catalogue stats
        // must stay within 0 to 1 to keep the bar inside its frame.
        bar->rightAnchor.relative = stat;
        bar->UpdateAnchors();
    }
    bar->gameObject().SetActive(shown);
}

void SetBarFraction(const engine::Handle<engine::Widget>& bar, int have, int need) {
    if (!bar) return;
    // Having 3 of 12 gives 0.25, and 15 of 12 is held at 1. A need of 0 gives a full bar, which
    // also keeps the division away from zero.
    bar->rightAnchor.relative = need > 0 ? engine::Mathf::Clamp01(float(have) / float(need)) : 1.0f;
    bar->UpdateAnchors();
}

// The progress record's equipped list of a workshop category; nullptr for the others.
std::vector<int32_t>* EquippedList(AnalyticsStore& progress, Category category) {
    // Each list is indexed by bike id and holds item ids, with -1 for a bike that has nothing
    // chosen. The pointer leads into the record itself, so the caller writes the progress through
    // it and must save afterwards.
    switch (category) {
        case Category::Paint:
            return &progress.equippedPaintId;
        case Category::Wheels:
            return &progress.equippedWheelId;
        case Category::Underglow:
            return &progress.equippedUnderglowId;
        case Category::Decals:
            return &progress.equippedDecalId;
        default:
            return nullptr;
    }
}

const char* CategoryWord(Category category) {
    switch (category) {
        case Category::Paint:
            return "PAINT";
        case Category::Wheels:
            return "WHEELS";
        case Category::Underglow:
            return "UNDERGLOW";
        case Category::Decals:
            return "SKIN";
        case Category::StatUpgrades:
            return "UPGRADE";
        default:
            return "";
    }
}

// What the workshop says about the items of a category it sells: the question asked when leaving it
// with an unbought item on the bike, the choose button of a previewed item, and the purchase question.
struct CategoryTexts {
    // The texts from switchTitle to undo fill the popup in SetCustomisationCategory, choose and
    // chooseIcon go on the button in OnCustomisationItemClicked, and the purchase pair is asked by
    // PurchaseSelectedUpgrade.
    const char* switchTitle;
    const char* switchBody;
    const char* keepPreviewing;
    const char* undo;
    const char* choose;
    const char* chooseIcon;
    const char* purchaseTitle;
    const char* purchaseBody;  // followed by the price and "?"
};
// Gives nullptr for a category that sells nothing yet and for None, which callers have to test.
// The records are static, so the returned pointer stays valid after the call.
const CategoryTexts* TextsFor(Category category) {
    static constexpr CategoryTexts paint{"YOU HAVEN'T PURCHASED THE SELECTED PAINT!",
                                         "TAP 'PAINT IT!' TO USE THIS PAINT OR UNDO TO REVERT BACK.",
                                         "KEEP PREVIEWING PAINT",
                                         "UNDO PAINT",
                                         "PAINT IT!",
                                         "paint-bucket",
                                         "PURCHASE PAINT?",
                                         "ARE YOU SURE YOU WANT TO PURCHASE THIS PAINT FOR :credit: "};
    static constexpr CategoryTexts wheels{"YOU HAVEN'T PURCHASED THE SELECTED WHEELS!",
                                          "TAP 'WHEEL IT!' TO USE THESE WHEELS OR UNDO TO REVERT BACK.",
                                          "KEEP PREVIEWING WHEELS",
                                          "UNDO WHEELS",
                                          "WHEEL IT!",
                                          "wheel",
                                          "PURCHASE WHEELS?",
                                          "ARE YOU SURE YOU WANT TO PURCHASE THESE WHEELS FOR :credit: "};
    static constexpr CategoryTexts underglow{
        "YOU HAVEN'T PURCHASED THE SELECTED UNDERGLOW!",
        "TAP 'GLOW IT!' TO USE THIS UNDERGLOW OR UNDO TO REVERT BACK.",
        "KEEP PREVIEWING UNDERGLOW",
        "UNDO UNDERGLOW",
        "GLOW IT!",
        "light",
        "PURCHASE UNDERGLOW?",
        "ARE YOU SURE YOU WANT TO PURCHASE THIS UNDERGLOW FOR :credit: "};
    switch (category) {
        case Category::Paint:
            return &paint;
        case Category::Wheels:
            return &wheels;
        case Category::Underglow:
            return &underglow;
        default:
            return nullptr;
    }
}

void SetCategoryBackground(const engine::Handle<engine::Sprite>& sprite, bool open, bool comingSoon) {
    if (!sprite) return;
    // Tested first, so a category that is coming soon looks dark whatever open says. Both branches
    // set sprite and colour together, because the same sprite object is restyled on each switch.
    if (comingSoon) {
        sprite->SetSpriteName("WhiteSquare");
        sprite->SetColor({0, 0, 0, 0.65f});
        return;
    }
    sprite->SetSpriteName(open ? "Btn_Good_s" : "WhiteSquare");
    sprite->SetColor({1, 1, 1, open ? 0.85f : 0.65f});
}

// Saved ids and the -1 for "nothing chosen" come through here, so an id outside the list gives
// nullptr instead of an invalid access. The pointer leads into the list and ends when
// LoadCatalogue refills it.
template <typename Item>
const Item* ItemAt(const std::vector<Item>& items, int id) {
    return id >= 0 && id < static_cast<int>(items.size()) ? &items[size_t(id)] : nullptr;
}

}  // namespace

// ===== lifecycle ========================================================================================

void VehicleManager::Awake() {
    // An object that does not get the claim stops here, with no stored total loaded and no trace
    // entry added.
    if (!core::ClaimInstance(Instance, this)) return;
    // Only the float field is set. The first Update finds that its double sum differs from it and
    // takes this value as the start.
    TotalDriveDistance = engine::PreferenceStore::Get().GetFloat(DriveDistanceKey, 0.0f);
    traceKey_ = engine::TraceKeys::Add("garage", app::TraceOrder::Garage,
                                       [this](engine::TraceLine& line) { WriteTrace(line); });
}

void VehicleManager::OnDestroy() {
    // The trace callback captures this, so the key is given up before the object goes away.
    traceKey_.Reset();
    core::ReleaseInstance(Instance, this);
}

// bike and rider are the ones selected, which while browsing may not be owned. paint, wheels and
// underglow come from the progress record, so an item that is only previewed in the workshop does
// not appear here.
void VehicleManager::WriteTrace(engine::TraceLine& line) const {
    line.BeginObject();
    line.Key("bike").Int(activeBikeId);
    line.Key("rider").Int(activeRiderId);
    line.Key("bikes_owned").Int(GetTotalVehiclesOwned());
    line.Key("category").Int(static_cast<int>(activeCustomisationCategory));
    line.Key("paint").Int(GetEquippedItemId(Category::Paint));
    line.Key("wheels").Int(GetEquippedItemId(Category::Wheels));
    line.Key("underglow").Int(GetEquippedItemId(Category::Underglow));
    line.Key("miles").Number(TotalDriveDistanceSession);
    line.EndObject();
}

void VehicleManager::OnApplicationPause(bool /*paused*/) {
    // The flag is not read, so any pause call saves, whichever way it goes. The Instance test
    // keeps an object that lost the claim in Awake from overwriting the stored total with one it
    // never loaded.
    if (Instance == this) SaveDriveDistance();
}

void VehicleManager::OnApplicationQuit() {
    if (Instance == this) SaveDriveDistance();
}

// Each result is kept in its own variable and combined only at the end: chained directly with &&,
// the first failing list would keep the later ones from being read. When the result is false, the
// entries read before a malformed one are still in place.
bool VehicleManager::LoadCatalogue(const std::string& contentDirectory) {
    const std::string customisation = contentDirectory + "/customisation.json";
    const bool bikesRead =
        ReadEntries(contentDirectory + "/bikes.json", "bikes", bikes, VehicleCatalogueReader::ReadBike);
    const bool ridersRead =
        ReadEntries(contentDirectory + "/riders.json", "riders", riders, VehicleCatalogueReader::ReadRider);
    const bool paintsRead =
        ReadEntries(customisation, "paints", paintUpgrades, Ignoring(VehicleCatalogueReader::ReadPaint));
    const bool wheelsRead =
        ReadEntries(customisation, "wheels", wheelUpgrades, Ignoring(VehicleCatalogueReader::ReadWheels));
    const bool underglowRead = ReadEntries(customisation, "underglow", underglowUpgradeData,
                                           Ignoring(VehicleCatalogueReader::ReadUnderglow));
    const bool decalsRead =
        ReadEntries(customisation, "decals", decalUpgradeData, Ignoring(VehicleCatalogueReader::ReadDecal));
    const bool upgradesRead = ReadEntries(customisation, "statUpgrades", statUpgradeData,
                                          Ignoring(VehicleCatalogueReader::ReadStatUpgrade));
    return bikesRead && ridersRead && paintsRead && wheelsRead && underglowRead && decalsRead && upgradesRead;
}

// ===== garage entries and what is on show ==============================================================

void VehicleManager::OnEnterGarage() {
    ResetManualCamera();
    // Returns to the bike and rider last continued with, dropping ones that were merely browsed
    // to. The rider id is restored too, because BuildPlayableBike uses it for the next ride.
    // Without a record the present ids stay.
    if (const AnalyticsStore* progress = Progress()) {
        activeBikeId = progress->LastUsedVehicleId;
        activeRiderId = progress->LastUsedRiderId;
    }
    LoadSelectedVehicle();
}

void VehicleManager::OnEnterRiderSelect() {
    ResetManualCamera();
    if (const AnalyticsStore* progress = Progress()) activeRiderId = progress->LastUsedRiderId;
    LoadSelectedRider();
}

// The bike is loaded first because that ends in ApplyEquippedCustomisations, which clears the
// selection flags. With them clear, switching to None below goes through without asking about an
// unbought item.
void VehicleManager::OnEnterWorkshop() {
    ResetManualCamera();
    LoadSelectedVehicle();
    SetCustomisationCategory(Category::None);
}

void VehicleManager::DestroyShownBike() {
    if (!activeBikeTransform) return;
    // Its wheels and glow go with it.
    engine::Destroy(&activeBikeTransform->gameObject());
    // Emptied by hand rather than left to the destruction, so GetActiveVehicle, Update and the Set
    // methods see no bike from this point on.
    activeBikeTransform = nullptr;
    activeBikeConfig = nullptr;
    activeBikeControl = nullptr;
}

// Concerns only the rider of the rider-select screen. The one BuildPlayableBike seats is never
// stored in activeRiderTransform; it is created under the bike's spawn transform and goes with the
// bike.
void VehicleManager::DestroyShownRider() {
    if (!activeRiderTransform) return;
    engine::Destroy(&activeRiderTransform->gameObject());
    activeRiderTransform = nullptr;
}

// Replaces whatever is on show with a fresh model of activeBikeId. An id outside the catalogue is
// logged and changes nothing, so a bike already standing there stays.
void VehicleManager::LoadSelectedVehicle() {
    if (activeBikeId < 0 || activeBikeId >= static_cast<int>(bikes.size())) {
        engine::Log::Error("VehicleManager: bike {} is not in the catalogue of {} bikes.", activeBikeId,
                           bikes.size());
        return;
    }
    GameManager* game = GameManager::Instance;
    const bool garage = InGarage();
    DestroyShownRider();
    // Read before DestroyShownBike, since the new bike takes over the old one's place and
    // rotation; browsing in the garage thus swaps bikes on the spot. The exception is leaving the
    // garage for a ride, where the game's spawn point is used, as it is when no bike stands there.
    // Without a GameManager the last known place is kept.
    if (activeBikeTransform && !(lastLoadedBikeWasInGarage && !garage)) {
        spawnPos = activeBikeTransform->position();
        spawnRot = activeBikeTransform->rotation();
    } else if (game) {
        spawnPos = game->SpawnPosition();
        spawnRot = game->SpawnRotation();
    }
    DestroyShownBike();

    BikeConfig& bike = BikeModelFactory::Instantiate(bikes[size_t(activeBikeId)]);
    // Both handles have to be set before the branches below: BuildPlayableBike and
    // ApplyEquippedCustomisations reach the new model only through activeBikeConfig.
    activeBikeConfig = &bike;
    activeBikeTransform = &bike.transform();
    if (garage) {
        // A bike on show has no controller, so GetActiveVehicle gives null and neither Update nor
        // FixedUpdate does any work in the garage.
        activeBikeControl = nullptr;
        lastLoadedBikeWasInGarage = true;
        FollowWithCamera(&bike.transform());
        ShowBikeSelection();
    } else {
        lastLoadedBikeWasInGarage = false;
        BuildPlayableBike();
    }
    // Needed after each load, as the old wheels and glow went with the old model and the new one
    // still has to get its equipped paint.
    ApplyEquippedCustomisations();
    // Placed last, when the rider, wheels and glow are already attached, so that they move along
    // with the bike.
    bike.transform().SetPositionAndRotation(spawnPos, spawnRot);
    engine::Log::Debug(debugLogging, "VehicleManager: bike {} {} ({}).", activeBikeId, bike.bikeName,
                       garage ? "on show" : "playable");
}

// Relies on the range check of activeBikeId in LoadSelectedVehicle. Exactly one of the continue
// and unlock buttons is shown; the price is written in either case.
void VehicleManager::ShowBikeSelection() {
    const BikeDefinition& bike = bikes[size_t(activeBikeId)];
    const bool owned = IsVehicleOwned(activeBikeId);
    SetShown(bikeSelectUI.continueButton, owned);
    SetShown(bikeSelectUI.unlockButton, !owned);
    SetText(bikeSelectUI.priceLabel, ":credit: " + Credited(bike.bikePrice));
    SetText(bikeSelectUI.nameLabel, bike.bikeName);
    ShowStat(bikeSelectUI.speedLabel, "SPEED | ", bikeSelectUI.speedBarWidget, bike.bikeSpeed);
    ShowStat(bikeSelectUI.accelerationLabel, "ACCELERATION | ", bikeSelectUI.accelerationBarWidget,
             bike.bikeAcceleration);
    ShowStat(bikeSelectUI.handlingLabel, "HANDLING | ", bikeSelectUI.handlingBarWidget, bike.bikeHandling);
    ShowStat(bikeSelectUI.strengthLabel, "STRENGTH | ", bikeSelectUI.strengthBarWidget, bike.bikeStrength);
}

void VehicleManager::BuildPlayableBike() {
    BikeConfig& bike = *activeBikeConfig;
    // A rider id the catalogue does not have falls back to rider 0, so an outdated saved id does
    // not stop the ride.
    if (activeRiderId < 0 || activeRiderId >= static_cast<int>(riders.size())) activeRiderId = 0;
    if (riders.empty()) {
        engine::Log::Error("VehicleManager: no riders in the catalogue; the bike rides without one.");
        return;
    }
    RiderConfig& rider =
        RiderModelFactory::Instantiate(riders[size_t(activeRiderId)], bike.riderSpawnTransform.get());
    // The rider was created under the bike's spawn transform, so zero offset and identity rotation
    // put it exactly on the seat, before the controller is generated from it.
    rider.riderTransform->SetLocalPosition(engine::Vector3::zero);
    rider.riderTransform->SetLocalRotation(engine::Quaternion::identity);
    // From here on GetActiveVehicle finds the bike's data, so the camera step below cannot be
    // moved above this line.
    activeBikeControl = bike.GenerateIngameVehicleComponents(rider);
    if (TrafficLaneManagerRuntime* traffic = TrafficLaneManagerRuntime::Instance) {
        // Emptied first because the transform of the previous bike was destroyed with it; only the
        // new bike is to be monitored.
        traffic->ClearMonitoredTransforms();
        traffic->AddMonitoredTransform(&bike.transform());
    }
    if (const VehicleData* vehicle = GetActiveVehicle())
        FollowWithCamera(vehicle->Camera3rdPersonTransform.get());
    if (AccelerometerManager::Instance) AccelerometerManager::Instance->SetCalibrationAngle();
    // Each new ride stores the miles driven so far, so an abrupt end later loses only those added
    // since the last save.
    SaveDriveDistance();
}

void VehicleManager::LoadSelectedRider() {
    if (activeRiderId < 0 || activeRiderId >= static_cast<int>(riders.size())) {
        engine::Log::Error("VehicleManager: rider {} is not in the catalogue of {} riders.", activeRiderId,
                           riders.size());
        return;
    }
    // Coming from a bike, the place is taken from the game's spawn point, since spawnPos may hold
    // where that bike stood. While browsing from rider to rider no bike is present, and the place
    // already used is kept.
    if (activeBikeTransform) {
        if (GameManager* game = GameManager::Instance) {
            spawnPos = game->SpawnPosition();
            spawnRot = game->SpawnRotation();
        }
        DestroyShownBike();
    }
    DestroyShownRider();
    RiderConfig& rider = RiderModelFactory::Instantiate(riders[size_t(activeRiderId)]);
    activeRiderTransform = &rider.transform();
    FollowWithCamera(activeRiderTransform.get());
    const bool owned = IsRiderOwned(activeRiderId);
    SetShown(riderSelectUI.continueButton, owned);
    SetShown(riderSelectUI.unlockButton, !owned);
    SetText(riderSelectUI.priceLabel, ":credit: " + Credited(riders[size_t(activeRiderId)].riderPrice));
    // The lift is added to the placement and not to spawnPos itself, otherwise each rider browsed
    // to would stand 0.15 higher than the one before.
    rider.transform().SetPositionAndRotation(spawnPos + engine::Vector3::up * RiderSelectLift, spawnRot);
}

// ===== browsing and unlocking ==========================================================================

namespace {

// Brings an id back into 0 to count - 1 from either side: with 5 bikes, -1 becomes 4 and 5 becomes
// 0. A plain % would leave -1 negative. count must be above 0, or a loop would never end, which is
// why both callers return on an empty list.
int Wrapped(int id, int count) {
    while (id < 0) id += count;
    while (id >= count) id -= count;
    return id;
}

}  // namespace

// Browsing changes only the selection in memory. The choice is saved by ContinueSelectedBike, and
// until then a new entry to the garage goes back to the saved bike.
void VehicleManager::ChangeSelectedBike(int offset) {
    if (bikes.empty()) return;
    activeBikeId = Wrapped(activeBikeId + offset, static_cast<int>(bikes.size()));
    LoadSelectedVehicle();
}

void VehicleManager::ChangeSelectedRider(int offset) {
    if (riders.empty()) return;
    activeRiderId = Wrapped(activeRiderId + offset, static_cast<int>(riders.size()));
    LoadSelectedRider();
}

namespace {

// Asks whether to unlock for `price` when the credits cover it, else tells the player the shortfall.
void OfferUnlock(float price, const char* question, const std::string& name,
                 const std::string& shortfallTarget, void (VehicleManager::*confirm)(),
                 void (VehicleManager::*decline)()) {
    const int credits = Credits();
    // A price equal to the balance counts as covered. With 800 credits and a price of 1200, the
    // text asks for an extra 400.
    if (price > static_cast<float>(credits)) {
        Tell("NOT ENOUGH CREDITS!", "NEED AN EXTRA " + Credited(price - static_cast<float>(credits)) +
                                        " CREDITS TO UNLOCK " + shortfallTarget);
        return;
    }
    if (!MessagePopupManager::Instance) return;
    // Nothing is paid here; the answer comes after this call has returned. The lambdas therefore
    // hold only the method pointer and find the manager through Instance when a button is tapped.
    MessagePopupManager::Instance->ShowMessage(
        question, "UNLOCK " + name + " NOW FOR :credit: " + Credited(price) + "?",
        [confirm] { (VehicleManager::Instance->*confirm)(); },
        [decline] { (VehicleManager::Instance->*decline)(); }, "UNLOCK IT", "NO THANKS");
}

}  // namespace

void VehicleManager::ContinueSelectedBike() {
    if (activeBikeId < 0 || activeBikeId >= static_cast<int>(bikes.size())) return;
    const BikeDefinition& bike = bikes[size_t(activeBikeId)];
    // A bike that is not owned gets no further than the offer. ConfirmPurchaseSelectedBike also
    // comes back here when the payment fails, so that the shortfall is worked out and told in one
    // place.
    if (!IsVehicleOwned(activeBikeId)) {
        OfferUnlock(bike.bikePrice, "UNLOCK THIS BIKE?", bike.bikeName, "THE " + bike.bikeName,
                    &VehicleManager::ConfirmPurchaseSelectedBike,
                    &VehicleManager::DeclinePurchaseSelectedBike);
        return;
    }
    AnalyticsStore* progress = Progress();
    // Written only when the bike differs from the saved one, which spares a save each time the
    // player continues with the same bike.
    if (progress && progress->LastUsedVehicleId != activeBikeId) {
        progress->LastUsedVehicleId = activeBikeId;
        SaveProgress();
    }
    if (GameManager::Instance) GameManager::Instance->GoWorkshop();
}

void VehicleManager::ContinueSelectedRider() {
    if (activeRiderId < 0 || activeRiderId >= static_cast<int>(riders.size())) return;
    const RiderDefinition& rider = riders[size_t(activeRiderId)];
    if (!IsRiderOwned(activeRiderId)) {
        OfferUnlock(rider.riderPrice, "UNLOCK THIS RIDER?", rider.riderName, rider.riderName,
                    &VehicleManager::ConfirmPurchaseSelectedRider,
                    &VehicleManager::DeclinePurchaseSelectedRider);
        return;
    }
    // Has to happen before GoGarage, because OnEnterGarage reads the rider back from the record
    // and would otherwise undo this choice.
    if (AnalyticsStore* progress = Progress()) {
        progress->LastUsedRiderId = activeRiderId;
        SaveProgress();
    }
    if (GameManager::Instance) GameManager::Instance->GoGarage();
}

namespace {

// Pays and unlocks unless already owned. Ownership and the balance are checked again here: a second
// tap, or credits spent since the question, must never buy twice or go below zero. False when the
// credits no longer cover the price.
bool PayAndUnlock(VehicleManager& vehicles, bool owned, float price, void (VehicleManager::*unlock)(int),
                  int id) {
    // Already owned counts as success without payment, so the caller goes on to refresh the screen
    // as after a purchase.
    if (owned) return true;
    CashManager* cash = CashManager::Instance();
    // The unlock follows only a payment that went through. A failed one leaves ownership untouched
    // and is reported to the caller.
    if (!cash || !cash->PurchaseWithCash(price)) return false;
    (vehicles.*unlock)(id);
    engine::Log::Debug(vehicles.debugLogging, "VehicleManager: {} credits paid to unlock id {}.", price, id);
    return true;
}

}  // namespace

void VehicleManager::ConfirmPurchaseSelectedBike() {
    if (activeBikeId < 0 || activeBikeId >= static_cast<int>(bikes.size())) return;
    if (!PayAndUnlock(*this, IsVehicleOwned(activeBikeId), bikes[size_t(activeBikeId)].bikePrice,
                      &VehicleManager::UnlockVehicle, activeBikeId)) {
        ContinueSelectedBike();  // tells the shortfall
        return;
    }
    // Loading the bike again also runs ShowBikeSelection, which now finds it owned and swaps the
    // unlock button for the continue button.
    LoadSelectedVehicle();
}

void VehicleManager::ConfirmPurchaseSelectedRider() {
    if (activeRiderId < 0 || activeRiderId >= static_cast<int>(riders.size())) return;
    if (!PayAndUnlock(*this, IsRiderOwned(activeRiderId), riders[size_t(activeRiderId)].riderPrice,
                      &VehicleManager::UnlockRider, activeRiderId)) {
        ContinueSelectedRider();
        return;
    }
    // A bought rider becomes the last used one at once, unlike a bike, whose id is stored only
    // when the player continues with it.
    if (AnalyticsStore* progress = Progress()) {
        progress->LastUsedRiderId = activeRiderId;
        SaveProgress();
    }
    LoadSelectedRider();
}

// OfferUnlock needs a method to call for each answer. This one is empty because nothing was paid
// or changed before the question, so there is nothing to take back.
void VehicleManager::DeclinePurchaseSelectedBike() {}

void VehicleManager::DeclinePurchaseSelectedRider() {}

// No bike is owned by default here: a starter bike has to be set in the progress record, and
// without a record nothing counts as owned.
bool VehicleManager::IsVehicleOwned(int vehicleId) const {
    const AnalyticsStore* progress = Progress();
    return progress && ReadFlag(progress->vehicleOwnership, vehicleId);
}

bool VehicleManager::IsRiderOwned(int riderId) const {
    const AnalyticsStore* progress = Progress();
    return progress && ReadFlag(progress->riderOwnership, riderId);
}

// Counts the flags in the saved list and not the catalogue, so bikes beyond the end of the list
// count as not owned.
int VehicleManager::GetTotalVehiclesOwned() const {
    const AnalyticsStore* progress = Progress();
    if (!progress) return 0;
    return static_cast<int>(
        std::count(progress->vehicleOwnership.begin(), progress->vehicleOwnership.end(), true));
}

namespace {

// Grows the list up to the id and fills the gap with false: setting 6 in a list of 4 makes 7
// flags, with 4 and 5 unset. A negative id is ignored.
void SetFlag(std::vector<bool>& flags, int id) {
    if (id < 0) return;
    if (id >= static_cast<int>(flags.size())) flags.resize(size_t(id) + 1, false);
    flags[size_t(id)] = true;
}

}  // namespace

// Neither takes nor checks a payment; on the purchase path PayAndUnlock has done so before calling
// it.
void VehicleManager::UnlockVehicle(int vehicleId) {
    if (AnalyticsStore* progress = Progress()) {
        SetFlag(progress->vehicleOwnership, vehicleId);
        SaveProgress();
    }
}

void VehicleManager::UnlockRider(int riderId) {
    if (AnalyticsStore* progress = Progress()) {
        SetFlag(progress->riderOwnership, riderId);
        SaveProgress();
    }
}

bool VehicleManager::HasPlayerBeenNotifiedVehicleAvailable(int vehicleId) const {
    const AnalyticsStore* progress = Progress();
    return progress && ReadFlag(progress->vehicleAlertedAsUnlockable, vehicleId);
}

// Does not look whether the player was told before, so a caller that wants one alert per bike has
// to ask HasPlayerBeenNotifiedVehicleAvailable first. The flag is stored even if no message could
// be shown.
void VehicleManager::NotifyPlayerVehicleAvailable(int vehicleId) {
    if (vehicleId < 0 || vehicleId >= static_cast<int>(bikes.size())) return;
    if (IngameMessageManager::Instance) {
        IngameMessageManager::Instance->ShowMessage(
            "YOU'VE EARNED ENOUGH CASH FOR A NEW BIKE!\n[sup][FFFFFFAA]YOU CAN NOW UNLOCK THE " +
                bikes[size_t(vehicleId)].bikeName + "![-][/sup]",
            5, 1, false);
    }
    if (GameManager::Instance) GameManager::Instance->SetIngameBikeSelectFlashState(true);
    if (AnalyticsStore* progress = Progress()) {
        SetFlag(progress->vehicleAlertedAsUnlockable, vehicleId);
        SaveProgress();
    }
}

// ===== the playable bike ===============================================================================

VehicleData* VehicleManager::GetActiveVehicle() {
    // The result points into the controller, so it is null in the garage and ends with the bike;
    // it must not be kept across LoadSelectedVehicle.
    BikeControl* bike = activeBikeControl.get();
    return bike ? &bike->bikeData : nullptr;
}

// In miles per hour, as the speedometer shows it and Update divides it by 3600. It is negative in
// reverse, which is why Update takes the absolute value.
float VehicleManager::GetSpeed() const {
    const BikeControl* bike = activeBikeControl.get();
    return bike ? bike->Speed : 0.0f;
}

// The model is not turned upright where it lies. The level is cleaned up and the game entered
// again, in that order, which also ends a jump validation bound to the old bike.
void VehicleManager::FlipVehicle() {
    GameManager* game = GameManager::Instance;
    if (!game) return;
    game->CleanupLevel();
    game->EnterGame(-1);
}

// Gives the body back the motion it had before an impact, linear and angular. It has to be called
// before the next FixedUpdate, which overwrites the stored values with those from after the
// impact.
void VehicleManager::RestoreLastPlayerVelocities() {
    const VehicleData* vehicle = GetActiveVehicle();
    engine::Rigidbody* body = vehicle ? vehicle->SelfRigidbody.get() : nullptr;
    if (!body) return;
    body->SetVelocity(LastVelocity);
    body->SetAngularVelocity(LastAngularVelocity);
}

void VehicleManager::FixedUpdate() {
    // Runs before the physics step, so after an impact these still hold the velocities from before it.
    const VehicleData* vehicle = GetActiveVehicle();
    const engine::Rigidbody* body = vehicle ? vehicle->SelfRigidbody.get() : nullptr;
    if (!body) return;
    LastVelocity = body->velocity();
    LastAngularVelocity = body->angularVelocity();
}

void VehicleManager::Update() {
    // Distance and fuel count only with a playable bike and the ingame screen active, so time
    // spent in menus costs nothing.
    if (!activeBikeControl || !ScreenManager::instance ||
        !ScreenManager::instance->IsScreenActive(ScreenManager::ScreenType::Ingame))
        return;
    const float speed = GetSpeed();
    const int shown = engine::Mathf::RoundToInt(std::fabs(speed));
    // The label and needle change only when the rounded number does: going from 42.1 to 42.4
    // touches nothing, reaching 42.6 shows 43.
    if (shown != LastSpeed) UpdateSpeedometer(shown);
    // Miles, from the absolute speed: reversing drives distance too. Summed in double precision (a
    // float stops growing by a frame's miles after some thousands); a value set from outside on the
    // float fields is taken as the new start.
    const double miles = std::fabs(double(speed)) / 3600.0 * double(engine::Time::deltaTime());
    // At 60 mph a frame of 0.02 s adds about 0.00033 miles. The sum is cast to float before
    // comparing, because that is exactly what the last frame stored in the field: a difference
    // means something else wrote to it, such as the load in Awake. Without the cast nearly every
    // frame would look like a change and throw away the finer digits.
    if (static_cast<float>(totalDriveDistance_) != TotalDriveDistance)
        totalDriveDistance_ = TotalDriveDistance;
    if (static_cast<float>(sessionDriveDistance_) != TotalDriveDistanceSession)
        sessionDriveDistance_ = TotalDriveDistanceSession;
    totalDriveDistance_ += miles;
    sessionDriveDistance_ += miles;
    TotalDriveDistance = static_cast<float>(totalDriveDistance_);
    TotalDriveDistanceSession = static_cast<float>(sessionDriveDistance_);
    const bool television = GameManager::Instance && GameManager::Instance->IsAndroidTVBuild;
    // Fuel goes down by the same miles that were just added to the distance, except on the Android
    // TV build, which uses none.
    if (!television && FuelManager::Instance) FuelManager::Instance->DrainFuel(static_cast<float>(miles));
}

void VehicleManager::UpdateSpeedometer(int speed) {
    LastSpeed = speed;
    const int magnitude = std::abs(speed);
    SetText(IngameSpeedometerLabel, std::to_string(magnitude) + " MPH");
    if (!IngameSpeedometerNeedleTransform) return;
    // The fraction is held at 1, so the needle stops while the label goes on counting. At 100 mph
    // it is 0.5 and the needle stands at 0 degrees; 150 mph gives 52 - 104 * 0.75 = -26; 200 and
    // 250 both give -52.
    const float t = engine::Mathf::Clamp01(static_cast<float>(magnitude) / FullScaleMph);
    IngameSpeedometerNeedleTransform->SetLocalRotation(
        engine::Quaternion::Euler(0, 0, NeedleRestAngle - 2 * NeedleRestAngle * t));
}

void VehicleManager::SaveDriveDistance() {
    // Stores only the overall total; the session distance is not kept. Update may have added miles
    // since, so the stored value can lag behind the field until the next call.
    engine::PreferenceStore& store = engine::PreferenceStore::Get();
    store.SetFloat(DriveDistanceKey, TotalDriveDistance);
    store.Save();
}

void VehicleManager::DoValidateJump(int collectableId) {
    // One validation runs at a time, and a jump started during it is ignored. Each way out of
    // ValidateJumpSequence must therefore clear the flag, or no later jump would be judged.
    if (isJumpValidationActive) return;
    isJumpValidationActive = true;
    StartSequence(ValidateJumpSequence(collectableId, activeBikeControl));
}

engine::Sequence VehicleManager::ValidateJumpSequence(int collectableId, engine::Handle<BikeControl> bike) {
    // Bound to the bike the jump started on: if that bike goes (a flip, the garage), the validation
    // ends quietly as failed.
    const auto crashed = [] { return GameManager::Instance && GameManager::Instance->isCrashed; };
    bool failed = false;
    // Looks once per frame until the bike is gone, has crashed or is down. The handle is tested
    // first because it is dereferenced below, and the crash before the ground contact, so that
    // crashing and landing in the same frame counts as a failure.
    for (;;) {
        if (!bike) {
            isJumpValidationActive = false;
            co_return;
        }
        if (crashed()) {
            failed = true;
            break;
        }
        if (bike->Grounded) break;
        co_await engine::NextFrame();
    }
    if (!failed) {
        // Touching the ground is not enough. The bike can be replaced during this wait, so its
        // handle is tested again before the crash state is read.
        co_await engine::Seconds(JumpUprightSeconds);
        if (!bike) {
            isJumpValidationActive = false;
            co_return;
        }
        failed = crashed();
    }
    if (!failed) {
        // Only a success reports the collectable. A failed jump leaves it uncollected, so the
        // player can try it again.
        if (CollectableManager::instance) CollectableManager::instance->OnCollectableCollected(collectableId);
    } else if (IngameMessageManager::Instance) {
        const char* word = JumpFailedWords[engine::Random::Range(0, int(std::size(JumpFailedWords)))];
        IngameMessageManager::Instance->ShowMessage(
            std::string(word) + "!\n[sup][FFFFFFAA]JUMP FAILED, TRY AGAIN![-][/sup]", 5, 1, false);
    }
    isJumpValidationActive = false;
}

// ===== the workshop ====================================================================================

int VehicleManager::GetEquippedItemId(Category category) const {
    // Answers from the progress record, so an item that is only previewed is not reported. A bike
    // with nothing chosen falls back to its default paint or wheels, and to 0 for underglow and
    // decals. -1 means no record, no such bike or a category without equipped items.
    const AnalyticsStore* progress = Progress();
    const BikeDefinition* bike = ItemAt(bikes, activeBikeId);
    if (!progress || !bike) return -1;
    const auto equipped = [&](const std::vector<int32_t>& list) {
        // The list may be shorter than the catalogue: with 2 entries, bike 3 reads as -1. No test
        // for a negative bike id is needed, since ItemAt has ruled it out above.
        return activeBikeId < static_cast<int>(list.size()) ? list[size_t(activeBikeId)] : -1;
    };
    switch (category) {
        case Category::Paint: {
            const int id = equipped(progress->equippedPaintId);
            return id < 0 ? bike->defaultPaintId : id;
        }
        case Category::Wheels: {
            const int id = equipped(progress->equippedWheelId);
            return id < 0 ? bike->defaultWheelId : id;
        }
        case Category::Underglow:
            return std::max(equipped(progress->equippedUnderglowId), 0);
        case Category::Decals:
            return std::max(equipped(progress->equippedDecalId), 0);
        default:
            return -1;
    }
}

int VehicleManager::GetUpgradePrice(Category category, int id) const {
    const BikeDefinition* bike = ItemAt(bikes, activeBikeId);
    switch (category) {
        case Category::Paint: {
            // The paint a bike comes with is free on that bike alone. If its default is 4, paint 4
            // costs 0 there, but has its catalogue price on a bike whose default is 2. The same
            // holds for wheels below.
            if (bike && id == bike->defaultPaintId) return 0;
            const PaintUpgradeData* item = ItemAt(paintUpgrades, id);
            return item ? item->price : 0;
        }
        case Category::Wheels: {
            if (bike && id == bike->defaultWheelId) return 0;
            const WheelUpgradeData* item = ItemAt(wheelUpgrades, id);
            return item ? item->price : 0;
        }
        case Category::Underglow: {
            const UnderglowUpgradeData* item = ItemAt(underglowUpgradeData, id);
            return item ? item->price : 0;
        }
        case Category::Decals: {
            const DecalUpgradeData* item = ItemAt(decalUpgradeData, id);
            return item ? item->price : 0;
        }
        case Category::StatUpgrades: {
            const StatUpgradeData* item = ItemAt(statUpgradeData, id);
            return item ? item->price : 0;
        }
        default:
            return 0;
    }
}

void VehicleManager::GetUpgradeLockValues(Category category, int id, int& jumps, int& needJumps, int& stars,
                                          int& needStars, int& trophies, int& needTrophies) const {
    // Set to zero first, so an unknown item or category ends up with no requirements.
    needJumps = needStars = needTrophies = 0;
    // Generic because the upgrade records are separate types that share only the names of these
    // fields.
    const auto take = [&](const auto* item) {
        if (!item) return;
        needJumps = item->requiredJumps;
        needStars = item->requiredStars;
        needTrophies = item->requiredTrophies;
    };
    switch (category) {
        case Category::Paint:
            take(ItemAt(paintUpgrades, id));
            break;
        case Category::Wheels:
            take(ItemAt(wheelUpgrades, id));
            break;
        case Category::Underglow:
            take(ItemAt(underglowUpgradeData, id));
            break;
        case Category::Decals:
            take(ItemAt(decalUpgradeData, id));
            break;
        case Category::StatUpgrades:
            take(ItemAt(statUpgradeData, id));
            break;
        default:
            break;
    }
    using Type = CollectableManager::CollectableType;
    const CollectableManager* collectables = CollectableManager::instance;
    // Without a CollectableManager the counts are 0, which keeps each item with a requirement
    // locked.
    jumps = collectables ? collectables->GetTotalCollected(Type::StuntJump, -1) : 0;
    stars = collectables ? collectables->GetTotalCollected(Type::Star, -1) : 0;
    trophies = collectables ? collectables->GetTotalCollected(Type::Trophy, -1) : 0;
}

bool VehicleManager::IsUnlocked(Category category, int id) const {
    // Unlocked means that the objectives are met, not that the item was bought. The paint and
    // wheels a bike comes with skip the objectives, so the player can always go back to them.
    const BikeDefinition* bike = ItemAt(bikes, activeBikeId);
    if (bike && ((category == Category::Paint && id == bike->defaultPaintId) ||
                 (category == Category::Wheels && id == bike->defaultWheelId)))
        return true;
    int jumps = 0, needJumps = 0, stars = 0, needStars = 0, trophies = 0, needTrophies = 0;
    GetUpgradeLockValues(category, id, jumps, needJumps, stars, needStars, trophies, needTrophies);
    // Each of the three has to be reached: 10 of 10 jumps with 4 of 5 stars is still locked. An
    // item that requires nothing passes, as 0 >= 0 holds.
    return jumps >= needJumps && stars >= needStars && trophies >= needTrophies;
}

bool VehicleManager::IsPaintUpgradeUnlocked(int id) const {
    return IsUnlocked(Category::Paint, id);
}
bool VehicleManager::IsWheelUpgradeUnlocked(int id) const {
    return IsUnlocked(Category::Wheels, id);
}
bool VehicleManager::IsUnderglowUpgradeUnlocked(int id) const {
    return IsUnlocked(Category::Underglow, id);
}
bool VehicleManager::IsDecalUpgradeUnlocked(int id) const {
    return IsUnlocked(Category::Decals, id);
}

void VehicleManager::SetCustomisationCategory(Category category) {
    // This category and the next only show a message. They return before anything is changed, so
    // the open category and a preview on the bike stay as they are.
    if (category == Category::StatUpgrades) {
        Tell("BIKE STAT UPGRADES COMING SOON!", "THIS WILL BE ADDED IN A FUTURE UPDATE!");
        return;
    }
    if (category == Category::Decals) {
        Tell("BIKE SKINS COMING SOON!", "LET US KNOW IN A REVIEW IF YOU HAVE ANY IDEAS FOR SKINS!");
        return;
    }
    // Stored before the question is asked, because the undo answer arrives later and
    // UndoSelectedUpgradeAndSelectCategory reads the wanted category from here.
    wantedCategorySwitch = category;
    // An unbought item that could be bought holds up the switch until the player answers; to keep
    // previewing does nothing and stays in the old category. A locked item cannot be bought, so
    // there is nothing to ask and it is taken off below.
    if (isUnownedUpgradeSelected && !isLockedUpgradeSelected) {
        if (const CategoryTexts* texts = TextsFor(activeCustomisationCategory);
            texts && MessagePopupManager::Instance) {
            MessagePopupManager::Instance->ShowMessage(
                texts->switchTitle, texts->switchBody, [] {},
                [] { VehicleManager::Instance->UndoSelectedUpgradeAndSelectCategory(); },
                texts->keepPreviewing, texts->undo);
            return;
        }
    }
    if (isLockedUpgradeSelected) UndoSelectedUpgrade();

    // The old row has to go before FillCategoryItems adds the new options to the same container
    // and list.
    for (const auto& item : activeUpgradeItems) {
        if (item) engine::Destroy(&item->gameObject());
    }
    activeUpgradeItems.clear();
    const BikeCustomiseUI& ui = bikeCustomiseUI;
    SetCategoryBackground(ui.paintCategoryBGSprite, category == Category::Paint, false);
    SetCategoryBackground(ui.wheelCategoryBGSprite, category == Category::Wheels, false);
    SetCategoryBackground(ui.underglowCategoryBGSprite, category == Category::Underglow, false);
    SetCategoryBackground(ui.decalCategoryBGSprite, false, true);
    SetCategoryBackground(ui.upgradeCategoryBGSprite, false, true);
    if (ui.customisationOptionContainer)
        ui.customisationOptionContainer->gameObject().SetActive(category != Category::None);
    FillCategoryItems(category);
    activeCustomisationCategory = category;
    SetShown(ui.activeCustomisationItemPanelObj, category != Category::None);
}

void VehicleManager::FillCategoryItems(Category category) {
    const BikeCustomiseUI& ui = bikeCustomiseUI;
    if (!ui.templateCustomisationOption || !ui.customisationOptionContainer) return;
    size_t count = 0;
    switch (category) {
        case Category::Paint:
            count = paintUpgrades.size();
            break;
        case Category::Wheels:
            count = wheelUpgrades.size();
            break;
        case Category::Underglow:
            count = underglowUpgradeData.size();
            break;
        default:
            return;
    }
    // Read once for the whole row, to mark the option the bike is recorded as wearing.
    const int equipped = GetEquippedItemId(category);
    engine::Transform* container = &ui.customisationOptionContainer->transform();
    engine::Widget* previous = nullptr;
    for (size_t i = 0; i < count; ++i) {
        const int id = static_cast<int>(i);
        engine::GameObject* option = engine::Instantiate(*ui.templateCustomisationOption, container);
        CustomiseItemHandler* handler = option->GetComponent<CustomiseItemHandler>();
        if (!handler) {
            engine::Log::Error(
                "VehicleManager: the customisation option template has no CustomiseItemHandler.");
            engine::Destroy(option);
            return;
        }
        handler->itemId = id;
        if (engine::Widget* widget = handler->container.get()) {
            // A row: each option to the right of the one before, the first at the container's left.
            const int width = widget->width(), height = widget->height();
            // With a width of 100, the first option spans 10 to 110 from the container's left edge
            // and sits 2 above its bottom. The next spans 10 to 110 from the right edge of the one
            // before, level with it, which leaves a gap of 10 between them.
            if (previous) {
                widget->SetAnchor(&previous->transform(), 1, 10, 0, 0, 1, 10 + width, 0, height);
            } else {
                widget->SetAnchor(container, 0, 10, 0, 2, 0, 10 + width, 0, 2 + height);
            }
            widget->ResetAndUpdateAnchors();
            previous = widget;
        }
        if (engine::Sprite* icon = handler->iconSprite.get()) {
            // Paint is shown by tinting the template's own icon. The other branch needs only
            // wheels and underglow, since the switch above has already returned for the remaining
            // categories.
            if (category == Category::Paint)
                icon->SetColor(paintUpgrades[i].paintColor);
            else
                icon->SetSpriteName(category == Category::Wheels ? wheelUpgrades[i].previewSpriteName
                                                                 : underglowUpgradeData[i].previewSpriteName);
        }
        if (engine::Sprite* background = handler->bgSprite.get())
            background->SetSpriteName(id == equipped ? "Btn_Good_s" : "Btn_Good_n");
        // The overlay only marks an option as locked. OnCustomisationItemClicked still previews
        // such an item and then shows what is needed for it.
        SetShown(handler->statusOverlay, !IsUnlocked(category, id));
        // Remembered so that the next SetCustomisationCategory can destroy it.
        activeUpgradeItems.emplace_back(handler);
    }
}

void VehicleManager::OnCustomisationItemClicked(int itemId) {
    // Both flags start fresh on each click, so a locked item looked at before does not affect the
    // buttons for this one.
    isUnownedUpgradeSelected = false;
    isLockedUpgradeSelected = false;
    activeCustomisationItemId = itemId;
    const Category category = activeCustomisationCategory;
    const int price = GetUpgradePrice(category, itemId);
    switch (category) {
        case Category::Paint:
            SetVehiclePaint(itemId);
            break;
        case Category::Wheels:
            SetVehicleWheels(itemId);
            break;
        case Category::Underglow:
            SetVehicleUnderglow(itemId);
            break;
        default:
            // Leaving here for the other categories also guarantees that TextsFor, dereferenced
            // below without a test, has a record.
            return;
    }
    const BikeCustomiseUI& ui = bikeCustomiseUI;
    // Clicking the item already equipped just puts it back on the bike: it counts as owned and
    // offers no purchase.
    if (itemId != GetEquippedItemId(category)) {
        isUnownedUpgradeSelected = true;
        if (IsUnlocked(category, itemId)) {
            const CategoryTexts& texts = *TextsFor(category);
            SetText(ui.chooseTitleLabel, texts.choose);
            SetText(ui.choosePriceLabel,
                    price <= 0 ? "FREE!" : ":credit: " + engine::Format::ThousandsSeparated(price));
            if (ui.chooseIconSprite) ui.chooseIconSprite->SetSpriteName(texts.chooseIcon);
        } else {
            ShowLockedReason();
        }
    }
    // The buttons follow three states: an equipped item shows share, an unbought one that is
    // unlocked shows choose and undo, and a locked one shows only the reason panel.
    const bool choosing = isUnownedUpgradeSelected && !isLockedUpgradeSelected;
    SetShown(ui.lockReasonContainer, isLockedUpgradeSelected);
    SetShown(ui.shareButton, !isUnownedUpgradeSelected);
    SetShown(ui.chooseButton, choosing);
    SetShown(ui.undoButton, choosing);
}

void VehicleManager::ShowLockedReason() {
    // The caller reads this flag after the call to pick its buttons. The category and item id must
    // already be set, as the objectives are looked up from them.
    isLockedUpgradeSelected = true;
    const BikeCustomiseUI& ui = bikeCustomiseUI;
    SetShown(ui.lockReaonBarsContainer, true);
    SetText(ui.lockReasonTitleLabel, "COMPLETE OBJECTIVES TO UNLOCK!");
    int jumps = 0, needJumps = 0, stars = 0, needStars = 0, trophies = 0, needTrophies = 0;
    GetUpgradeLockValues(activeCustomisationCategory, activeCustomisationItemId, jumps, needJumps, stars,
                         needStars, trophies, needTrophies);
    // An objective the item does not ask for shows as done: with 7 jumps and none needed, the bar
    // is full and the label reads 7/0.
    SetBarFraction(ui.lockReasonStuntJumpsBar, jumps, needJumps);
    SetBarFraction(ui.lockReasonStarsBar, stars, needStars);
    SetBarFraction(ui.lockReasonTrophiesBar, trophies, needTrophies);
    SetText(ui.lockReasonStuntJumpsValueLabel, std::to_string(jumps) + "/" + std::to_string(needJumps));
    SetText(ui.lockReasonStarsValueLabel, std::to_string(stars) + "/" + std::to_string(needStars));
    SetText(ui.lockReasonTrohpiesValueLabel, std::to_string(trophies) + "/" + std::to_string(needTrophies));
}

void VehicleManager::PurchaseSelectedUpgrade() {
    const Category category = activeCustomisationCategory;
    const int price = GetUpgradePrice(category, activeCustomisationItemId);
    // A free item skips the question and goes straight to the confirmation, which makes the same
    // checks as after a tap on the popup.
    if (price <= 0) {
        ConfirmPurchaseSelectedUpgrade();
        return;
    }
    const CategoryTexts* texts = TextsFor(category);
    if (!texts || !MessagePopupManager::Instance) return;
    MessagePopupManager::Instance->ShowMessage(
        texts->purchaseTitle, texts->purchaseBody + engine::Format::ThousandsSeparated(price) + "?",
        [] { VehicleManager::Instance->ConfirmPurchaseSelectedUpgrade(); }, [] {}, "PURCHASE", "CANCEL");
}

void VehicleManager::ConfirmPurchaseSelectedUpgrade() {
    const Category category = activeCustomisationCategory;
    AnalyticsStore* progress = Progress();
    std::vector<int32_t>* equipped = progress ? EquippedList(*progress, category) : nullptr;
    // Pays only while an unbought, unlocked item is on the bike: a repeated confirm after buying
    // finds nothing selected and charges nothing.
    if (!equipped || !isUnownedUpgradeSelected || isLockedUpgradeSelected) return;
    const int price = GetUpgradePrice(category, activeCustomisationItemId);
    CashManager* cash = CashManager::Instance();
    // Paying comes before the item is recorded. On failure the preview and its flags stay, so the
    // player can earn credits or undo. With a price of 500 and 320 credits, the message asks for
    // an extra 180.
    if (!cash || !cash->PurchaseWithCash(static_cast<float>(price))) {
        Tell("NOT ENOUGH CREDITS!", "NEED AN EXTRA " + engine::Format::ThousandsSeparated(price - Credits()) +
                                        " CREDITS FOR " + CategoryWord(category) + "!");
        SaveProgress();
        return;
    }
    // The list may end before this bike. Bikes passed over get -1, so they keep their defaults:
    // with 1 entry and bike 3, entries 1 and 2 become -1 before 3 is set.
    if (activeBikeId >= static_cast<int>(equipped->size())) equipped->resize(size_t(activeBikeId) + 1, -1);
    (*equipped)[size_t(activeBikeId)] = activeCustomisationItemId;
    engine::Log::Debug(debugLogging, "VehicleManager: bike {} now wears {} {} ({} credits).", activeBikeId,
                       CategoryWord(category), activeCustomisationItemId, price);
    const BikeCustomiseUI& ui = bikeCustomiseUI;
    SetShown(ui.shareButton, true);
    SetShown(ui.chooseButton, false);
    SetShown(ui.undoButton, false);
    // Cleared before the category is opened again, or SetCustomisationCategory would ask about the
    // item just bought as if it were still unpaid.
    isUnownedUpgradeSelected = false;
    isLockedUpgradeSelected = false;
    // Opening the same category again rebuilds its row, so the highlighted background moves to the
    // new item.
    SetCustomisationCategory(category);
    // The credits paid and the equipped item are stored together.
    SaveProgress();
}

void VehicleManager::UndoSelectedUpgrade() {
    // Puts the recorded items back on the bike and also clears both selection flags, so only the
    // buttons are left to reset here.
    ApplyEquippedCustomisations();
    SetShown(bikeCustomiseUI.shareButton, true);
    SetShown(bikeCustomiseUI.chooseButton, false);
    SetShown(bikeCustomiseUI.undoButton, false);
}

// Answers the undo button of the popup. As the first step clears the flags, the second switches to
// the wanted category without asking again.
void VehicleManager::UndoSelectedUpgradeAndSelectCategory() {
    UndoSelectedUpgrade();
    SetCustomisationCategory(wantedCategorySwitch);
}

void VehicleManager::ApplyEquippedCustomisations() {
    const AnalyticsStore* progress = Progress();
    const auto equipped = [&](const std::vector<int32_t>& list) {
        // A missing record or a list too short for this bike gives -1, which the Set methods below
        // turn into the bike's own paint and wheels and no underglow.
        return progress && activeBikeId >= 0 && activeBikeId < static_cast<int>(list.size())
                   ? list[size_t(activeBikeId)]
                   : -1;
    };
    SetVehiclePaint(progress ? equipped(progress->equippedPaintId) : -1);
    SetVehicleWheels(progress ? equipped(progress->equippedWheelId) : -1);
    SetVehicleUnderglow(progress ? equipped(progress->equippedUnderglowId) : -1);
    // The bike now wears only what the record says, so no unbought or locked item can still be
    // selected.
    isUnownedUpgradeSelected = false;
    isLockedUpgradeSelected = false;
}

void VehicleManager::SetVehiclePaint(int id) {
    BikeConfig* bike = activeBikeConfig.get();
    if (!bike) return;
    // Only the model is coloured here, nothing is recorded, which is why the same method serves
    // previews and equipped paint. A negative id means the bike's default; an id beyond the
    // catalogue leaves the present colour.
    if (id < 0) id = bike->defaultPaintId;
    const PaintUpgradeData* paint = ItemAt(paintUpgrades, id);
    if (!paint) return;
    for (const BikeRecolorData& recolor : bike->bikeRecolorData) {
        engine::MeshRenderer* renderer = recolor.renderer.get();
        if (!renderer) continue;
        std::vector<std::shared_ptr<engine::Material>> materials = renderer->materials();
        // Only the slots the bike's data names are tinted, so the renderer's other materials keep
        // their look. Slots the renderer does not have are skipped.
        for (int slot : recolor.materialSlots) {
            if (slot >= 0 && slot < static_cast<int>(materials.size()) && materials[size_t(slot)])
                materials[size_t(slot)]->SetColor("_Color", paint->paintColor);
        }
        renderer->SetMaterials(std::move(materials));
    }
}

void VehicleManager::SetVehicleWheels(int id) {
    // The old pair is removed before any of the returns below, so two sets never sit on the bike.
    // If the id or a spawn transform is missing, the bike is left without wheel models.
    if (activeFrontWheel) engine::Destroy(activeFrontWheel.get());
    if (activeRearWheel) engine::Destroy(activeRearWheel.get());
    activeFrontWheel = nullptr;
    activeRearWheel = nullptr;
    BikeConfig* bike = activeBikeConfig.get();
    if (!bike) return;
    if (id < 0) id = bike->defaultWheelId;
    const WheelUpgradeData* wheels = ItemAt(wheelUpgrades, id);
    if (!wheels || !bike->frontWheelSpawnTransform || !bike->rearWheelSpawnTransform) return;
    // The item gives the wheels' look; the bike their size, the one its physics rolls on.
    WheelModelFactory::Wheel front = wheels->frontWheelTemplateObj, rear = wheels->rearWheelTemplateObj;
    // front and rear are copies, so setting the radius does not change the catalogue entry that
    // other bikes use.
    front.radius = rear.radius = bike->wheelRadius;
    activeFrontWheel =
        &WheelModelFactory::Instantiate(front, *bike->frontWheelSpawnTransform, "Front Wheel Model");
    activeRearWheel =
        &WheelModelFactory::Instantiate(rear, *bike->rearWheelSpawnTransform, "Rear Wheel Model");
}

void VehicleManager::SetVehicleUnderglow(int id) {
    if (activeUnderglow) engine::Destroy(activeUnderglow.get());
    activeUnderglow = nullptr;
    BikeConfig* bike = activeBikeConfig.get();
    // 0 stands for no underglow, the value GetEquippedItemId also falls back to, so entry 0 of the
    // catalogue is never built. The previous glow has already been removed, which is how choosing
    // 0 switches it off.
    if (!bike || id <= 0 || !bike->bikeContainer) return;
    const UnderglowUpgradeData* underglow = ItemAt(underglowUpgradeData, id);
    if (!underglow || !underglow->underglowTemplateObj) return;
    activeUnderglow = &UnderglowModelFactory::Instantiate(*underglow->underglowTemplateObj,
                                                          bike->bikeContainer->transform());
}
