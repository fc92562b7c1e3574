/*
 * Stands in for a push service by making up a token, answering topic requests from a setting and
 * passing injected messages to one stored handler. Registration comes first, since Deliver drops
 * messages until a handler is set. The callbacks run on the calling thread, outside lock_, which
 * guards only onMessage_.
 */
#include "platform/sdk/LocalMessagingService.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/sdk/ServiceSlot.h"

namespace engine {

namespace {

std::optional<PushMessage> LaunchMessage() {
    const std::string text = Settings::GetString(LocalMessagingService::LaunchMessageName);
    if (text.empty()) return std::nullopt;
    // With exceptions turned off, malformed text gives a discarded value, which the is_object
    // check below rejects along with arrays and plain values.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) {
        Log::Warning("The launch push message setting is not a JSON object; it is ignored.");
        return std::nullopt;
    }
    PushMessage message;
    message.from = json.value("from", "");
    // Defaults to true, unlike the struct's own false, because a launch message stands for a
    // tapped notification.
    message.notificationOpened = json.value("opened", true);
    if (const auto data = json.find("data"); data != json.end() && data->is_object()) {
        // Values that are not strings are kept as their JSON text: 5 becomes "5" and true becomes
        // "true".
        for (const auto& [key, value] : data->items())
            message.data[key] = value.is_string() ? value.get<std::string>() : value.dump();
    }
    return message;
}

}  // namespace

void LocalMessagingService::SetHandlers(std::function<void(const std::string& token)> onToken,
                                        std::function<void(const PushMessage&)> onMessage) {
    {
        // The handler is stored before the launch message is delivered, or Deliver would drop it.
        // The lock ends with this block because Deliver takes the same non-recursive mutex.
        std::lock_guard guard(lock_);
        onMessage_ = std::move(onMessage);
    }
    if (onToken) onToken(Format::ReplaceAll(Format::NewGuid(), "-", ""));
    if (const auto message = LaunchMessage()) Deliver(*message);
}

void LocalMessagingService::Subscribe(const std::string& topic, std::function<void(TaskResult)> done) {
    Answer(topic, done);
}

void LocalMessagingService::Unsubscribe(const std::string& topic, std::function<void(TaskResult)> done) {
    Answer(topic, done);
}

// The topic appears only in the fault text; no subscription is kept. Unrecognised outcomes count
// as completed.
void LocalMessagingService::Answer(const std::string& topic, const std::function<void(TaskResult)>& done) {
    if (!done) return;
    const std::string outcome = Settings::GetString(TopicOutcomeName, "ok");
    if (outcome == "faulted") return done({Outcome::Faulted, "topic \"" + topic + "\" is not reachable"});
    if (outcome == "cancelled") return done({Outcome::Cancelled, {}});
    done({Outcome::Completed, {}});
}

bool LocalMessagingService::Deliver(const PushMessage& message) {
    std::function<void(const PushMessage&)> handler;
    {
        std::lock_guard guard(lock_);
        // Calling a copy after unlocking lets the handler call SetHandlers or Deliver without a
        // deadlock.
        handler = onMessage_;
    }
    if (!handler) return false;
    handler(message);
    return true;
}

using MessagingSlot = ServiceSlot<MessagingService, LocalMessagingService>;

MessagingService& MessagingService::Get() {
    return MessagingSlot::Get();
}

void MessagingService::Install(MessagingService* service) {
    MessagingSlot::Install(service);
}

}  // namespace engine
