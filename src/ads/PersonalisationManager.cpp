#include "ads/PersonalisationManager.h"

#include <algorithm>
#include <utility>

#include "core/MainThreadDispatcher.h"
#include "core/ManagerInstance.h"
#include "ui/ClickLockManager.h"

void PersonalisationManager::Notification::Add(Listener listener) {
    if (listener) listeners_.push_back(listener);
}

void PersonalisationManager::Notification::Remove(Listener listener) {
    auto found = std::find(listeners_.rbegin(), listeners_.rend(), listener);
    if (found != listeners_.rend()) listeners_.erase(std::next(found).base());
}

void PersonalisationManager::Notification::Invoke() const {
    // A copy, so a listener may remove itself while it is being called.
    const std::vector<Listener> snapshot = listeners_;
    for (Listener listener : snapshot) listener();
}

void PersonalisationManager::Awake() {
    core::ClaimInstance(instance, this);
}

void PersonalisationManager::OnDestroy() {
    core::ReleaseInstance(instance, this);
}

void PersonalisationManager::DoAuthFlow(std::function<void()> onCompleteCallback,
                                        bool /*forceSkipInAppPersonalisation*/,
                                        const std::string& clickLockString) {
    ClickLockManager* clickLock = ClickLockManager::Instance;
    if (clickLock) clickLock->ShowClickLock(clickLockString, true, false, false, false, true);
    auto complete = [onCompleteCallback = std::move(onCompleteCallback)] {
        if (ClickLockManager::Instance) ClickLockManager::Instance->HideClickLock();
        if (onCompleteCallback) onCompleteCallback();
    };
    if (MainThreadDispatcher::instance) {
        MainThreadDispatcher::instance->Enqueue(std::move(complete));
    } else {
        complete();
    }
}

void PersonalisationManager::OnContinueButtonClicked() {}

void PersonalisationManager::ResetConsent() {}
