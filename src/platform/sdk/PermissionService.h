// The platform's runtime permissions: whether one is granted, and a request that answers granted,
// denied, or denied with "never ask again".
#pragma once

#include <functional>
#include <string>

namespace engine {

class PermissionService {
public:
    enum class Answer { Granted, Denied, DeniedAndDontAskAgain };

    virtual ~PermissionService() = default;

    virtual bool HasUserAuthorizedPermission(const std::string& permission) = 0;
    virtual void RequestUserPermission(const std::string& permission, std::function<void(Answer)> answer) = 0;

    static PermissionService& Get();
    static void Install(PermissionService* service);
};

}  // namespace engine
