// The desktop's push-messaging SDK. Topic requests answer at once with the outcome the setting
// "sdk.messaging.topic_outcome" names (ok, faulted, cancelled); a token is made when the handlers are
// registered; messages are injected with Deliver, and "sdk.messaging.launch_message" (a JSON object
// {"from": ..., "opened": true, "data": {...}}) is delivered on registration, as a message that
// started the app from the tray would be.
#pragma once

#include <mutex>

#include "platform/sdk/MessagingService.h"

namespace engine {

class LocalMessagingService : public MessagingService {
public:
    static constexpr std::string_view TopicOutcomeName = "sdk.messaging.topic_outcome";
    static constexpr std::string_view LaunchMessageName = "sdk.messaging.launch_message";

    void SetHandlers(std::function<void(const std::string& token)> onToken,
                     std::function<void(const PushMessage&)> onMessage) override;
    void Subscribe(const std::string& topic, std::function<void(TaskResult)> done) override;
    void Unsubscribe(const std::string& topic, std::function<void(TaskResult)> done) override;

    // Hands a message to the registered handler (none registered: dropped). False when dropped.
    bool Deliver(const PushMessage& message);

private:
    void Answer(const std::string& topic, const std::function<void(TaskResult)>& done);

    std::mutex lock_;
    std::function<void(const PushMessage&)> onMessage_;
};

}  // namespace engine
