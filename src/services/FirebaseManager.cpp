/*
 * Brings up the Firebase SDK and holds back analytics calls until it can take them. Awake settles
 * the user id and adds the helper components, Start begins the dependency check, and the answer is
 * moved to the main thread before it changes any state. Success opens the gate and drains the
 * queue a frame later; failure empties the queue and refuses further entries. The end of
 * initialisation is announced in both cases, while the ready notification follows success alone.
 */
#include "services/FirebaseManager.h"

#include <exception>

#include "core/MainThreadDispatcher.h"
#include "core/ManagerInstance.h"
#include "platform/engine/Format.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/storage/PreferenceStore.h"
#include "services/FirebaseAnalyticsManager.h"
#include "services/FirebaseMessagingManager.h"

using engine::AnalyticsService;

namespace {
// Changing this key would orphan the stored ids, and existing players would count as new ones.
constexpr const char* UserIdKey = "firebase_user_id";
}

void FirebaseManager::Awake() {
    if (!core::ClaimInstance(instance, this)) return;
    engine::PreferenceStore& store = engine::PreferenceStore::Get();
    // A missing id is what marks a first session. The new one is stored at once, so the next start
    // finds it and leaves isFirstSession alone.
    if (store.HasKey(UserIdKey)) {
        persistantUserId = store.GetString(UserIdKey);
    } else {
        isFirstSession = true;
        persistantUserId = engine::Format::NewGuid();
        store.SetString(UserIdKey, persistantUserId);
    }
    // The dispatcher has to exist before Start, because the SDK's answers go through
    // RunOnMainThread, which discards them without one.
    if (!MainThreadDispatcher::instance && !GetComponent<MainThreadDispatcher>())
        gameObject().AddComponent<MainThreadDispatcher>();
    if (!GetComponent<FirebaseAnalyticsManager>()) gameObject().AddComponent<FirebaseAnalyticsManager>();
    if (enableMessaging && !GetComponent<FirebaseMessagingManager>())
        gameObject().AddComponent<FirebaseMessagingManager>();
    readyListener_ = OnFirebaseInitialised.Add([this] {
        engine::Log::Debug(debugMode, "Firebase initialised, invoking queued functions..");
        OnFirebaseInitialised.Remove(readyListener_);
        readyListener_ = 0;
        StartSequence(RunQueuedFunctions());
    });
}

void FirebaseManager::OnDestroy() {
    // A duplicate that did not get the claim must not clear the instance that is in use.
    if (instance != this) return;
    if (readyListener_) OnFirebaseInitialised.Remove(readyListener_);
    core::ReleaseInstance(instance, this);
}

void FirebaseManager::Start() {
    if (instance != this) return;
    AnalyticsService& sdk = AnalyticsService::Get();
    sdk.SetVerboseLogging(debugMode);
    try {
        // The answer may come on another thread and after this object is gone, so the callback
        // carries just the status and looks the instance up on the main thread.
        sdk.CheckAndFixDependencies([](AnalyticsService::DependencyStatus status) {
            RunOnMainThread([status] {
                if (instance) instance->OnDependencyStatus(status);
            });
        });
    } catch (const std::exception& error) {
        engine::Log::Error("Failed to initialise firebase - {}", error.what());
        // An exception means no status will arrive, so this path ends initialisation itself and
        // listeners are not left waiting.
        RaiseInitialisationDone();
        DropQueue("it could not start");
    }
}

void FirebaseManager::OnDependencyStatus(AnalyticsService::DependencyStatus status) {
    if (status != AnalyticsService::DependencyStatus::Available) {
        engine::Log::Error("{}", DependencyErrorLine(status));
        RaiseInitialisationDone();
        DropQueue("it is unavailable");
        return;
    }
    RaiseInitialisationDone();
    // Set before the ready notification is queued, so that calls made by its listeners pass the
    // gate instead of joining the queue.
    isInitialised = true;
    RunOnMainThread([] { OnFirebaseInitialised.Invoke(); });
    AnalyticsService::Get().GetInstallationId([](AnalyticsService::InstallationId answer) {
        RunOnMainThread([answer = std::move(answer)] {
            if (instance) instance->OnInstallationId(answer);
        });
    });
}

// The outcome affects only instanceId and the log. Analytics is already open by now, and a missing
// id does not close it again.
void FirebaseManager::OnInstallationId(const AnalyticsService::InstallationId& answer) {
    if (answer.serviceMissing) {
        engine::Log::Error("Firebase installations instance was null! Failed to get instance id");
    } else if (answer.id.empty()) {
        engine::Log::Error("Failed to get instance id, your device may not support firebase - {}",
                           answer.error);
    } else {
        instanceId = answer.id;
        engine::Log::Info("Firebase initialised successfully! Instance id: {}", instanceId);
    }
}

const char* FirebaseManager::DependencyErrorLine(AnalyticsService::DependencyStatus status) {
    using Status = AnalyticsService::DependencyStatus;
    switch (status) {
        case Status::UnavailableDisabled:
            return "Google Play Services is disabled! Unable to initialise Firebase.";
        case Status::UnavailableInvalid:
            return "Invalid Google Play Services setup! Unable to initialise Firebase.";
        case Status::UnavailableMissing:
            return "Google Play Services not installed! Unable to initialise Firebase.";
        case Status::UnavailablePermission:
            return "Google Play Services permission error! Unable to initialise Firebase.";
        case Status::UnavailableUpdateRequired:
            return "Google Play Services update required! Unable to initialise Firebase.";
        case Status::UnavailableUpdating:
            return "Google Play Services is currently updating! Unable to initialise Firebase.";
        // Also takes status values without a case of their own, so the caller gets a printable
        // line for each input.
        default:
            return "Unknown Google Play Services error! Unable to initialise Firebase.";
    }
}

void FirebaseManager::RaiseInitialisationDone() {
    // The flag is set when the notification is queued, not when it runs, so a second call in
    // between cannot raise it twice.
    if (hasInitCallbackBeenRan) return;
    hasInitCallbackBeenRan = true;
    RunOnMainThread([] { OnFirebaseInitialisationDone.Invoke(); });
}

void FirebaseManager::DropQueue(const char* reason) {
    // From here on AddToInitialiseQueue turns calls away, so the queue cannot fill up with calls
    // that would not be sent.
    hasInitFailed_ = true;
    if (!functionQueue.empty())
        engine::Log::Warning("Analytics will not become ready ({}): {} queued calls dropped.", reason,
                             functionQueue.size());
    functionQueue.clear();
}

engine::Sequence FirebaseManager::RunQueuedFunctions() {
    // The frame's wait lets the other ready listeners finish before the queued calls run.
    co_await engine::NextFrame();
    // Actions queued while draining run in the same pass.
    while (!functionQueue.empty()) {
        // Taken out and removed before it runs, because the action may itself add to the queue.
        std::function<void()> action = std::move(functionQueue.front());
        functionQueue.pop_front();
        action();
    }
}

bool FirebaseManager::IsInitialised() {
    return instance && instance->isInitialised;
}

void FirebaseManager::AddToInitialiseQueue(std::function<void()> action) {
    if (hasInitFailed_) return;
    if (functionQueue.size() >= MaxQueuedActions) {
        // The warning appears once, at the first dropped call. The calls already waiting are kept
        // and the newer ones are lost.
        if (!queueOverflowLogged_)
            engine::Log::Warning("Analytics is not ready yet and {} calls wait; further calls are dropped.",
                                 MaxQueuedActions);
        queueOverflowLogged_ = true;
        return;
    }
    functionQueue.push_back(std::move(action));
}

// True means the caller must send now and the action is discarded unused. False means the caller
// must return, as the action has been queued or dropped.
bool FirebaseManager::IsFirebaseInitialised(std::function<void()> action) {
    if (IsInitialised()) return true;
    AddToInitialiseQueue(std::move(action));
    return false;
}

void FirebaseManager::RunOnMainThread(std::function<void()> action) {
    // With no dispatcher the action is discarded, not run on the calling thread.
    if (MainThreadDispatcher::instance) MainThreadDispatcher::instance->Enqueue(std::move(action));
}

std::string FirebaseManager::GetPathFriendlyIdentifier() const {
    // "com.example.game" becomes "com_example_game".
    return engine::Format::ReplaceAll(uniqueGameIdentifier, ".", "_");
}

int64_t FirebaseManager::GetTimestamp() const {
    // Counts whole seconds from epochStart rather than from 1970, so the result is negative for a
    // clock set before that moment.
    return engine::Clock::Get().UnixSeconds() - static_cast<int64_t>(epochStart.ToUnixSeconds());
}

// The queue and its two flags are static and outlive a manager, so they would carry over from one
// test to the next. The instance pointer and isInitialised are left as they are.
void FirebaseManager::ResetForTests() {
    OnFirebaseInitialised.Clear();
    OnFirebaseInitialisationDone.Clear();
    functionQueue.clear();
    hasInitFailed_ = false;
    queueOverflowLogged_ = false;
}
