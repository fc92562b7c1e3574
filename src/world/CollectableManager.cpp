/*
 * Loads the placement records, spawns the uncollected ones of one map, spins and culls them each
 * frame, and pays out when one is collected. A record's id is its index in collectables, and the
 * same id indexes the collected flags in the save data and is listed in spawnedCollectables.
 * LoadPlacementTable has to run before SpawnCollectables, and Update then works on the spawned
 * ids. OnCollectableCollected sets the flag, pays, saves, reports and finally removes the object,
 * so the counts it shows include the new one.
 */
#include "world/CollectableManager.h"

#include "core/CashManager.h"
#include "core/GameManager.h"
#include "core/ManagerInstance.h"
#include "core/SaveDataManager.h"
#include "platform/codec/Json.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "services/FirebaseAnalyticsManager.h"
#include "services/RatingPopupManager.h"
#include "ui/IngameMessageManager.h"
#include "ui/ScreenManager.h"
#include "world/CollectableHandler.h"
#include "world/MiscUIManager.h"

namespace {

using Type = CollectableManager::CollectableType;

engine::Vector3 ReadVector(const nlohmann::json& value) {
    return {value.at(0).get<float>(), value.at(1).get<float>(), value.at(2).get<float>()};
}

// What collecting one of a type pays and says.
struct Reward {
    int credits;
    const char* suffix;
};
// Indexed by the numeric value of CollectableType, so the rows must keep the enum's order. Each
// row holds its credits twice, as the number paid and inside the text, and both have to change
// together. The suffix starts with a space because it follows counts such as "3/10".
constexpr Reward Rewards[CollectableManager::TypeCount] = {
    {7500, " Trophies Collected!\n[sup][FFFFFFAA]Earned +7,500 CR![-][/sup]"},
    {5000, " Stars Collected!\n[sup][FFFFFFAA]Earned +5,000 CR![-][/sup]"},
    {10000, " Stunt Jumps Completed!\n[sup][FFFFFFAA]Earned +10,000 CR![-][/sup]"},
};

// CullByDistance compares squared lengths and so needs no square root per object: 200 units
// becomes 40000.
constexpr float SquaredActiveDistance =
    CollectableManager::ActiveDistance * CollectableManager::ActiveDistance;

// Null while no save manager exists, which HasCollectableBeenCollected reads as nothing collected.
// The pointer leads to the live vector in the save data, so a flag set a moment ago is seen at
// once.
const std::vector<bool>* CollectedFlags() {
    const SaveDataManager* save = SaveDataManager::Instance;
    return save ? &save->PlayerAnalytics.collectables : nullptr;
}

}  // namespace

void CollectableManager::Awake() {
    core::ClaimInstance(instance, this);
    // Each slot is told its own type so that the array index and the type field agree.
    for (int type = 0; type < TypeCount; ++type) collectableSettings[size_t(type)].type = Type(type);
}

void CollectableManager::OnDestroy() {
    core::ReleaseInstance(instance, this);
}

bool CollectableManager::LoadPlacementTable(const std::string& path) {
    collectables.clear();
    const auto document = engine::Json::ReadFile(path);
    if (!document) {
        engine::Log::Error("CollectableManager: cannot read the placement table: {}", document.error());
        return false;
    }
    const auto list = document->find("collectables");
    if (list == document->end() || !list->is_array()) {
        engine::Log::Error("CollectableManager: {} has no list \"collectables\"", path);
        return false;
    }
    for (const nlohmann::json& entry : *list) {
        try {
            CollectableData record;
            record.id = entry.at("id").get<int>();
            const int type = entry.at("type").get<int>();
            record.mapId = entry.at("mapId").get<int>();
            record.spawnPosition = ReadVector(entry.at("position"));
            record.spawnRotation = ReadVector(entry.at("euler"));
            // The id must equal the index the record is about to take, since later lookups go
            // straight to collectables[id]. With two records loaded the next id must be 2; a 3 or
            // a repeated 1 stops the load. The records before it stay loaded although the result
            // is false.
            if (record.id != static_cast<int>(collectables.size()) || type < 0 || type >= TypeCount) {
                engine::Log::Error(
                    "CollectableManager: {}: record {} has id {} and type {}; the table ends before it", path,
                    collectables.size(), record.id, type);
                return false;
            }
            record.type = static_cast<CollectableType>(type);
            collectables.push_back(record);
        } catch (const nlohmann::json::exception& error) {
            engine::Log::Error(
                "CollectableManager: {}: record {} is malformed ({}); the table ends before it", path,
                collectables.size(), error.what());
            return false;
        }
    }
    // Each record is spawned at most once at a time, so this is room enough for the largest
    // possible list.
    spawnedCollectables.reserve(collectables.size());
    return true;
}

// ---- spawning ----------------------------------------------------------------------------------

void CollectableManager::ClearSpawnedCollectables() {
    // The records stay in the table and only their handles are reset, so the same map can be
    // spawned again later.
    for (const int id : spawnedCollectables) {
        CollectableData& record = collectables[size_t(id)];
        if (engine::GameObject* object = record.spawnedObj.get()) engine::Destroy(object);
        record.spawnedObj.Reset();
        record.spawnedCollectableHandler.Reset();
    }
    spawnedCollectables.clear();
}

void CollectableManager::SpawnCollectables(int mapId) {
    ClearSpawnedCollectables();
    for (CollectableData& record : collectables) {
        if (record.mapId != mapId || HasCollectableBeenCollected(record.id)) continue;
        const CollectableSettings& settings = collectableSettings[size_t(record.type)];
        // A type without a model is left out, so CollectableModels::Assign has to run before this.
        if (!settings.model) continue;
        engine::GameObject* object =
            engine::Instantiate(*settings.model, record.spawnPosition,
                                engine::Quaternion::Euler(record.spawnRotation), &transform());
        if (!object) continue;
        auto* handler = object->AddComponent<CollectableHandler>();
        handler->collectableType = record.type;
        handler->id = record.id;
        handler->mapId = record.mapId;
        // Hung under the collectable, so the glow's own local offset is measured from it.
        if (glowTemplate) engine::Instantiate(*glowTemplate, &object->transform());
        record.spawnedObj = object;
        record.spawnedCollectableHandler = handler;
        // Listed only once both handles are set, so CullByDistance does not meet a half-filled
        // record.
        spawnedCollectables.push_back(record.id);
    }
}

void CollectableManager::RemoveCollectable(int collectableId) {
    // Ids outside the table are ignored. For an id in range that is not spawned, the handles are
    // empty and the erase finds nothing.
    if (collectableId < 0 || collectableId >= static_cast<int>(collectables.size())) return;
    CollectableData& record = collectables[size_t(collectableId)];
    if (engine::GameObject* object = record.spawnedObj.get()) engine::Destroy(object);
    record.spawnedObj.Reset();
    record.spawnedCollectableHandler.Reset();
    std::erase(spawnedCollectables, collectableId);
}

// ---- each frame --------------------------------------------------------------------------------

void CollectableManager::Update() {
    // Spin and culling both pause while another screen is on top, so the objects keep the state
    // and angle they had.
    if (!ScreenManager::instance ||
        !ScreenManager::instance->IsScreenTopmostActive(ScreenManager::ScreenType::Ingame))
        return;
    // The spin comes first so that CullByDistance applies this frame's rotation. Without a main
    // camera the angles still advance, but no object is switched or turned.
    SpinTypes(engine::Time::deltaTime());
    if (const engine::Camera* camera = engine::Camera::main()) CullByDistance(camera->transform().position());
}

void CollectableManager::SpinTypes(float deltaTime) {
    for (CollectableSettings& settings : collectableSettings) {
        if (!settings.rotationEnabled) continue;
        // At 25 degrees per second a frame of 0.02 s adds 0.5 degrees to the raw angle. The
        // rotation used then moves only part of the way towards it, here 0.02 * 5 = 10 percent,
        // and so trails it smoothly.
        settings.curRotationAngle += deltaTime * settings.rotationSpeed;
        settings.wantedRotation = engine::Quaternion::Slerp(
            settings.lastRotation,
            engine::Quaternion::AngleAxis(settings.curRotationAngle, engine::Vector3::up), deltaTime * 5);
        settings.lastRotation = settings.wantedRotation;
    }
}

void CollectableManager::CullByDistance(engine::Vector3 cameraPosition) {
    for (const int id : spawnedCollectables) {
        CollectableData& record = collectables[size_t(id)];
        CollectableHandler* handler = record.spawnedCollectableHandler.get();
        engine::GameObject* object = record.spawnedObj.get();
        // With AllowedActive cleared the object is passed over completely: it is not switched on,
        // and it is not switched off or turned either.
        if (!handler || !object || !handler->AllowedActive) continue;
        // Measured from the spawn position in the table, not from the object's transform. The
        // limit is inclusive, so exactly 200 units away is still near.
        const bool near = (cameraPosition - record.spawnPosition).sqrMagnitude() <= SquaredActiveDistance;
        if (near) {
            // The flag remembers the last switch made here, so SetActive is called only on a
            // change. It starts out true, so a far object is switched off on its first pass.
            if (!handler->IsActiveNearCamera) {
                object->SetActive(true);
                handler->IsActiveNearCamera = true;
            }
            const CollectableSettings& settings = collectableSettings[size_t(record.type)];
            // Only near objects are turned. One that comes back into range takes its type's
            // current rotation at once and is in step with the others again.
            if (settings.rotationEnabled) object->transform().SetRotation(settings.wantedRotation);
        } else if (handler->IsActiveNearCamera) {
            object->SetActive(false);
            handler->IsActiveNearCamera = false;
        }
    }
}

// ---- collecting --------------------------------------------------------------------------------

void CollectableManager::OnCollectableCollected(int collectableId) {
    SaveDataManager* save = SaveDataManager::Instance;
    // Without save data or with an id out of range, nothing is paid, shown or removed.
    if (!save || collectableId < 0 || collectableId >= static_cast<int>(collectables.size())) {
        engine::Log::Error("CollectableManager: collectable {} is not in the placement table", collectableId);
        return;
    }
    const CollectableType type = collectables[size_t(collectableId)].type;
    std::vector<bool>& flags = save->PlayerAnalytics.collectables;
    // The stored flags may be fewer than the records in the table. The vector is only lengthened,
    // with false, so flags already set keep their ids.
    if (flags.size() < collectables.size()) flags.resize(collectables.size(), false);
    flags[size_t(collectableId)] = true;
    const Reward& reward = Rewards[size_t(type)];
    // The credits go into the same save as the flag: a collectable is never stored without its pay.
    if (CashManager* cash = CashManager::Instance()) cash->AddCash(float(reward.credits), true);
    save->SaveSingle(SaveDataManager::SaveDataTypes::SavedData_Analytics);

    const int activeMap = GameManager::Instance ? GameManager::Instance->ActiveMapID : 0;
    // The total over all maps feeds the rating prompt, while the message uses the active map's two
    // counts. Taking the third of ten trophies on a map shows "3/10", as its flag is already set.
    const int total = GetTotalCollected(type, -1);
    const int onMap = GetTotalCollected(type, activeMap);
    const int ofMap = GetTotalAvailable(type, activeMap);

    if (MiscUIManager* labels = MiscUIManager::instance) labels->UpdateCollectableLabels(type);
    if (IngameMessageManager* messages = IngameMessageManager::Instance) {
        messages->ShowMessage(std::to_string(onMap) + "/" + std::to_string(ofMap) + reward.suffix, 5, 1,
                              false);
    }
    FirebaseAnalyticsManager::LogEvent("collectable_collected", "id", TypeName(type));
    AskForRatingAfter(total);
    // Comes last, since it destroys the object whose handler may have started this call.
    RemoveCollectable(collectableId);
}

void CollectableManager::AskForRatingAfter(int totalOfType) {
    RatingPopupManager* rating = RatingPopupManager::instance;
    const SaveDataManager* save = SaveDataManager::Instance;
    if (!rating || !save) return;
    const AnalyticsStore& progress = save->PlayerAnalytics;
    // The first prompt needs at least two collected of the type. The repeat needs at least five,
    // no high rating submitted and no prompt yet in this session. The flags are only read here.
    if (!progress.hasHadRatePopup) {
        if (totalOfType > 1) rating->ShowRatePrompt(false);
    } else if (!progress.hasHadRepeatedRatePopup && !progress.hasSubmittedHighRating && totalOfType > 4 &&
               !rating->hasRatePromptTriggeredThisSession) {
        rating->ShowRatePrompt(true);
    }
}

// ---- counts ------------------------------------------------------------------------------------

bool CollectableManager::HasCollectableBeenCollected(int collectableId) const {
    // Missing save data, a negative id and an id past the end of the flags all read as not
    // collected. The last case lasts until OnCollectableCollected lengthens the vector.
    const std::vector<bool>* flags = CollectedFlags();
    return flags && collectableId >= 0 && size_t(collectableId) < flags->size() &&
           (*flags)[size_t(collectableId)];
}

// Walks the table and not the flags, so a saved flag without a record is not counted.
int CollectableManager::GetTotalCollected(CollectableType type, int mapId) const {
    int total = 0;
    for (const CollectableData& record : collectables) {
        if (record.type != type || (mapId >= 0 && record.mapId != mapId)) continue;
        if (HasCollectableBeenCollected(record.id)) ++total;
    }
    return total;
}

// Ignores the flags, which makes it the second figure of a text such as "3/10".
int CollectableManager::GetTotalAvailable(CollectableType type, int mapId) const {
    int total = 0;
    for (const CollectableData& record : collectables) {
        if (record.type == type && (mapId < 0 || record.mapId == mapId)) ++total;
    }
    return total;
}

const CollectableManager::CollectableSettings& CollectableManager::GetCollectableSettings(
    CollectableType type) const {
    return collectableSettings[size_t(type)];
}

const char* CollectableManager::TypeName(CollectableType type) {
    switch (type) {
        case Type::Trophy:
            return "Trophy";
        case Type::Star:
            return "Star";
        case Type::StuntJump:
            return "StuntJump";
    }
    // Reached only for a value outside the three enumerators, such as one made by a cast.
    return "Unknown";
}
