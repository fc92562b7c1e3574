// A headless run of the main scene, built exactly as the game builds it: its own data directory and
// preference store, a scripted input device, frames stepped with chosen time steps, and the ways a
// player acts on it (tapping a button where it is drawn, pressing a key).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Time.h"
#include "platform/engine/WorkDelivery.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInputSource.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/widgets/Overlay.h"
#include "platform/widgets/Widget.h"
#include "platform/widgets/WidgetEvents.h"
#include "platform/widgets/WidgetRoot.h"
#include "scene/MainScene.h"
#include "ui/ScreenData.h"
#include "ui/ScreenManager.h"

namespace testing_support {

class MainSceneFixture : public ::testing::Test {
protected:
    static constexpr float FrameTime = 1.0f / 60.0f;
    // The fixtures' save-data key (14 characters below code 256), as a configuration would give it.
    static constexpr const char* EncryptionKey = "Kq7#mZ2!pX9&vR";
    // Every run is one that replays, as a seeded scripted run is: the same draws of chance and worker
    // answers (the road navigation mesh) taken in fixed frames, however loaded the machine is.
    static constexpr uint64_t Seed = 1;
    static constexpr int WorkDeliveryFrames = 3;

    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps two checkouts' suites running at once out of each other's way.
        dataDirectory_ =
            std::filesystem::path(::testing::TempDir()) / "drivora-scene" /
            (std::string(test->test_suite_name()) + "." + test->name() + "." + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDirectory_);
        std::filesystem::create_directories(dataDirectory_);

        engine::Random::InitState(Seed);
        engine::WorkDelivery::SetFixedFrames(WorkDeliveryFrames);
        engine::Application::ResetForTests();
        engine::Settings::ResetForTests();
        engine::Screen::ResetForTests();
        engine::Application::SetPersistentDataPath(dataDirectory_.string());
        engine::Settings::Override("save.encryption_key", EncryptionKey);
        engine::PreferenceStore::Install(
            engine::PreferenceStore::Open((dataDirectory_ / "prefs.sqlite").string()));
        engine::Log::SetQuiet(true);
        engine::Log::SetCaptureSink(
            [](engine::Log::Level, std::string_view line, void* self) {
                static_cast<MainSceneFixture*>(self)->logLines.emplace_back(line);
            },
            this);

        runtime_ = std::make_unique<engine::Runtime>();
        auto source = std::make_unique<engine::ScriptedInputSource>();
        keys = source.get();
        input_ = std::make_unique<engine::InputSystem>(std::move(source), engine::InputAxes());
    }

    void TearDown() override {
        input_.reset();
        runtime_.reset();
        engine::PreferenceStore::Install(nullptr);
        engine::Log::SetCaptureSink(nullptr, nullptr);
        engine::Time::SetTimeScale(1);
        engine::WorkDelivery::SetFixedFrames(0);
        engine::Application::ResetForTests();
        engine::Settings::ResetForTests();
        std::error_code ignored;
        std::filesystem::remove_all(dataDirectory_, ignored);
    }

    // ---- running
    void Boot() {
        scene::RegisterMainScene();
        scene::LoadMainScene();
    }
    // Boots and runs until the launch has reached the garage.
    void BootToGarage() {
        Boot();
        ASSERT_TRUE(RunUntil([] { return ScreenManager::instance->activeScreen == Screen::BikeSelect; }, 2))
            << "launch never reached the garage";
    }
    void Frame(float seconds = FrameTime) { runtime_->Frame(seconds); }
    void Run(float seconds, float frameTime = FrameTime) {
        for (float elapsed = 0; elapsed < seconds - 1e-4f; elapsed += frameTime) Frame(frameTime);
    }
    // Frames until `done` holds (checked after each frame) or `maxSeconds` of frames have run.
    bool RunUntil(const std::function<bool()>& done, float maxSeconds, float frameTime = FrameTime) {
        for (float elapsed = 0; elapsed < maxSeconds; elapsed += frameTime) {
            Frame(frameTime);
            if (done()) return true;
        }
        return false;
    }

    // ---- what the player sees and does
    using Screen = ScreenManager::ScreenType;
    static engine::GameObject& ScreenRoot(Screen type) {
        ScreenData* data = ScreenManager::instance->GetScreenByType(type);
        EXPECT_NE(data, nullptr);
        return *data->screenObj;
    }
    // An object below a screen's root, by path ("Card/Resume").
    static engine::GameObject* Find(Screen type, std::string_view path) {
        engine::Transform* found = ScreenRoot(type).transform().Find(path);
        return found ? &found->gameObject() : nullptr;
    }
    // Taps the centre of a widget where it is drawn (after the layout of the last frame).
    static void Tap(engine::GameObject* button) {
        ASSERT_NE(button, nullptr);
        auto* widget = button->GetComponent<engine::Widget>();
        ASSERT_NE(widget, nullptr);
        const auto corners = widget->worldCorners();
        const engine::Vector3 centre = (corners[0] + corners[2]) * 0.5f;
        const engine::Vector2 pixel = widget->root()->WorldToScreen(centre);
        engine::WidgetEvents::Touch(0, engine::WidgetEvents::Phase::Began, pixel);
        engine::WidgetEvents::Touch(0, engine::WidgetEvents::Phase::Ended, pixel);
    }
    void Tap(Screen type, std::string_view path) {
        Tap(Find(type, path));
        Frame();
    }
    // Taps a button of what the overlay shows (a form's button, a full-screen advert's close button)
    // where it is drawn.
    void TapOverlay(engine::Overlay::ItemId item, size_t index = 0) {
        const engine::Rect area = engine::Overlay::Get().GetButtonRect(item, index);
        ASSERT_GT(area.width, 0) << "the overlay shows no such button";
        const engine::Vector2 pixel{area.x + area.width / 2, static_cast<float>(engine::Screen::height()) -
                                                                 (area.y + area.height / 2)};
        engine::WidgetEvents::Touch(0, engine::WidgetEvents::Phase::Began, pixel);
        engine::WidgetEvents::Touch(0, engine::WidgetEvents::Phase::Ended, pixel);
        Frame();
    }
    // A key pressed and released, seen by the game in the next frame.
    void PressKey(int keyCode) {
        keys->PressKey(keyCode);
        Frame();
        keys->ReleaseKey(keyCode);
        Frame();
    }

    bool Logged(std::string_view part) const {
        for (const auto& line : logLines) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    engine::ScriptedInputSource* keys = nullptr;
    std::vector<std::string> logLines;

    // For fixtures that draw the scene in a window of their own.
    engine::Runtime& runtime() { return *runtime_; }

private:
    std::filesystem::path dataDirectory_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<engine::InputSystem> input_;
};

}  // namespace testing_support
