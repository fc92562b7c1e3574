// Push-topic subscriptions (stored per topic) and push messages the player opened from the system
// tray. A message acts only when it comes from the configured sender or from a topic this install
// subscribed to, when it targets this store, and its link opens only over https or a store scheme.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Notification.h"
#include "platform/sdk/MessagingService.h"

class FirebaseMessagingManager : public engine::Component {
public:
    // The sender id messages must come from (besides the subscribed topics).
    static constexpr std::string_view SenderIdName = "messaging.sender_id";

    std::string registrationToken;
    std::string activeSubscribeTopic, activeUnsubscribeTopic;
    std::string pendingURL;

    static inline engine::Notification<> OnSubscribeActionComplete;
    static inline engine::Notification<const std::string&> OnSubscribeActionFailed;
    static inline engine::Notification<> OnUnsubscribeActionComplete;
    static inline engine::Notification<const std::string&> OnUnsubscribeActionFailed;

    static void Subscribe(const std::string& topic);
    static void Unsubscribe(const std::string& topic);
    // The stored state (absent counts as subscribed).
    static bool IsSubscribed(const std::string& topic);
    // Opens the link a message asked for (run while the app quits).
    void OpenPendingURL();

    // Handles one message as it would arrive from the SDK (on the main thread).
    void OnMessageReceived(const engine::PushMessage& message);
    static bool IsTrustedSender(const std::string& from);
    static bool IsAllowedMessageUrl(const std::string& url);

    static inline FirebaseMessagingManager* instance = nullptr;

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    void OnFirebaseReady();
    void OnTokenReceived(const std::string& token);
    bool TargetsThisStore(const engine::PushMessage& message) const;
    static std::string StateKey(const std::string& topic);

    engine::Notification<>::ListenerId readyListener_ = 0;
    engine::Notification<>::ListenerId subscribeDone_ = 0, unsubscribeDone_ = 0;
    engine::Notification<const std::string&>::ListenerId subscribeFailed_ = 0, unsubscribeFailed_ = 0;
};
