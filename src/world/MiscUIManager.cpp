/*
 * Formats the credit balance and the collectable counts and writes them to the menu and in-game
 * labels. The labels are not polled: they are filled once at the start, and after that whoever
 * changes a value or opens a screen has to call the matching update. The three collectable updates
 * share UpdateCollectableLabels, which picks the labels by type and gets its text from
 * GetCollectableStrings.
 */
#include "world/MiscUIManager.h"

#include "core/GameManager.h"
#include "core/ManagerInstance.h"
#include "core/SaveDataManager.h"
#include "platform/engine/Format.h"
#include "platform/widgets/Label.h"
#include "ui/ScreenManager.h"

namespace {

using Type = CollectableManager::CollectableType;

std::string Count(int collected, int available) {
    return std::to_string(collected) + "/" + std::to_string(available);
}

}  // namespace

void MiscUIManager::Awake() {
    core::ClaimInstance(instance, this);
}

void MiscUIManager::Start() {
    // May be null here; the text functions then look up the current instance on each call.
    cm = CollectableManager::instance;
    UpdateAllLabels();
}

void MiscUIManager::OnDestroy() {
    core::ReleaseInstance(instance, this);
}

void MiscUIManager::UpdateAllLabels() {
    UpdateCreditsLabels();
    UpdateStarsLabels();
    UpdateTrophiesLabels();
    UpdateJumpsLabels();
}

void MiscUIManager::UpdateCreditsLabels() {
    // Without save data the labels keep their old text instead of showing a zero balance.
    if (!SaveDataManager::Instance) return;
    const std::string credits =
        engine::Format::ThousandsSeparated(SaveDataManager::Instance->PlayerAnalytics.PlayerCash);
    for (engine::Label* label : {menuTopBarCreditsLabel.get(), ingameCreditsLabel.get()}) {
        if (label) label->SetText(credits);
    }
}

void MiscUIManager::UpdateStarsLabels() {
    UpdateCollectableLabels(Type::Star);
}

void MiscUIManager::UpdateTrophiesLabels() {
    UpdateCollectableLabels(Type::Trophy);
}

void MiscUIManager::UpdateJumpsLabels() {
    UpdateCollectableLabels(Type::StuntJump);
}

void MiscUIManager::UpdateCollectableLabels(Type type) {
    engine::Label* menuLabel = nullptr;
    engine::Label* ingameLabel = nullptr;
    switch (type) {
        case Type::Trophy:
            menuLabel = menuTopBarTrophiesLabel.get();
            ingameLabel = ingameTrophiesLabel.get();
            break;
        case Type::Star:
            menuLabel = menuTopBarStarsLabel.get();
            ingameLabel = ingameStarsLabel.get();
            break;
        case Type::StuntJump:
            menuLabel = menuTopBarJumpsLabel.get();
            ingameLabel = ingameJumpsLabel.get();
            break;
    }
    std::string menuText;
    std::string ingameText;
    // Outside the game the in-game label is left untouched, so it holds old counts until an update
    // runs with the in-game screen up. The menu label is written in both cases.
    const bool ingame = ScreenManager::instance && ScreenManager::instance->IsIngame();
    if (ingame) {
        GetCollectableStrings(type, menuText, ingameText);
        if (ingameLabel) ingameLabel->SetText(ingameText);
    } else {
        GetCollectableStrings(type, menuText);
    }
    if (menuLabel) menuLabel->SetText(menuText);
}

// Map -1 asks for the total over every map; with no collectable manager the text is "0/0".
void MiscUIManager::GetCollectableStrings(Type type, std::string& menuString) const {
    const CollectableManager* collectables = cm ? cm : CollectableManager::instance;
    menuString = collectables ? Count(collectables->GetTotalCollected(type, -1),
                                      collectables->GetTotalAvailable(type, -1))
                              : Count(0, 0);
}

void MiscUIManager::GetCollectableStrings(Type type, std::string& menuString,
                                          std::string& ingameString) const {
    // Must come first, as the in-game text below embeds the overall count it writes.
    GetCollectableStrings(type, menuString);
    const CollectableManager* collectables = cm ? cm : CollectableManager::instance;
    // Without a game manager the city line falls back to map 0.
    const int map = GameManager::Instance ? GameManager::Instance->ActiveMapID : 0;
    const std::string city = collectables ? Count(collectables->GetTotalCollected(type, map),
                                                  collectables->GetTotalAvailable(type, map))
                                          : Count(0, 0);
    // With 12 of 40 in the city and 30 of 90 overall, the first line reads "CITY 12/40" and the
    // second carries "OVERALL 30/90" inside its markup.
    ingameString = "CITY " + city + "\n[FFFFFF99][sup]OVERALL " + menuString + "[/sup][-]";
}
