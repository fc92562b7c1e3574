// The desktop's permissions, as a phone would answer them, after "sdk.permissions.answer":
//   granted (default)  every permission is granted already
//   grant              not granted yet; the request grants it (for the rest of the run)
//   deny               the request is denied
//   deny_forever       the request is denied with "never ask again"
#pragma once

#include <mutex>
#include <set>

#include "platform/sdk/PermissionService.h"

namespace engine {

class LocalPermissionService : public PermissionService {
public:
    static constexpr std::string_view AnswerName = "sdk.permissions.answer";

    bool HasUserAuthorizedPermission(const std::string& permission) override;
    void RequestUserPermission(const std::string& permission, std::function<void(Answer)> answer) override;

    // Forgets the permissions granted by requests (tests).
    void Reset();

private:
    std::mutex lock_;
    std::set<std::string> granted_;
};

}  // namespace engine
