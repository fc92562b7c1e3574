// Starts the analytics, crash-reporting and push-messaging SDKs, keeps the player's persistent id and
// holds back analytics work until the SDKs are ready (the readiness gate). Every SDK answer is handed
// to the main thread before it touches anything.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"
#include "platform/engine/Notification.h"
#include "platform/engine/Sequence.h"
#include "platform/sdk/AnalyticsService.h"

class FirebaseManager : public engine::Component {
public:
    static inline FirebaseManager* instance = nullptr;

    // ---- scene data
    bool debugMode = false;  // verbose SDK logging; enables the reserved-name check
    std::string androidPackageName, iosPackageName, iosAppStoreId;
    std::string uniqueGameIdentifier = "unique_game_id";
    bool enableMessaging = true;
    bool enableDatabase = true, enableDynamicLinks = true, enableRemoteConfig = true;

    // ---- state
    std::string persistantUserId;  // a GUID made once per installation ("firebase_user_id")
    std::string instanceId;        // the SDK's installation id once known
    bool isFirstSession = false;
    bool isInitialised = false;
    bool hasInitCallbackBeenRan = false;
    engine::DateTime epochStart{1970, 1, 1};

    // Raised on the main thread when the SDKs are ready, and once when initialisation ended either way.
    static inline engine::Notification<> OnFirebaseInitialised;
    static inline engine::Notification<> OnFirebaseInitialisationDone;
    // Calls waiting for readiness, in the order they were made.
    static inline std::deque<std::function<void()>> functionQueue;
    // Calls beyond this many while the SDKs are not ready are dropped (with one log line).
    static constexpr size_t MaxQueuedActions = 512;

    static bool IsInitialised();
    static void AddToInitialiseQueue(std::function<void()> action);
    // The readiness gate: true when the SDKs are ready; otherwise the action (a repeat of the caller's
    // own call) waits in the queue, or is dropped once initialisation has failed.
    static bool IsFirebaseInitialised(std::function<void()> action);
    // Runs the action on the main thread in the next dispatcher drain (where SDK answers go).
    static void RunOnMainThread(std::function<void()> action);

    std::string GetPathFriendlyIdentifier() const;
    int64_t GetTimestamp() const;

    // The error line of a readiness answer other than "available".
    static const char* DependencyErrorLine(engine::AnalyticsService::DependencyStatus status);

    static void ResetForTests();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnDependencyStatus(engine::AnalyticsService::DependencyStatus status);
    void OnInstallationId(const engine::AnalyticsService::InstallationId& answer);
    void RaiseInitialisationDone();
    // Readiness failed for good: nothing queued will ever be sent.
    void DropQueue(const char* reason);
    engine::Sequence RunQueuedFunctions();

    static inline bool hasInitFailed_ = false;
    static inline bool queueOverflowLogged_ = false;
    engine::Notification<>::ListenerId readyListener_ = 0;
};
