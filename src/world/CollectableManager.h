// The placement table of every collectable of every map (trophies, stars and stunt jumps), read from
// the table the city generator writes (collectables.json). The save data keeps one collected flag per
// collectable id, so this manager exists, with its table filled, before the save-data manager.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Vector.h"

class CollectableManager : public engine::Component {
public:
    enum class CollectableType : int32_t { Trophy = 0, Star = 1, StuntJump = 2 };

    struct CollectableData {
        int id = 0;  // equals the record's index in `collectables`
        CollectableType type = CollectableType::Trophy;
        int mapId = 0;
        engine::Vector3 spawnPosition;
        engine::Vector3 spawnRotation;  // Euler angles, degrees
    };

    // The first manager created keeps the accessor.
    static inline CollectableManager* instance = nullptr;

    std::vector<CollectableData> collectables;

    // Fills `collectables` from the placement table at `path`. A missing or malformed table is logged
    // with its path and leaves the list empty (or ending before the first bad record).
    bool LoadPlacementTable(const std::string& path);

    // How many collectables of `type` the player has collected on `mapId`, or on every map for -1
    // (from the progress record's collected flags).
    int GetTotalCollected(CollectableType type, int mapId) const;

    // ===== Used by the game flow; a placeholder until the collectables land (docs/pending.md).

    // Spawns the map's uncollected collectables (maps 0 to 2).
    void SpawnCollectables(int mapId);
    // A collectable was collected (a validated stunt jump among them).
    void OnCollectableCollected(int collectableId);

protected:
    void Awake() override;
    void OnDestroy() override;
};
