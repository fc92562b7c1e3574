// The push-messaging SDK: a registration token, messages (from a sender, maybe opened from the system
// tray, with a data dictionary) and topic subscriptions whose outcome is completed, faulted or
// cancelled. Answers come through callbacks on whatever thread the SDK likes.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace engine {

struct PushMessage {
    std::string from;
    bool notificationOpened = false;
    std::map<std::string, std::string> data;
};

class MessagingService {
public:
    enum class Outcome { Completed, Faulted, Cancelled };
    struct TaskResult {
        Outcome outcome = Outcome::Completed;
        std::string error;  // the fault's text
    };

    virtual ~MessagingService() = default;

    virtual void SetHandlers(std::function<void(const std::string& token)> onToken,
                             std::function<void(const PushMessage&)> onMessage) = 0;
    virtual void Subscribe(const std::string& topic, std::function<void(TaskResult)> done) = 0;
    virtual void Unsubscribe(const std::string& topic, std::function<void(TaskResult)> done) = 0;

    static MessagingService& Get();
    static void Install(MessagingService* service);
};

}  // namespace engine
