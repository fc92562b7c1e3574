#include "world/CollectableManager.h"

#include "core/ManagerInstance.h"
#include "core/SaveDataManager.h"
#include "platform/codec/Json.h"
#include "platform/engine/Log.h"

namespace {

engine::Vector3 ReadVector(const nlohmann::json& value) {
    return {value.at(0).get<float>(), value.at(1).get<float>(), value.at(2).get<float>()};
}

}  // namespace

void CollectableManager::Awake() {
    core::ClaimInstance(instance, this);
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
            if (record.id != static_cast<int>(collectables.size()) || type < 0 || type > 2) {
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
    return true;
}

// ===== Used by the game flow (see the header); a placeholder listed in docs/pending.md.

void CollectableManager::SpawnCollectables(int /*mapId*/) {}

void CollectableManager::OnCollectableCollected(int /*collectableId*/) {}

int CollectableManager::GetTotalCollected(CollectableType type, int mapId) const {
    const SaveDataManager* save = SaveDataManager::Instance;
    if (!save) return 0;
    const std::vector<bool>& collected = save->PlayerAnalytics.collectables;
    int total = 0;
    for (const CollectableData& collectable : collectables) {
        if (collectable.type != type || (mapId >= 0 && collectable.mapId != mapId)) continue;
        const size_t id = static_cast<size_t>(collectable.id);
        if (id < collected.size() && collected[id]) ++total;
    }
    return total;
}
