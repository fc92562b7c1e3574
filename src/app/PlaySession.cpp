/*
 * Turns the command line's options into one run of the game and an exit status. Prepare settles
 * everything the game may read while it starts (data directory, script, output files, seed, clock,
 * stored values), and Run then builds the host, the services and the scene in that order, since
 * each needs the one before. The session itself observes the frame loop: it moves the manual clock
 * before a frame and decides after it whether a headless scripted run is over. Much of Run's state
 * is in locals that the loop and the session point to, so their order of declaration matters.
 */
#include "app/PlaySession.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>

#include <fmt/format.h>

#include "app/GameTraceKeys.h"
#include "app/StartRoute.h"
#include "app/WindowPlacement.h"
#include "platform/device/FileOpener.h"
#include "platform/engine/Application.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Settings.h"
#include "platform/engine/StateTrace.h"
#include "platform/engine/Time.h"
#include "platform/engine/WorkDelivery.h"
#include "platform/input/InputScript.h"
#include "platform/input/ScriptPlayer.h"
#include "platform/input/ScriptRecorder.h"
#include "platform/render/OffscreenHost.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/WindowHost.h"
#include "platform/storage/PreferenceStore.h"
#include "scene/GameServices.h"
#include "scene/MainScene.h"
#include "scene/SceneContent.h"
#include "ui/ScreenManager.h"

namespace app {
namespace {

// The status for a run refused before its first frame: a script that does not load or validate,
// frame times set twice, or an output file that cannot be opened.
constexpr int kBadInput = 2;
// Under a seed, work on other threads reaches the game this many frames after it started.
constexpr int kReplayDeliveryFrames = 3;
// Used only when the screenshot cannot be saved after a run that otherwise ended with 0.
constexpr int kWriteFailed = 1;

void Complain(const std::string& message) {
    std::fprintf(stderr, "drivora: %s\n", message.c_str());
}

using File = PlaySession::File;

// Opens `path` (when one is given) for writing the run's `what`; false, said why, when it cannot.
bool OpenOutput(const std::string& path, const char* what, File& into) {
    // No path means the output was not asked for. That counts as success and leaves `into` null,
    // which is how Prepare and Run later tell whether to record or trace.
    if (path.empty()) return true;
    into.reset(std::fopen(path.c_str(), "wb"));
    if (!into) Complain(fmt::format("cannot write the {} to '{}'", what, path));
    return into != nullptr;
}

// The headless screen takes a script's first screen size, so a replay lays out as the run it records.
engine::OffscreenHost::Options OffscreenFor(const engine::InputScript& script, bool screenshot) {
    engine::OffscreenHost::Options offscreen;
    offscreen.useGpu = screenshot;
    // Only events at time 0 count, and the search ends at the first later one, so a size change in
    // the middle of a script does not set the starting size. A ScreenSize event carries the width
    // in `code` and the height in `index`.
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

// Every stored value, with its type (a value answers its own type's reads only).
std::vector<engine::InputScript::StoredValue> StoredValues(const engine::PreferenceStore& store) {
    std::vector<engine::InputScript::StoredValue> values;
    for (const std::string& key : store.Keys()) {
        // Finds the type by reading twice with different defaults: a stored int 5 answers 5 both
        // times, while a value of another type answers 1 and then 2. What is neither int nor float
        // is taken as a string.
        if (store.GetInt(key, 1) == store.GetInt(key, 2)) {
            values.push_back({key, store.GetInt(key)});
        } else if (store.GetFloat(key, 1) == store.GetFloat(key, 2)) {
            values.push_back({key, store.GetFloat(key)});
        } else {
            values.push_back({key, store.GetString(key)});
        }
    }
    return values;
}

// Secrets stay out of a recording; a replay takes them from its own configuration.
bool IsSecretSetting(std::string_view name) {
    // Matches anywhere in the name and whatever its case, so a harmless name such as "hotkeys" is
    // withheld too. The recording gets a comment in its place, so whoever replays it knows to
    // supply the value.
    const std::string lower = engine::Format::ToLowerInvariant(name);
    for (std::string_view word : {"key", "token", "secret", "password"}) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

void WriteStartingState(engine::ScriptRecorder& recorder, uint64_t seed,
                        const engine::InputScript::ClockStart& clock,
                        const std::vector<engine::InputScript::StoredValue>& stored) {
    recorder.WriteComment(
        "A recorded run of Drivora: replay it with drivora --input FILE into a fresh --data-dir.");
    recorder.WriteSeed(seed);
    recorder.WriteClock(clock);
    for (const auto& [name, value] : engine::Settings::NonDefaults()) {
        if (IsSecretSetting(name)) {
            recorder.WriteComment("setting " + name + " is left out: it is a secret");
        } else {
            recorder.WriteSetting(name, value);
        }
    }
    for (const engine::InputScript::StoredValue& value : stored) recorder.WriteStored(value);
    // On a headless replay, OffscreenFor looks for this size among the script's first events.
    recorder.WriteScreenSize(engine::Screen::width(), engine::Screen::height());
}

}  // namespace

void PlaySession::FileCloser::operator()(std::FILE* file) const {
    if (file) std::fclose(file);
}

PlaySession::~PlaySession() {
    // engine::Clock was given the address of a member, so it has to let go before clock_ is
    // destroyed.
    if (manualClock_) engine::Clock::Set(nullptr);
}

void PlaySession::BeforeFrame(double deltaTime) {
    // As the runtime adds it to the unscaled time.
    if (manualClock_) clock_.Advance(static_cast<float>(deltaTime));
}

void PlaySession::AfterFrame() {
    if (narrateScreens_ && ScreenManager::instance) {
        const ScreenManager::ScreenType screen = ScreenManager::instance->activeScreen;
        if (static_cast<int>(screen) != lastScreen_) {
            lastScreen_ = static_cast<int>(screen);
            engine::Log::Info("Screen: {}", GameTraceKeys::ScreenName(screen));
        }
    }
    // loop_ is set only for a headless run that ends with its script, and player_ is set along
    // with it, so testing loop_ first guards player_. The route is asked as well because a script
    // without events may be finished before the route has arrived.
    if (loop_ && player_->finished() && (!route_ || route_->arrived())) loop_->Stop(0);
}

int PlaySession::Prepare(engine::InputScript& script, File& recording, File& trace) {
    // Comes first because later steps depend on the path: Run, for one, places the log file under
    // persistentDataPath().
    if (!options_.dataDirectory.empty()) {
        ::setenv("DRIVORA_DATA_DIR", options_.dataDirectory.c_str(), 1);
        engine::Application::SetPersistentDataPath(options_.dataDirectory);
    }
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
    // Opened only once the script has been accepted, because "wb" empties an existing file: a run
    // refused above leaves an earlier recording or trace as it was.
    if (!OpenOutput(options_.recordPath, "recording", recording) ||
        !OpenOutput(options_.tracePath, "trace", trace))
        return kBadInput;

    // A recording replays only under a seed and a manual clock, so it always has both: a run without
    // them draws a seed and starts the clock at the real time.
    seed_ = options_.seed ? options_.seed : script.seed;
    clockStart_ = script.clock;
    if (recording && !seed_) {
        seed_ = std::random_device{}();
        if (!clockStart_) {
            // To the millisecond, as the recording writes it.
            const engine::SystemClock now;
            // The offset is in whole seconds: a local time two hours ahead of UTC gives 7200.
            // Rounding down turns 12.3456 seconds since boot into 12.345, so this run starts from
            // the very value its replay will read.
            clockStart_ = engine::InputScript::ClockStart{
                now.UtcNow().Ticks(), (now.LocalTicks() - now.UtcTicks()) / engine::DateTime::TicksPerSecond,
                std::floor(now.SecondsSinceBoot() * 1000) / 1000};
        }
    }
    // The seed decides this, not the clock: a script with a clock line but no seed, in a run that
    // is not recorded, keeps the engine's usual clock.
    if (seed_) StartReplayableRun();
    // Goes before StoredValues below, so a recording made while replaying a script also holds the
    // values that script put in the store.
    ApplyStartingState(script);
    // What the store holds before the game reads it: the recording's starting records.
    if (recording) storedAtStart_ = StoredValues(engine::PreferenceStore::Get());
    if (options_.scripted()) {
        engine::Application::SetUrlOpener([](const std::string& url) {
            engine::Log::Info("A scripted run does not open links; it would have opened '{}'.", url);
            return true;
        });
        engine::FileOpener::SetPathOpener([](const std::string& path) {
            engine::Log::Info("A scripted run does not open folders; it would have opened '{}'.", path);
            return true;
        });
    }
    return 0;
}

// Needs seed_ to be set. The clock gets its time, offset and seconds since boot before it is
// handed to engine::Clock, so the first reader already sees the starting time. Without a clock
// line it starts at kSeededClockStart with no offset and no time since boot. manualClock_ makes
// BeforeFrame advance it and the destructor withdraw it.
void PlaySession::StartReplayableRun() {
    engine::Random::InitState(*seed_);
    engine::WorkDelivery::SetFixedFrames(kReplayDeliveryFrames);
    if (!clockStart_) clockStart_ = engine::InputScript::ClockStart{kSeededClockStart.Ticks(), 0, 0};
    clock_.SetUtc(engine::DateTime::FromTicks(clockStart_->utcTicks));
    clock_.SetUtcOffsetSeconds(clockStart_->utcOffsetSeconds);
    clock_.SetSecondsSinceBoot(clockStart_->secondsSinceBoot);
    engine::Clock::Set(&clock_);
    manualClock_ = true;
}

int PlaySession::Run() {
    engine::InputScript script;
    // Declared ahead of the recorder and the state trace, which are given the raw pointers. Locals
    // are destroyed in reverse order, so the files close after both users are gone.
    File recording, trace;
    if (const int status = Prepare(script, recording, trace); status != 0) return status;

    engine::Runtime runtime;
    std::optional<engine::ScriptRecorder> recorder;
    if (recording) recorder.emplace(recording.get());
    // The wrapper refers to the local `recorder`, so it must not be called after Run returns.
    // Without a recording it is empty.
    const scene::GameServices::InputWrapper recordInput =
        recorder ? scene::GameServices::InputWrapper([&](std::unique_ptr<engine::InputSource> source) {
            return recorder->Wrap(std::move(source));
        })
                 : scene::GameServices::InputWrapper();
    engine::Log::SetLogFile(engine::Application::persistentDataPath() + "/drivora.log");
    SceneContent::ApplyApplicationIdentity(SceneContent::Directory());
    // The host comes first: the scene reads the screen's size as it is built.
    std::unique_ptr<engine::RenderHost> host;
    if (!options_.headless) {
        std::string error;
        host = engine::WindowHost::Create(runtime, WindowPlacement::Restore(), &error);
        if (!host) engine::Log::Warning("No window could be opened ({}); running headless instead.", error);
    }
    if (!host)
        host = engine::OffscreenHost::Create(runtime, OffscreenFor(script, !options_.screenshot.empty()));
    // Null both when headless was asked for and when no window could be opened. The code below
    // tests `window` and not options_.headless, so the fallback is treated as a headless run
    // throughout.
    auto* window = dynamic_cast<engine::WindowHost*>(host.get());
    // Runs with fixed frame times (headless, --dt, scripts) keep one render quality throughout.
    engine::RenderQuality::Choose(
        engine::Settings::GetString("render.quality", "auto"),
        engine::RenderQuality::IsSoftwareRenderer(host->renderer().backend().description()),
        !window || options_.frameTime > 0 || !script.frames.empty() || options_.scripted());
    engine::Log::Info("Render quality: {}{}.", engine::RenderQuality::Name(engine::RenderQuality::level()),
                      engine::RenderQuality::adaptive() ? " (automatic)" : "");
    scene::GameServices services = window ? scene::GameServices::ForWindow(*window, recordInput)
                                          : scene::GameServices::Headless(recordInput);
    scene::RegisterMainScene();
    if (!scene::LoadMainScene()) {
        std::fputs("drivora: the game cannot start: its scene cannot be built (see the log)\n", stderr);
        return 1;
    }
    const GameTraceKeys traceKeys;
    // Written here because the screen size is known only once the host exists. The stored values
    // are the copy taken in Prepare, so whatever the scene stored while it was built is not
    // mistaken for starting state. Prepare has set both the seed and the clock start whenever
    // there is a recorder.
    if (recorder) WriteStartingState(*recorder, *seed_, *clockStart_, storedAtStart_);

    engine::FrameLoop loop(runtime);
    const bool endsWithScript = !options_.inputPath.empty() || options_.start;
    // Moves out the events alone; script.frames is still read further down.
    engine::ScriptPlayer player(std::move(script.events), services.script(), loop);
    if (auto error = player.Validate()) {
        Complain(options_.inputPath + ": " + error->Describe());
        return kBadInput;
    }
    std::optional<StartRoute> route;
    // Constructing the route holds the player, so this must happen before the loop runs, or the
    // script could act on screens the route is still crossing.
    if (options_.start) route.emplace(*options_.start, player, loop);
    std::optional<engine::StateTrace> stateTrace;
    if (trace) stateTrace.emplace(trace.get(), options_.traceEvery);

    narrateScreens_ = !window;
    loop.AddObserver(*this);
    loop.AddObserver(player);
    if (recorder) loop.AddObserver(*recorder);
    if (route) loop.AddObserver(*route);
    if (stateTrace) loop.AddObserver(*stateTrace);
    for (engine::FrameLoop::Observer* observer : extraObservers_) loop.AddObserver(*observer);

    // Headless, a script or a route without --seconds ends the run when it is done (a script with
    // frames lines when they are); a window stays until the player closes it.
    if (!window && endsWithScript && options_.seconds <= 0 && script.frames.empty()) {
        // These point to locals of Run and are meant for AfterFrame while host->Run is at work
        // below.
        loop_ = &loop;
        player_ = &player;
        route_ = route ? &*route : nullptr;
    }

    engine::RenderHost::RunOptions run;
    run.frameTime = options_.frameTime;
    run.frameTimes = script.frames;
    // The first match decides, and 0 sets no time limit. A headless run with no script, route,
    // frame times or screenshot lasts 10 seconds. Asking for a screenshot makes it 2, in a window
    // or with a script as well, unless --seconds says otherwise.
    run.seconds = options_.seconds > 0                                  ? options_.seconds
                  : !options_.screenshot.empty()                        ? 2
                  : window || endsWithScript || !run.frameTimes.empty() ? 0
                                                                        : 10;
    int status = host->Run(loop, run);
    if (window) WindowPlacement::Remember(*window);
    engine::Log::Info("{} stopped after {} frames.", engine::Application::productName(),
                      engine::Time::frameCount());
    // Only the reasons are printed here. StartRoute::Stop has already passed its status to the
    // loop.
    if (!player.failure().empty()) Complain(options_.inputPath + ": " + player.failure());
    if (route && !route->failure().empty()) Complain(route->failure());
    // The screenshot is tried even after a failed run, but a failure to save it never replaces an
    // earlier non-zero status.
    if (!options_.screenshot.empty() && !host->SaveScreenshot(options_.screenshot) && status == 0)
        status = kWriteFailed;
    return status;
}

}  // namespace app
