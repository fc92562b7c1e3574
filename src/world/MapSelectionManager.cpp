#include "world/MapSelectionManager.h"

#include "core/ManagerInstance.h"

void MapSelectionManager::Awake() {
    core::ClaimInstance(instance, this);
}

void MapSelectionManager::OnDestroy() {
    core::ReleaseInstance(instance, this);
}

void MapSelectionManager::UpdateMapSelection() {}
