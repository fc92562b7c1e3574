// The distribution portal's store service: initialisation answers success or a failure text, once,
// on whatever thread it likes.
#pragma once

#include <functional>
#include <string>

namespace engine {

class StoreService {
public:
    virtual ~StoreService() = default;

    virtual void Initialize(std::function<void(bool succeeded, const std::string& error)> answer) = 0;

    static StoreService& Get();
    static void Install(StoreService* service);
};

}  // namespace engine
