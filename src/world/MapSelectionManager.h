// The level-select screen's progress bars and the lock of the second city.
// A placeholder until map selection lands: the operations the game already calls do nothing yet; the
// scene wires the screen's widgets already.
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

protected:
    void Awake() override;
    void OnDestroy() override;
};
