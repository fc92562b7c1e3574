/*
 * Keeps push-topic subscriptions and turns a push message the player opened into a link that opens
 * while the app quits. Once the SDKs are ready, OnFirebaseReady installs the SDK handlers and
 * subscribes to one topic. SDK answers hop through FirebaseManager::RunOnMainThread before they
 * touch the component. Topic answers come back as static notifications, and the listeners added in
 * Awake store the result under a key per topic. An opened message passes the sender, store and
 * link checks in turn, is parked in pendingURL, and OnApplicationQuit opens it.
 */
#include "services/FirebaseMessagingManager.h"

#include "core/ManagerInstance.h"
#include "platform/engine/Application.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/storage/PreferenceStore.h"
#include "services/CrossPlatformManager.h"
#include "services/FirebaseAnalyticsManager.h"
#include "services/FirebaseManager.h"
#include "ui/ClickLockManager.h"

using engine::MessagingService;
using engine::PushMessage;

namespace {

// Has the same form as the keys StateKey builds, so IsSubscribed("main") reads this very entry.
constexpr const char* MainStateKey = "firebase_messaging_state_main";
constexpr std::string_view TopicPrefix = "/topics/";

// Hands a topic answer to the main thread as the right notification.
std::function<void(MessagingService::TaskResult)> TopicAnswer(std::string topic, bool subscribing) {
    // The SDK answers later, so the callback owns its copy of the topic instead of referring to
    // the caller's string.
    return [topic = std::move(topic), subscribing](MessagingService::TaskResult result) {
        FirebaseManager::RunOnMainThread([topic, subscribing, result] {
            // The listeners read the topic from these fields, not from an argument. If A and then
            // B are subscribed before either answer arrives, the field holds B; putting A back
            // here makes A's answer write A's key.
            if (FirebaseMessagingManager::instance) {
                (subscribing ? FirebaseMessagingManager::instance->activeSubscribeTopic
                             : FirebaseMessagingManager::instance->activeUnsubscribeTopic) = topic;
            }
            // An empty string stands for success below. The fixed prefix keeps a fault non-empty
            // even when the SDK gives no error text.
            std::string failure;
            if (result.outcome == MessagingService::Outcome::Faulted)
                failure = "Failed with error: " + result.error;
            if (result.outcome == MessagingService::Outcome::Cancelled) failure = "Cancelled";
            if (failure.empty()) {
                (subscribing ? FirebaseMessagingManager::OnSubscribeActionComplete
                             : FirebaseMessagingManager::OnUnsubscribeActionComplete)
                    .Invoke();
            } else {
                (subscribing ? FirebaseMessagingManager::OnSubscribeActionFailed
                             : FirebaseMessagingManager::OnUnsubscribeActionFailed)
                    .Invoke(failure);
            }
        });
    };
}

}  // namespace

// Writers and readers both build their key here, so "REMOTE_CONFIG" is stored as
// "firebase_messaging_state_REMOTE_CONFIG". Changing the prefix would orphan the states already
// stored on installs.
std::string FirebaseMessagingManager::StateKey(const std::string& topic) {
    return "firebase_messaging_state_" + topic;
}

void FirebaseMessagingManager::Awake() {
    // A component that fails to claim the instance adds no listeners, so one topic answer is not
    // handled twice.
    if (!core::ClaimInstance(instance, this)) return;
    readyListener_ = FirebaseManager::OnFirebaseInitialised.Add([this] { OnFirebaseReady(); });
    engine::PreferenceStore& store = engine::PreferenceStore::Get();
    // Written only when absent, so a value stored in an earlier run survives.
    if (!store.HasKey(MainStateKey)) store.SetInt(MainStateKey, 1);
    // The state is stored on the SDK's answer and not when the call is made, so a request that
    // never completes leaves the old state in place.
    subscribeDone_ = OnSubscribeActionComplete.Add([this] {
        engine::PreferenceStore::Get().SetInt(StateKey(activeSubscribeTopic), 1);
        engine::Log::Info("Subscribed to topic: {}", activeSubscribeTopic);
    });
    unsubscribeDone_ = OnUnsubscribeActionComplete.Add([this] {
        engine::PreferenceStore::Get().SetInt(StateKey(activeUnsubscribeTopic), 0);
        engine::Log::Info("Unsubscribed from topic: {}", activeUnsubscribeTopic);
    });
    // A failure is logged and reported but does not touch the stored state.
    subscribeFailed_ = OnSubscribeActionFailed.Add([this](const std::string& error) {
        engine::Log::Error("Failed to subscribe to topic: {} - Error: {}", activeSubscribeTopic, error);
        FirebaseAnalyticsManager::LogError("Subscribe - " + error);
    });
    unsubscribeFailed_ = OnUnsubscribeActionFailed.Add([this](const std::string& error) {
        engine::Log::Error("Failed to unsubscribe from topic: {} - Error: {}", activeUnsubscribeTopic, error);
        FirebaseAnalyticsManager::LogError("Unsubscribe - " + error);
    });
}

void FirebaseMessagingManager::OnDestroy() {
    // A component that isn't the instance added no listeners in Awake and has none to remove.
    if (instance != this) return;
    if (readyListener_) FirebaseManager::OnFirebaseInitialised.Remove(readyListener_);
    OnSubscribeActionComplete.Remove(subscribeDone_);
    OnUnsubscribeActionComplete.Remove(unsubscribeDone_);
    OnSubscribeActionFailed.Remove(subscribeFailed_);
    OnUnsubscribeActionFailed.Remove(unsubscribeFailed_);
    core::ReleaseInstance(instance, this);
}

void FirebaseMessagingManager::OnFirebaseReady() {
    // The handlers can outlive this component, so they look up the instance when the main thread
    // runs them instead of capturing this.
    MessagingService::Get().SetHandlers(
        [](const std::string& token) {
            FirebaseManager::RunOnMainThread([token] {
                if (instance) instance->OnTokenReceived(token);
            });
        },
        [](const PushMessage& message) {
            FirebaseManager::RunOnMainThread([message] {
                if (instance) instance->OnMessageReceived(message);
            });
        });
    // The listener is needed once. The zero id tells OnDestroy that it is already gone.
    FirebaseManager::OnFirebaseInitialised.Remove(readyListener_);
    readyListener_ = 0;
    Subscribe("REMOTE_CONFIG");
}

void FirebaseMessagingManager::OnTokenReceived(const std::string& token) {
    // The token addresses this install: it stays out of the log.
    engine::Log::Info("Received a push messaging registration token.");
    registrationToken = token;
}

void FirebaseMessagingManager::Subscribe(const std::string& topic) {
    // When the SDKs aren't ready, the gate keeps a repeat of this whole call, with its own copy of
    // the topic. Returning here leaves the active topic unchanged until that repeat runs.
    if (!FirebaseManager::IsFirebaseInitialised([topic] { Subscribe(topic); })) return;
    if (instance) instance->activeSubscribeTopic = topic;
    MessagingService::Get().Subscribe(topic, TopicAnswer(topic, true));
}

void FirebaseMessagingManager::Unsubscribe(const std::string& topic) {
    if (!FirebaseManager::IsFirebaseInitialised([topic] { Unsubscribe(topic); })) return;
    if (instance) instance->activeUnsubscribeTopic = topic;
    MessagingService::Get().Unsubscribe(topic, TopicAnswer(topic, false));
}

bool FirebaseMessagingManager::IsSubscribed(const std::string& topic) {
    return engine::PreferenceStore::Get().GetInt(StateKey(topic), 1) == 1;
}

bool FirebaseMessagingManager::IsTrustedSender(const std::string& from) {
    if (engine::Format::StartsWith(from, TopicPrefix)) {
        // A topic counts only once this install has really subscribed to it.
        const std::string topic = from.substr(TopicPrefix.size());
        // Stricter than IsSubscribed, which takes an absent key as subscribed. For "/topics/news"
        // with nothing stored, IsSubscribed("news") is true, but the sender is refused here.
        const engine::PreferenceStore& store = engine::PreferenceStore::Get();
        return !topic.empty() && store.HasKey(StateKey(topic)) && store.GetInt(StateKey(topic)) == 1;
    }
    const std::string sender = engine::Settings::GetString(SenderIdName);
    // Without the empty check, an unset sender id would match a message whose sender is empty.
    return !sender.empty() && from == sender;
}

bool FirebaseMessagingManager::IsAllowedMessageUrl(const std::string& url) {
    for (std::string_view scheme : {"https://", "market://", "amzn://", "samsungapps://"}) {
        if (url.size() > scheme.size() && engine::Format::StartsWith(url, scheme)) return true;
    }
    return false;
}

bool FirebaseMessagingManager::TargetsThisStore(const PushMessage& message) const {
    using StoreKind = CrossPlatformManager::StoreKind;
    // A message without a "store" entry is meant for Google Play, so on Amazon it is ignored.
    StoreKind target = StoreKind::GooglePlay;
    auto udpTarget = CrossPlatformManager::UDPStore::UNKNOWN;
    bool everyStore = false;
    if (const auto store = message.data.find("store"); store != message.data.end()) {
        everyStore = engine::Format::IEquals(store->second, "all");
        if (!everyStore) {
            const auto kind = CrossPlatformManager::StoreKindFromName(store->second);
            if (!kind) {
                engine::Log::Info("Message not targetting this store, ignoring..");
                return false;
            }
            target = *kind;
            if (target == StoreKind::UDP) {
                // A missing or unrecognised "udp_store" leaves UNKNOWN, which matches only if the
                // active UDP store is UNKNOWN too.
                if (const auto udp = message.data.find("udp_store"); udp != message.data.end())
                    udpTarget = CrossPlatformManager::UDPStoreFromName(udp->second)
                                    .value_or(CrossPlatformManager::UDPStore::UNKNOWN);
            }
        }
    }
    if (everyStore) return true;
    const StoreKind active = CrossPlatformManager::GetActiveStore();
    if (active != target) {
        engine::Log::Info("Message not targetting this store, ignoring..");
        return false;
    }
    if (active == StoreKind::UDP && CrossPlatformManager::GetActiveUDPStore() != udpTarget) {
        engine::Log::Info("Message not targetting this udp store, ignoring..");
        return false;
    }
    return true;
}

void FirebaseMessagingManager::OnMessageReceived(const PushMessage& message) {
    engine::Log::Info("Received message from {}", message.from);
    // Messages that arrive without being opened from the tray stop here, so they can't make the
    // game quit.
    if (!message.notificationOpened) {
        engine::Log::Info("Message wasn't opened via system tray.. ignoring");
        return;
    }
    engine::Log::Info("Message was opened via system tray!");
    if (!IsTrustedSender(message.from)) {
        engine::Log::Warning("Message is not from this game's sender or topics, ignoring..");
        return;
    }
    if (!TargetsThisStore(message)) return;
    engine::Log::Info("Message was targetting this app store!");
    const auto url = message.data.find("url");
    if (url == message.data.end()) {
        engine::Log::Info("Message didn't have url data set!");
        engine::Log::Info("Dumping the data dictionary:");
        for (const auto& [key, value] : message.data)
            engine::Log::Info("Data dump: KEY[{}] VALUE[{}]", key, value);
        return;
    }
    if (!IsAllowedMessageUrl(url->second)) {
        engine::Log::Warning("Message url is not https or a store link, ignoring..");
        return;
    }
    if (ClickLockManager::Instance)
        ClickLockManager::Instance->ShowClickLock("Launching App Store", true, true, false, false, true);
    // Must be set before Quit, because OnApplicationQuit opens only what it finds here.
    pendingURL = url->second;
    engine::Log::Info("Message opening url: {}", pendingURL);
    engine::Application::Quit();
}

void FirebaseMessagingManager::OnApplicationQuit() {
    if (!pendingURL.empty()) OpenPendingURL();
}

void FirebaseMessagingManager::OpenPendingURL() {
    if (pendingURL.empty()) return;
    engine::Application::OpenURL(pendingURL);
    // Cleared after opening, so a second call does not open the link again.
    pendingURL.clear();
}
