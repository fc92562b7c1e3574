// The device and store services in a small world: a runtime, a fresh data directory and preference
// store, the dispatcher, the save data, the popup and click lock, and an analytics SDK that records
// what reaches it. Frames are stepped with a chosen time step.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/MainThreadDispatcher.h"
#include "core/SaveDataManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Settings.h"
#include "platform/sdk/AnalyticsService.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/widgets/Label.h"
#include "scene/SceneContent.h"
#include "services/FirebaseManager.h"
#include "services/VanticCore.h"
#include "support/LogCapture.h"
#include "ui/ClickLockManager.h"
#include "ui/MessagePopupManager.h"

namespace services_test {

// What the analytics SDK was asked to do, one line per call ("event name label=value", ...).
class RecordingAnalytics : public engine::AnalyticsService {
public:
    DependencyStatus status = DependencyStatus::Available;
    bool answers = true;  // false: the answer is kept in `pendingAnswer` for the test to give
    // Takes precedence over the two answer modes: the check throws before any answer is given or
    // kept.
    bool throws = false;
    // Filled only while `answers` is false. The test calls it when the answer should arrive, which
    // lets it look at the state before and after.
    std::function<void(DependencyStatus)> pendingAnswer;
    InstallationId installation{false, "install-1", {}};
    // One list for all kinds of call, each with its own prefix, so tests can also compare their
    // order.
    std::vector<std::string> calls;

    void SetVerboseLogging(bool) override {}
    // With `answers` true the callback runs inside this call, so the caller gets its result before
    // the function returns.
    void CheckAndFixDependencies(std::function<void(DependencyStatus)> answer) override {
        if (throws) throw std::runtime_error("no services");
        if (answers)
            answer(status);
        else
            pendingAnswer = std::move(answer);
    }
    void GetInstallationId(std::function<void(InstallationId)> answer) override { answer(installation); }
    void LogEvent(const std::string& name,
                  const std::vector<engine::AnalyticsParameter>& parameters) override {
        // Flattens the event into one line: an event app_store with the parameter name set to
        // huawei becomes "event app_store name=huawei".
        std::string line = "event " + name;
        for (const auto& p : parameters) {
            line += " " + p.name + "=";
            // Text values are added as they are and numbers through std::to_string, so a
            // floating-point value would show six decimals.
            std::visit(
                [&](const auto& v) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                        line += v;
                    else
                        line += std::to_string(v);
                },
                p.value);
        }
        calls.push_back(line);
    }
    void SetUserProperty(const std::string& n, const std::string& v) override {
        calls.push_back("property " + n + "=" + v);
    }
    void SetUserId(const std::string& id) override { calls.push_back("user " + id); }
    void SetAnalyticsCollectionEnabled(bool) override {}
    void CrashLog(const std::string& m) override { calls.push_back("crash " + m); }
    void CrashRecordException(const std::string& m) override { calls.push_back("exception " + m); }
    // Custom keys, the crash user id and the collection switches are dropped, so they never show
    // up in `calls`.
    void CrashSetCustomKey(const std::string&, const std::string&) override {}
    void CrashSetUserId(const std::string&) override {}
    void SetCrashCollectionEnabled(bool) override {}

    // The events only.
    std::vector<std::string> Events() const {
        std::vector<std::string> events;
        // The prefix "event " is six characters long and is cut off, so callers compare with
        // "app_store name=huawei".
        for (const auto& call : calls)
            if (call.starts_with("event ")) events.push_back(call.substr(6));
        return events;
    }
};

// Gives each test its own directory, stores and runtime, and takes them down again. StartCore and
// StartFirebase are separate steps, so a test chooses which managers exist and can add them again
// after replacing the runtime.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        // The process id keeps test programs running side by side apart, and the counter keeps the
        // tests within one program apart.
        dir_ = std::filesystem::temp_directory_path() /
               ("drivora-services-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        // A directory left by an earlier process with the same id would bring old preferences into
        // this test.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // The resets come before the identity, data path and opener are set, as they would
        // otherwise undo them.
        engine::Application::ResetForTests();
        engine::Settings::ResetForTests();
        engine::Screen::ResetForTests();
        SceneContent::ApplyApplicationIdentity(DRIVORA_CONTENT_DIR);  // as the game does at start
        engine::Application::SetPersistentDataPath(dir_.string());
        // Links are recorded instead of opening a browser; returning true reports success.
        engine::Application::SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        // The database lies inside the test's directory, so that has to exist by now.
        engine::PreferenceStore::Install(engine::PreferenceStore::Open((dir_ / "prefs.sqlite").string()));
        engine::AnalyticsService::Install(&analytics);
        VanticCore::ResetForTests();
        FirebaseManager::ResetForTests();
        // Created last, so that components find the data path, preferences and analytics already
        // installed.
        runtime_ = std::make_unique<engine::Runtime>();
    }

    void TearDown() override {
        // Components go while the services they may still use are installed; the services follow.
        runtime_.reset();
        engine::AnalyticsService::Install(nullptr);
        engine::PreferenceStore::Install(nullptr);
        VanticCore::ResetForTests();
        FirebaseManager::ResetForTests();
        engine::Application::ResetForTests();
        engine::Settings::ResetForTests();
        // Removed only after the preference store, whose database file is in there, has been
        // uninstalled.
        std::filesystem::remove_all(dir_);
    }

    // The game's shared managers on one object (the analytics manager's own object comes separately).
    void StartCore() {
        // Needs a live runtime. The batch covers the whole function, so the encryption key and the
        // popup's parts are assigned before it ends. Calling it again for a new runtime points
        // `save`, `clickLock` and `popup` at the new components.
        engine::Runtime::AwakeBatch batch;
        engine::GameObject* core = engine::GameObject::Create("core");
        core->AddComponent<MainThreadDispatcher>();
        save = core->AddComponent<SaveDataManager>();
        save->EncryptionKey = "Kq7#mZ2!pX9&vR";
        clickLock = core->AddComponent<ClickLockManager>();
        popup = core->AddComponent<MessagePopupManager>();
        popup->Container = engine::GameObject::Create("popup");
        // Hidden from the start, so the popup is not showing before a message asks for it.
        popup->Container->SetActive(false);
        // The list holds the addresses of the popup's own label pointers, so each turn creates a
        // label below the container and stores it in the popup.
        for (auto* label :
             {&popup->TitleLabel, &popup->BodyLabel, &popup->YesLabel, &popup->NoLabel, &popup->OkLabel})
            *label = engine::GameObject::Create("label", &popup->Container->transform())
                         ->AddComponent<engine::Label>();
        popup->YesContainer = engine::GameObject::Create("yes", &popup->Container->transform());
        popup->NoContainer = engine::GameObject::Create("no", &popup->Container->transform());
        popup->OkContainer = engine::GameObject::Create("ok", &popup->Container->transform());
    }

    FirebaseManager* StartFirebase(bool debugMode = false) {
        // The debug flag is set while the batch is still open, before it can end and let the
        // component go on without it.
        engine::Runtime::AwakeBatch batch;
        firebase = engine::GameObject::Create("firebase")->AddComponent<FirebaseManager>();
        firebase->debugMode = debugMode;
        return firebase;
    }

    // A `dt` of 0 runs frames without letting time pass, for work spread over several frames that
    // should not move the clock.
    void Frames(int count, float dt = 0.02f) {
        for (int i = 0; i < count; ++i) runtime_->Frame(dt);
    }

    std::string PopupTitle() const {
        return popup->IsOpen() ? std::string(popup->TitleLabel->text()) : "<none>";
    }
    std::string PopupBody() const { return std::string(popup->BodyLabel->text()); }

    std::filesystem::path dir_;
    std::unique_ptr<engine::Runtime> runtime_;
    // Installed by address in SetUp, so it has to stay alive until TearDown has uninstalled it.
    RecordingAnalytics analytics;
    LogCapture log;
    std::vector<std::string> opened;
    // This pointer and the three after it refer to components in the current runtime. They are
    // null until the matching start function runs, and stale once the runtime is replaced, until
    // it runs again.
    SaveDataManager* save = nullptr;
    ClickLockManager* clickLock = nullptr;
    MessagePopupManager* popup = nullptr;
    FirebaseManager* firebase = nullptr;
};

}  // namespace services_test
