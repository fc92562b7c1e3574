// The level-select screen's progress bars and the lock of the second city: the city opens once the
// first city's objectives are met (stunt jumps, stars and trophies found, bikes owned) or once it
// has been bought for credits.
#pragma once

#include "platform/engine/Component.h"

namespace engine {
class Label;
class Sprite;
class Widget;
}  // namespace engine

class MapSelectionManager : public engine::Component {
public:
    static inline MapSelectionManager* instance = nullptr;

    // The second city (map id 1) may be entered.
    bool isMap1Unlocked = false;

    // ---- tuning: what the first city asks before the second opens
    int requiredStuntJumps = 20;
    int requiredStarsAndTrophies = 35;
    int requiredBikes = 3;

    // ---- scene data
    // Progress bars (the right anchor is the fraction done) and their texts.
    engine::Handle<engine::Widget> map0StuntJumpsBar, map0CollectablesBar, map1StuntJumpsBar,
        map1CollectablesBar;
    engine::Handle<engine::Label> map0StuntJumpsValueLabel, map0CollectablesValueLabel,
        map1StuntJumpsValueLabel, map1CollectablesValueLabel;
    // The lock over the second city and its three requirement check boxes.
    engine::Handle<engine::GameObject> map1LockOverlayObj;
    engine::Handle<engine::Sprite> map1JumpRequirementSprite, map1CollectablesRequirementSprite,
        map1OwnBikesRequirementSprite;

    // Refreshes the bars and the lock (before the level-select screen opens and after a purchase).
    void UpdateMapSelection();
    bool IsMap1Unlocked() const { return isMap1Unlocked; }

    // done / all for a progress bar; an empty goal (nothing available) shows an empty bar.
    static float Fraction(int done, int all);

protected:
    void Awake() override;
    void OnDestroy() override;
};
