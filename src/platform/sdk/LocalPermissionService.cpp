/*
 * Answers permission checks and requests from one setting, remembering in granted_ what requests
 * have granted.
 */
#include "platform/sdk/LocalPermissionService.h"

#include "platform/engine/Settings.h"
#include "platform/sdk/ServiceSlot.h"

namespace engine {

// In modes other than "granted" the set decides, so a permission granted earlier stays granted
// even if the setting later changes to "deny".
bool LocalPermissionService::HasUserAuthorizedPermission(const std::string& permission) {
    if (Settings::GetString(AnswerName, "granted") == "granted") return true;
    std::lock_guard guard(lock_);
    return granted_.contains(permission);
}

void LocalPermissionService::RequestUserPermission(const std::string& permission,
                                                   std::function<void(Answer)> answer) {
    const std::string mode = Settings::GetString(AnswerName, "granted");
    if (mode == "deny") return answer(Answer::Denied);
    if (mode == "deny_forever") return answer(Answer::DeniedAndDontAskAgain);
    {
        // The lock is released before the answer runs, so the callback can check the permission
        // again without a deadlock.
        std::lock_guard guard(lock_);
        granted_.insert(permission);
    }
    answer(Answer::Granted);
}

void LocalPermissionService::Reset() {
    std::lock_guard guard(lock_);
    granted_.clear();
}

using PermissionSlot = ServiceSlot<PermissionService, LocalPermissionService>;

PermissionService& PermissionService::Get() {
    return PermissionSlot::Get();
}

void PermissionService::Install(PermissionService* service) {
    PermissionSlot::Install(service);
}

}  // namespace engine
