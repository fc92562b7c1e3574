// The desktop's portal store service: "sdk.store.init" ok (default), failed (with the text of
// "sdk.store.init_error") or never, answered at once on the calling thread.
#pragma once

#include "platform/sdk/StoreService.h"

namespace engine {

class LocalStoreService : public StoreService {
public:
    static constexpr std::string_view InitName = "sdk.store.init";
    static constexpr std::string_view InitErrorName = "sdk.store.init_error";

    void Initialize(std::function<void(bool succeeded, const std::string& error)> answer) override;
};

}  // namespace engine
