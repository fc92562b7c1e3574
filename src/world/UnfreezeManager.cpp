/*
 * Gathers the props below its object once, on start, and shows or hides them together through that
 * list.
 */
#include "world/UnfreezeManager.h"

#include "world/UnfreezeOnCollision.h"

void UnfreezeManager::Awake() {
    Instance = this;
}

void UnfreezeManager::OnDestroy() {
    // A manager destroyed after a newer one has woken must not clear the newer one's pointer.
    if (Instance == this) Instance = nullptr;
}

void UnfreezeManager::Start() {
    PopulateList();
    ShowAllPhysicalObjects();
}

void UnfreezeManager::PopulateList() {
    std::vector<UnfreezeOnCollision*> found;
    gameObject().GetComponentsInChildren(found, true);
    UnfreezeRigidbodies.assign(found.begin(), found.end());
}

void UnfreezeManager::HideAllPhysicalObjects() {
    for (const auto& prop : UnfreezeRigidbodies) {
        if (prop) prop->Hide();
    }
}

void UnfreezeManager::ShowAllPhysicalObjects() {
    for (const auto& prop : UnfreezeRigidbodies) {
        if (prop) prop->Show();
    }
}
