// The counters of the menu top bar and the in-game screen: credits, stars, trophies and stunt jumps.
// Until the collectables land only the credit labels are kept current; the collectable counters stay
// as the scene built them.
#pragma once

#include "platform/engine/Component.h"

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

    // Credits, stars, trophies and jumps, in this order (the counters are placeholders so far).
    void UpdateAllLabels();
    // Both credit labels show the balance with thousands separators.
    void UpdateCreditsLabels();

protected:
    void Awake() override;
    void OnDestroy() override;
};
