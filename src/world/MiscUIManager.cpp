#include "world/MiscUIManager.h"

#include "core/ManagerInstance.h"
#include "core/SaveDataManager.h"
#include "platform/engine/Format.h"
#include "platform/widgets/Label.h"

void MiscUIManager::Awake() {
    core::ClaimInstance(instance, this);
}

void MiscUIManager::OnDestroy() {
    core::ReleaseInstance(instance, this);
}

void MiscUIManager::UpdateAllLabels() {
    UpdateCreditsLabels();
}

void MiscUIManager::UpdateCreditsLabels() {
    if (!SaveDataManager::Instance) return;
    const std::string credits =
        engine::Format::ThousandsSeparated(SaveDataManager::Instance->PlayerAnalytics.PlayerCash);
    for (engine::Label* label : {menuTopBarCreditsLabel.get(), ingameCreditsLabel.get()}) {
        if (label) label->SetText(credits);
    }
}
