/*
 * Works out the first city's progress from the collectable counts, decides from it whether the
 * second city is open, and writes both to the level-select widgets. Nothing here runs by itself:
 * the unlocked flag is as fresh as the last UpdateMapSelection call. Missing managers count as
 * zero progress and missing widgets are skipped, so a partly set up scene still gets an answer.
 */
#include "world/MapSelectionManager.h"

#include <string>

#include "core/ManagerInstance.h"
#include "core/SaveDataManager.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/Widget.h"
#include "vehicle/VehicleManager.h"
#include "world/CollectableManager.h"

namespace {

using Type = CollectableManager::CollectableType;

struct MapProgress {
    int jumps = 0, jumpsAll = 0, found = 0, foundAll = 0;
};

// Stars and trophies are added into one count, because the bar and the unlock rule treat them as a
// single goal.
MapProgress ProgressOf(int mapId) {
    MapProgress progress;
    const CollectableManager* collectables = CollectableManager::instance;
    if (!collectables) return progress;
    progress.jumps = collectables->GetTotalCollected(Type::StuntJump, mapId);
    progress.jumpsAll = collectables->GetTotalAvailable(Type::StuntJump, mapId);
    progress.found = collectables->GetTotalCollected(Type::Star, mapId) +
                     collectables->GetTotalCollected(Type::Trophy, mapId);
    progress.foundAll = collectables->GetTotalAvailable(Type::Star, mapId) +
                        collectables->GetTotalAvailable(Type::Trophy, mapId);
    return progress;
}

void ShowProgress(engine::Widget* bar, engine::Label* label, int done, int all) {
    if (bar) bar->rightAnchor.relative = MapSelectionManager::Fraction(done, all);
    if (label) label->SetText(std::to_string(done) + "/" + std::to_string(all));
}

void ShowCheck(engine::Sprite* box, bool met) {
    if (box) box->SetSpriteName(met ? "Checkbox_on" : "Checkbox_off");
}

}  // namespace

void MapSelectionManager::Awake() {
    core::ClaimInstance(instance, this);
}

void MapSelectionManager::OnDestroy() {
    core::ReleaseInstance(instance, this);
}

// The cast comes before the division, as 7 / 20 in ints would be 0 instead of 0.35. The result is
// not clamped, so it passes 1 if done exceeds all.
float MapSelectionManager::Fraction(int done, int all) {
    return all > 0 ? float(done) / float(all) : 0.0f;
}

void MapSelectionManager::UpdateMapSelection() {
    const MapProgress first = ProgressOf(0);
    ShowProgress(map0StuntJumpsBar.get(), map0StuntJumpsValueLabel.get(), first.jumps, first.jumpsAll);
    ShowProgress(map0CollectablesBar.get(), map0CollectablesValueLabel.get(), first.found, first.foundAll);

    const int owned = VehicleManager::Instance ? VehicleManager::Instance->GetTotalVehiclesOwned() : 0;
    const bool bought = SaveDataManager::Instance && SaveDataManager::Instance->PlayerAnalytics.isMap2Owned;
    const bool jumpsMet = first.jumps >= requiredStuntJumps;
    const bool foundMet = first.found >= requiredStarsAndTrophies;
    const bool bikesMet = owned >= requiredBikes;
    // A purchase opens the city whatever the objectives say; otherwise all three must be met. With
    // the default goals, 20 jumps, 35 finds and 2 bikes leave it locked, with the first two boxes
    // ticked and the bikes box empty.
    isMap1Unlocked = bought || (jumpsMet && foundMet && bikesMet);
    if (engine::GameObject* lock = map1LockOverlayObj.get()) lock->SetActive(!isMap1Unlocked);

    // The check boxes are refreshed only while locked and the second city's bars only once open;
    // the other set keeps its last contents.
    if (!isMap1Unlocked) {
        ShowCheck(map1JumpRequirementSprite.get(), jumpsMet);
        ShowCheck(map1CollectablesRequirementSprite.get(), foundMet);
        ShowCheck(map1OwnBikesRequirementSprite.get(), bikesMet);
        return;
    }
    const MapProgress second = ProgressOf(1);
    ShowProgress(map1StuntJumpsBar.get(), map1StuntJumpsValueLabel.get(), second.jumps, second.jumpsAll);
    ShowProgress(map1CollectablesBar.get(), map1CollectablesValueLabel.get(), second.found, second.foundAll);
}
