/*
 * Answers store initialisation from settings, inside the call itself, and supplies the
 * process-wide store service through its slot.
 */
#include "platform/sdk/LocalStoreService.h"

#include "platform/engine/Settings.h"
#include "platform/sdk/ServiceSlot.h"

namespace engine {

void LocalStoreService::Initialize(std::function<void(bool succeeded, const std::string& error)> answer) {
    const std::string mode = Settings::GetString(InitName, "ok");
    // The callback is dropped without being run, so a caller that waits for it gets no answer.
    // Unrecognised modes count as success.
    if (mode == "never") return;
    if (mode == "failed")
        return answer(false, Settings::GetString(InitErrorName, "the store service is not available"));
    answer(true, {});
}

using StoreSlot = ServiceSlot<StoreService, LocalStoreService>;

StoreService& StoreService::Get() {
    return StoreSlot::Get();
}

void StoreService::Install(StoreService* service) {
    StoreSlot::Install(service);
}

}  // namespace engine
