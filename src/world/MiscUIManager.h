// The counters of the menu top bar and the in-game screen: credits, stars, trophies and stunt jumps.
// The menu bar shows the collectables of every map; the in-game screen the city's own and, below, the
// overall count.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "world/CollectableManager.h"

namespace engine {
class Label;
}

class MiscUIManager : public engine::Component {
public:
    static inline MiscUIManager* instance = nullptr;

    // ---- scene data
    engine::Handle<engine::Label> menuTopBarJumpsLabel, menuTopBarStarsLabel, menuTopBarTrophiesLabel,
        menuTopBarCreditsLabel;
    engine::Handle<engine::Label> ingameJumpsLabel, ingameStarsLabel, ingameTrophiesLabel, ingameCreditsLabel;

    // The collectable manager, taken on the first frame.
    CollectableManager* cm = nullptr;

    // Credits, stars, trophies and jumps, in this order.
    void UpdateAllLabels();
    // Both credit labels show the balance with thousands separators.
    void UpdateCreditsLabels();
    void UpdateStarsLabels();
    void UpdateTrophiesLabels();
    void UpdateJumpsLabels();
    // The labels of one collectable type.
    void UpdateCollectableLabels(CollectableManager::CollectableType type);

    // "collected/available" over every map, and the in-game text: the active city's count with the
    // overall count below it.
    void GetCollectableStrings(CollectableManager::CollectableType type, std::string& menuString,
                               std::string& ingameString) const;
    void GetCollectableStrings(CollectableManager::CollectableType type, std::string& menuString) const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
