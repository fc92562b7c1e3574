#include "app/PlaySession.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>

#include "app/GameTraceKeys.h"
#include "app/StartRoute.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Settings.h"
#include "platform/engine/StateTrace.h"
#include "platform/engine/Time.h"
#include "platform/input/InputScript.h"
#include "platform/input/ScriptPlayer.h"
#include "platform/render/OffscreenHost.h"
#include "platform/render/WindowHost.h"
#include "platform/storage/PreferenceStore.h"
#include "scene/GameServices.h"
#include "scene/MainScene.h"

namespace app {
namespace {

constexpr int kBadInput = 2;
constexpr int kWriteFailed = 1;

void Complain(const std::string& message) {
    std::fprintf(stderr, "drivora: %s\n", message.c_str());
}

struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file) std::fclose(file);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The headless screen takes a script's first screen size, so a replay lays out as the run it records.
engine::OffscreenHost::Options OffscreenFor(const engine::InputScript& script, bool screenshot) {
    engine::OffscreenHost::Options offscreen;
    offscreen.useGpu = screenshot;
    for (const engine::ScriptEvent& event : script.events) {
        if (event.at > 0) break;
        if (event.kind != engine::ScriptEvent::Kind::ScreenSize) continue;
        offscreen.width = event.code;
        offscreen.height = event.index;
        break;
    }
    return offscreen;
}

void ApplyStartingState(const engine::InputScript& script) {
    for (const auto& [name, value] : script.settings) engine::Settings::Override(name, value);
    engine::PreferenceStore& store = engine::PreferenceStore::Get();
    for (const engine::InputScript::StoredValue& stored : script.stored) {
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, int32_t>) {
                    store.SetInt(stored.key, value);
                } else if constexpr (std::is_same_v<T, float>) {
                    store.SetFloat(stored.key, value);
                } else {
                    store.SetString(stored.key, value);
                }
            },
            stored.value);
    }
}

}  // namespace

PlaySession::~PlaySession() {
    if (manualClock_) engine::Clock::Set(nullptr);
}

void PlaySession::BeforeFrame(double deltaTime) {
    // As the runtime adds it to the unscaled time.
    if (manualClock_) clock_.Advance(static_cast<float>(deltaTime));
}

void PlaySession::AfterFrame() {
    if (loop_ && player_->finished() && (!route_ || route_->arrived())) loop_->Stop(0);
}

int PlaySession::Run() {
    if (!options_.dataDirectory.empty()) {
        ::setenv("DRIVORA_DATA_DIR", options_.dataDirectory.c_str(), 1);
        engine::Application::SetPersistentDataPath(options_.dataDirectory);
    }

    engine::InputScript script;
    if (!options_.inputPath.empty()) {
        auto loaded = engine::InputScript::Load(options_.inputPath);
        if (auto* error = std::get_if<engine::ScriptError>(&loaded)) {
            Complain(options_.inputPath + ": " + error->Describe());
            return kBadInput;
        }
        script = std::move(std::get<engine::InputScript>(loaded));
    }
    if (!script.frames.empty() && options_.frameTime > 0) {
        Complain(options_.inputPath + ": its frames lines and --dt both set the frame times; use one");
        return kBadInput;
    }

    const std::optional<uint64_t> seed = options_.seed ? options_.seed : script.seed;
    if (seed) {
        engine::Random::InitState(*seed);
        manualClock_ = true;
        if (script.clock) {
            clock_.SetUtc(engine::DateTime::FromTicks(script.clock->utcTicks));
            clock_.SetUtcOffsetSeconds(script.clock->utcOffsetSeconds);
            clock_.SetSecondsSinceBoot(script.clock->secondsSinceBoot);
        } else {
            clock_.SetUtc(kSeededClockStart);
        }
        engine::Clock::Set(&clock_);
    }
    ApplyStartingState(script);
    if (options_.scripted()) {
        engine::Application::SetUrlOpener([](const std::string& url) {
            engine::Log::Info("A scripted run does not open links; it would have opened '{}'.", url);
            return true;
        });
    }

    File trace;
    if (!options_.tracePath.empty()) {
        trace.reset(std::fopen(options_.tracePath.c_str(), "wb"));
        if (!trace) {
            Complain("cannot write the trace to '" + options_.tracePath + "'");
            return kBadInput;
        }
    }

    engine::Runtime runtime;
    // The host comes first: the scene reads the screen's size as it is built.
    std::unique_ptr<engine::RenderHost> host;
    if (!options_.headless) {
        std::string error;
        host = engine::WindowHost::Create(runtime, {}, &error);
        if (!host) engine::Log::Warning("No window could be opened ({}); running headless instead.", error);
    }
    if (!host)
        host = engine::OffscreenHost::Create(runtime, OffscreenFor(script, !options_.screenshot.empty()));
    auto* window = dynamic_cast<engine::WindowHost*>(host.get());
    if (window) engine::Log::SetLogFile(engine::Application::persistentDataPath() + "/drivora.log");
    scene::GameServices services =
        window ? scene::GameServices::ForWindow(*window) : scene::GameServices::Headless();
    scene::RegisterMainScene();
    scene::LoadMainScene();
    const GameTraceKeys traceKeys;

    engine::FrameLoop loop(runtime);
    const bool endsWithScript = !options_.inputPath.empty() || options_.start;
    engine::ScriptPlayer player(std::move(script.events), services.script(), loop);
    if (auto error = player.Validate()) {
        Complain(options_.inputPath + ": " + error->Describe());
        return kBadInput;
    }
    std::optional<StartRoute> route;
    if (options_.start) route.emplace(*options_.start, player, loop);
    std::optional<engine::StateTrace> stateTrace;
    if (trace) stateTrace.emplace(trace.get(), options_.traceEvery);

    loop.AddObserver(*this);
    loop.AddObserver(player);
    if (route) loop.AddObserver(*route);
    if (stateTrace) loop.AddObserver(*stateTrace);

    // Headless, a script or a route without --seconds ends the run when it is done (a script with
    // frames lines when they are); a window stays until the player closes it.
    if (!window && endsWithScript && options_.seconds <= 0 && script.frames.empty()) {
        loop_ = &loop;
        player_ = &player;
        route_ = route ? &*route : nullptr;
    }

    engine::RenderHost::RunOptions run;
    run.frameTime = options_.frameTime;
    run.frameTimes = script.frames;
    run.seconds = options_.seconds > 0                                  ? options_.seconds
                  : !options_.screenshot.empty()                        ? 2
                  : window || endsWithScript || !run.frameTimes.empty() ? 0
                                                                        : 10;
    int status = host->Run(loop, run);
    engine::Log::Info("Drivora stopped after {} frames.", engine::Time::frameCount());
    if (!player.failure().empty()) Complain(options_.inputPath + ": " + player.failure());
    if (route && !route->failure().empty()) Complain(route->failure());
    if (!options_.screenshot.empty() && !host->SaveScreenshot(options_.screenshot) && status == 0)
        status = kWriteFailed;
    return status;
}

}  // namespace app
