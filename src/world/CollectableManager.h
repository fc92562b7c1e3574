// The collectables of every map (trophies, stars and stunt jumps): the placement table read from the
// table the city generator writes (collectables.json), the spawning of the uncollected ones of the map
// being entered, their distance culling and spin, and the collection flow (credits, message, counters,
// analytics, the rating prompt). The save data keeps one collected flag per collectable id, so this
// manager exists, with its table filled, before the save-data manager.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector.h"

class CollectableHandler;

class CollectableManager : public engine::Component {
public:
    enum class CollectableType : int32_t { Trophy = 0, Star = 1, StuntJump = 2 };
    static constexpr int TypeCount = 3;
    // Collectables farther from the camera than this are switched off (no drawing, no triggers).
    static constexpr float ActiveDistance = 200;

    // The look and the spin of one type; every collectable of the type spins in step.
    struct CollectableSettings {
        CollectableType type = CollectableType::Trophy;
        std::shared_ptr<engine::Prefab> model;  // the collectable's template
        float rotationSpeed = 25;               // degrees per second
        bool rotationEnabled = true;
        float curRotationAngle = 0;
        engine::Quaternion lastRotation;
        engine::Quaternion wantedRotation;
    };

    struct CollectableData {
        int id = 0;  // equals the record's index in `collectables`
        CollectableType type = CollectableType::Trophy;
        int mapId = 0;
        engine::Vector3 spawnPosition;
        engine::Vector3 spawnRotation;  // Euler angles, degrees
        engine::Handle<engine::GameObject> spawnedObj;
        engine::Handle<CollectableHandler> spawnedCollectableHandler;
    };

    // The first manager created keeps the accessor.
    static inline CollectableManager* instance = nullptr;

    // ---- scene data
    std::array<CollectableSettings, TypeCount> collectableSettings;  // by type
    std::vector<CollectableData> collectables;
    std::shared_ptr<engine::Prefab> glowTemplate;

    // Ids of the collectables spawned in the current map.
    std::vector<int> spawnedCollectables;

    // Fills `collectables` from the placement table at `path`. A missing or malformed table is logged
    // with its path and leaves the list empty (or ending before the first bad record).
    bool LoadPlacementTable(const std::string& path);

    // Spawns the map's uncollected collectables (maps 0 to 2), after clearing those already spawned.
    void SpawnCollectables(int mapId);
    void ClearSpawnedCollectables();
    // Collects one for good: saves it, pays, tells the player, counts it, may ask for a rating.
    void OnCollectableCollected(int collectableId);
    void RemoveCollectable(int collectableId);

    bool HasCollectableBeenCollected(int collectableId) const;
    // Counts of `type` on `mapId`, or on every map for a negative id.
    int GetTotalCollected(CollectableType type, int mapId) const;
    int GetTotalAvailable(CollectableType type, int mapId) const;
    const CollectableSettings& GetCollectableSettings(CollectableType type) const;

    // The type's name as analytics knows it ("Trophy", "Star", "StuntJump").
    static const char* TypeName(CollectableType type);

    // The per-frame steps while the in-game screen shows: the spin of each type, then switching the
    // spawned collectables on within ActiveDistance of the camera (turned to their type's spin) and
    // off beyond it.
    void SpinTypes(float deltaTime);
    void CullByDistance(engine::Vector3 cameraPosition);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void AskForRatingAfter(int totalOfType);
};
