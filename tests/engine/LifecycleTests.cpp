/*
 * Drives the engine by explicit frame calls and checks which hooks run, in what order and how
 * often. Recorder components write their hook names to a shared EventLog, which a test clears
 * between phases and then compares line by line or by count. Handles show whether an object still
 * exists, and small subsystems look at the state at render time. The remaining tests cover fixed
 * steps, frame pacing, scene loading and building objects from templates. Where a log is used it
 * is declared before the Runtime, because locals are destroyed in reverse order and teardown still
 * writes to it.
 */
#include <gtest/gtest.h>

#include "platform/engine/FramePacer.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "support/EventLog.h"

using engine::GameObject;
using engine::Runtime;
using testing_support::EventLog;

namespace {

// Records every lifecycle call as "<tag>.<Hook>".
class Recorder : public engine::Component {
public:
    // Not owned. While it is null the hooks run silently, so a recorder can exist before it is
    // wired to a log.
    EventLog* log = nullptr;
    std::string tag = "r";
    int order = 0;
    // Lets a test act from inside the update pass. It runs after the recorder has logged its own
    // Update, so whatever it causes appears later in the log.
    std::function<void(Recorder&)> onUpdate;

    int ExecutionOrder() const override { return order; }

protected:
    void Add(const char* hook) {
        if (log) log->Add(tag + "." + hook);
    }
    void Awake() override { Add("Awake"); }
    void OnEnable() override { Add("OnEnable"); }
    void Start() override { Add("Start"); }
    void FixedUpdate() override { Add("FixedUpdate"); }
    void Update() override {
        Add("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Add("LateUpdate"); }
    void OnDisable() override { Add("OnDisable"); }
    void OnDestroy() override { Add("OnDestroy"); }
};

// The batch ends when this function returns, so an object that is active in its hierarchy has
// already logged Awake and OnEnable when the caller gets the pointer. Fields that Awake must see
// therefore have to be set in here; a caller that needs others set early opens its own batch.
Recorder* MakeRecorder(EventLog& log, const std::string& tag, engine::Transform* parent = nullptr) {
    Runtime::AwakeBatch batch;  // fields are set before Awake, as stored scene data would be
    auto* recorder = GameObject::Create(tag, parent)->AddComponent<Recorder>();
    recorder->log = &log;
    recorder->tag = tag;
    return recorder;
}

}  // namespace

TEST(Lifecycle, HooksRunInEngineOrderAcrossAFrameAndDestroy) {
    EventLog log;  // outlives the runtime, whose teardown still logs
    Runtime runtime;
    Recorder* recorder = MakeRecorder(log, "a");
    // Start is absent because it waits for the first frame.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));

    log.Clear();
    // A frame of 0.02 s equals one fixed step, which is why FixedUpdate appears exactly once.
    runtime.Frame(0.02f);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));

    log.Clear();
    // The handle turns false when its target is destroyed. The raw pointer gives no such sign and
    // must not be used after the Destroy call.
    engine::Handle<Recorder> handle(recorder);
    engine::Destroy(&recorder->gameObject());
    EXPECT_FALSE(handle) << "outside a frame, destroy happens at once";
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
}

TEST(Lifecycle, AwakeWaitsForTheFirstActivation) {
    EventLog log;  // outlives the runtime, whose teardown still logs
    Runtime runtime;
    Recorder* recorder = nullptr;
    {
        // Without the batch the object would wake before SetActive(false) could take effect, and
        // Awake would already be in the log.
        Runtime::AwakeBatch batch;
        GameObject* object = GameObject::Create("inactive");
        recorder = object->AddComponent<Recorder>();
        recorder->log = &log;
        object->SetActive(false);
    }
    runtime.Frame(0.02f);
    EXPECT_TRUE(log.lines.empty());

    recorder->gameObject().SetActive(true);
    // Activation from outside a frame takes effect inside the call, so no frame has to run before
    // the log is checked.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    recorder->gameObject().SetActive(false);
    recorder->gameObject().SetActive(true);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.OnDisable", "r.OnEnable"}))
        << "Awake runs only once";
}

TEST(Lifecycle, ChildOfInactiveParentWakesWithTheParent) {
    EventLog log;  // outlives the runtime, whose teardown still logs
    Runtime runtime;
    Recorder* parent = MakeRecorder(log, "parent");
    parent->gameObject().SetActive(false);
    // Drops the lines from waking and disabling the parent, so that what follows belongs to the
    // child's creation and the reactivation.
    log.Clear();
    MakeRecorder(log, "child", &parent->transform());
    EXPECT_TRUE(log.lines.empty());
    parent->gameObject().SetActive(true);
    // The parent is already awake and gets OnEnable alone; the child has never been active in its
    // hierarchy, so it gets Awake too, after the parent.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"parent.OnEnable", "child.Awake", "child.OnEnable"}));
}

TEST(Lifecycle, ObjectsCreatedDuringUpdateStartBeforeTheirFirstUpdate) {
    EventLog log;  // outlives the runtime, whose teardown still logs
    Runtime runtime;
    Recorder* spawner = MakeRecorder(log, "spawner");
    spawner->onUpdate = [&](Recorder& self) {
        // The first frame has count 1, so the spawner creates one object there and none in the
        // second frame.
        if (engine::Time::frameCount() == 1) MakeRecorder(log, "spawned");
        (void)self;
    };
    // A frame of zero length adds no time to the fixed-step accumulator, which keeps FixedUpdate
    // out of the expected lists.
    runtime.Frame(0.0f);
    // The new object wakes in the middle of the spawner's Update but gets neither Update nor
    // LateUpdate in that frame.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"spawner.Awake", "spawner.OnEnable", "spawner.Start",
                                                   "spawner.Update", "spawned.Awake", "spawned.OnEnable",
                                                   "spawner.LateUpdate"}));
    log.Clear();
    runtime.Frame(0.0f);
    // Pending Start calls run before the update pass, so spawned.Start comes even ahead of the
    // older spawner's Update.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"spawned.Start", "spawner.Update", "spawned.Update",
                                                   "spawner.LateUpdate", "spawned.LateUpdate"}));
}

TEST(Lifecycle, DestroyDuringUpdateIsDeferredAndGoneBeforeRender) {
    EventLog log;  // outlives the runtime, whose teardown still logs
    Runtime runtime;
    Recorder* victim = MakeRecorder(log, "victim");
    Recorder* killer = MakeRecorder(log, "killer");
    engine::Handle<GameObject> victimObject(&victim->gameObject());
    killer->onUpdate = [&](Recorder&) {
        engine::Destroy(victimObject.get());
        // Destroy called during an update only marks the object, so the handle still resolves
        // right after it.
        EXPECT_TRUE(victimObject) << "still there until the end of the frame's updates";
    };

    struct RenderProbe : engine::Subsystem {
        engine::Handle<GameObject>* watched;
        bool sawIt = false;
        // Samples the handle at render time, which tells removal before rendering apart from
        // removal at the end of the frame.
        void Render() override { sawIt = static_cast<bool>(*watched); }
    } probe;
    probe.watched = &victimObject;
    runtime.AddSubsystem(&probe);
    runtime.Frame(0.02f);
    EXPECT_FALSE(victimObject);
    EXPECT_FALSE(probe.sawIt);
    // The probe is declared after the runtime and dies first, so it has to be unregistered while
    // it still exists.
    runtime.RemoveSubsystem(&probe);
}

TEST(Lifecycle, ExecutionOrderPutsLowerPriorityFirst) {
    EventLog log;  // outlives the runtime, whose teardown still logs
    Runtime runtime;
    Recorder* late = MakeRecorder(log, "late");
    // Set after Awake has run, and it still counts in the frames below. The other recorder is
    // created second but has order -100, so a pass by creation order would fail.
    late->order = 10;
    Recorder* early = nullptr;
    {
        Runtime::AwakeBatch batch;
        early = GameObject::Create("early")->AddComponent<Recorder>();
        early->log = &log;
        early->tag = "early";
        early->order = -100;
    }
    // Gets the Start calls out of the way, so the second frame logs updates alone.
    runtime.Frame(0.0f);
    log.Clear();
    runtime.Frame(0.0f);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"early.Update", "late.Update", "early.LateUpdate",
                                                   "late.LateUpdate"}));
}

TEST(Lifecycle, DisableInsideUpdateSkipsTheRestOfTheFrame) {
    EventLog log;  // outlives the runtime, whose teardown still logs
    Runtime runtime;
    Recorder* first = MakeRecorder(log, "first");
    Recorder* second = MakeRecorder(log, "second");
    // Both have order 0 and the first was created earlier, so it updates first and can switch the
    // second off before its turn in the same pass.
    first->onUpdate = [&](Recorder&) { second->SetEnabled(false); };
    runtime.Frame(0.0f);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "second.Update"), 0);
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "second.OnDisable"), 1);
}

TEST(FixedSteps, CountFollowsTheAccumulatorAndTheCap) {
    Runtime runtime;
    struct Counter : engine::Component {
        int steps = 0;
        float seenDelta = 0;
        void FixedUpdate() override {
            ++steps;
            // Keeps the value seen inside the step, since deltaTime is the frame's own length
            // outside it.
            seenDelta = engine::Time::deltaTime();
        }
    };
    auto* counter = GameObject::Create("counter")->AddComponent<Counter>();

    struct Case {
        float frame;
        int expectedSteps;
    };
    // 0.05 s frames against a 0.02 s step: 2, then 3 (0.01 carried + 0.05), 2, then the carried 0.01
    // completes a step
    for (Case c : {Case{0.05f, 2}, Case{0.05f, 3}, Case{0.05f, 2}, Case{0.01f, 1}, Case{0.01f, 0}}) {
        // The step count is reset for each case, but the runtime's leftover time is not: the cases
        // depend on their order. In the last one 0.01 s alone stays below a step, so none runs.
        counter->steps = 0;
        runtime.Frame(c.frame);
        EXPECT_EQ(counter->steps, c.expectedSteps) << "frame of " << c.frame;
    }
    EXPECT_FLOAT_EQ(counter->seenDelta, 0.02f) << "inside a fixed step deltaTime is the fixed step";

    counter->steps = 0;
    // One second would be 50 steps of 0.02 s; the limit is read from the engine so the test
    // follows it.
    runtime.Frame(1.0f);  // a hitch: capped, never more than the per-frame maximum
    EXPECT_EQ(counter->steps, engine::Time::maximumFixedStepsPerFrame());

    engine::Time::SetTimeScale(0);
    counter->steps = 0;
    // Scaled time stands still while unscaled time still reports the real 0.1 s.
    runtime.Frame(0.1f);
    EXPECT_EQ(counter->steps, 0) << "time scale 0 stops fixed steps";
    EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 0);
    EXPECT_FLOAT_EQ(engine::Time::unscaledDeltaTime(), 0.1f);
}

TEST(FramePacer, NeverRunsFasterThanTheTargetFrameRate) {
    engine::FramePacer pacer;
    EXPECT_DOUBLE_EQ(pacer.DelayBeforeNextFrame(0, 60), 0) << "the first frame starts at once";
    pacer.FrameStarted(1.0);
    // Frames are spaced from start to start: the next is due at 1 + 1/60, about 1.01667, so at
    // 1.004 about 0.01267 s remain.
    EXPECT_NEAR(pacer.DelayBeforeNextFrame(1.004, 60), 1.0 / 60 - 0.004, 1e-9);
    EXPECT_DOUBLE_EQ(pacer.DelayBeforeNextFrame(1.5, 60), 0) << "a late frame does not wait";
    // Only 1 ms has passed since the frame started, so a target of 60 would demand a wait; a
    // target of 0 switches pacing off.
    EXPECT_DOUBLE_EQ(pacer.DelayBeforeNextFrame(1.001, 0), 0) << "no target: unpaced";
}

TEST(Scenes, LoadingDestroysAllButPersistentObjects) {
    Runtime runtime;
    int builds = 0;
    engine::SceneManager::Register("Test", [&](engine::Scene&) {
        ++builds;
        GameObject::Create("built");
    });
    ASSERT_TRUE(engine::SceneManager::LoadScene("Test"));
    // Both loads create an object with the same name, so a search by name cannot tell old from
    // new. The handle follows the first one.
    engine::Handle<GameObject> first(GameObject::Find("built"));
    GameObject* keeper = GameObject::Create("keeper");
    // Must come before the next load, which removes the objects not marked this way.
    engine::SceneManager::DontDestroyOnLoad(*keeper);

    ASSERT_TRUE(engine::SceneManager::LoadScene("Test"));
    EXPECT_EQ(builds, 2);
    EXPECT_FALSE(first);
    EXPECT_NE(GameObject::Find("built"), nullptr);
    EXPECT_EQ(GameObject::Find("keeper"), keeper);
    // No frame has run since the load, so the level time is still exactly zero.
    EXPECT_EQ(engine::Time::timeSinceLevelLoad(), 0);
    EXPECT_FALSE(engine::SceneManager::LoadScene("Missing"));
}

TEST(Prefabs, FactoryValuesAreInPlaceBeforeAwake) {
    Runtime runtime;
    struct Stats : engine::Component {
        int price = 0;
        // The start value separates two failures: -1 means Awake never ran, 0 means it ran before
        // the price was set.
        int priceAtAwake = -1;
        void Awake() override { priceAtAwake = price; }
    };
    struct BikeData {
        int price;
    };
    // The factory adds the component and then sets its price. Instantiate therefore has to hold
    // Awake back until the factory has finished, or priceAtAwake would be 0 and not 4200.
    engine::Template<BikeData> bike("Bike", {4200}, [](GameObject& root, const BikeData& data) {
        root.AddComponent<Stats>()->price = data.price;
        GameObject::Create("Wheel", &root.transform());
    });
    EXPECT_EQ(bike.data.price, 4200) << "the record reads without instantiating";
    GameObject* built = engine::Instantiate(bike, {1, 2, 3}, engine::Quaternion::identity);
    EXPECT_EQ(built->GetComponent<Stats>()->priceAtAwake, 4200);
    EXPECT_NE(built->transform().Find("Wheel"), nullptr);
    EXPECT_FLOAT_EQ(built->transform().position().y, 2);
}

// Objects created, disabled and destroyed from LateUpdate and from a timed sequence follow the same
// rules as from Update: the created wake at once and start before their first Update, the disabled
// get no further hooks, the destroyed are gone before the frame is rendered.
TEST(Lifecycle, ChangesFromLateUpdateAndSequencesFollowTheSameRules) {
    enum class From { LateUpdate, Sequence };
    // Each pass builds its own log, runtime and objects, so nothing carries over from one origin
    // to the other.
    for (From from : {From::LateUpdate, From::Sequence}) {
        SCOPED_TRACE(from == From::LateUpdate ? "LateUpdate" : "sequence");
        EventLog log;
        Runtime runtime;
        Recorder* victim = MakeRecorder(log, "victim");
        Recorder* disabled = MakeRecorder(log, "disabled");
        engine::Handle<GameObject> victimObject(&victim->gameObject());
        Recorder* spawned = nullptr;
        auto act = [&] {
            spawned = MakeRecorder(log, "spawned");
            disabled->SetEnabled(false);
            engine::Destroy(victimObject.get());
        };

        struct LateActor : engine::Component {
            std::function<void()> act;
            void LateUpdate() override {
                // The exchange empties the member before the call, so the action runs once and the
                // second frame's LateUpdate does not repeat it. The test for empty covers that
                // later frame and an actor that was given no action.
                if (act) std::exchange(act, nullptr)();
            }
        };
        struct RenderProbe : engine::Subsystem {
            engine::Handle<GameObject>* watched = nullptr;
            bool sawIt = false;
            // Stays true once the object has been seen, so the flag is reset after the first
            // frame, in which the victim is still expected.
            void Render() override { sawIt = sawIt || static_cast<bool>(*watched); }
        } probe;
        probe.watched = &victimObject;
        runtime.AddSubsystem(&probe);

        runtime.Frame(0.02f);  // everyone started
        if (from == From::LateUpdate) {
            GameObject::Create("actor")->AddComponent<LateActor>()->act = act;
        } else {
            auto sequence = [&]() -> engine::Sequence {
                co_await engine::NextFrame();
                act();
            };
            GameObject::Create("actor")->AddComponent<LateActor>()->StartSequence(sequence());
        }
        log.Clear();
        probe.sawIt = false;
        runtime.Frame(0.02f);
        ASSERT_NE(spawned, nullptr);
        EXPECT_FALSE(victimObject);
        EXPECT_FALSE(probe.sawIt) << "destroyed before rendering";
        EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "spawned.Awake"), 1);
        // The spawned object woke in this frame but must wait for the next one to be updated.
        EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "spawned.Update"), 0);

        log.Clear();
        runtime.Frame(0.02f);
        const auto at = [&](const char* line) {
            // Gives the position of a line in the log, or the log's size if it is missing. A
            // missing Start therefore fails the comparison below instead of passing as early.
            return std::find(log.lines.begin(), log.lines.end(), line) - log.lines.begin();
        };
        EXPECT_LT(at("spawned.Start"), at("spawned.Update")) << "Start before the first Update";
        EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "disabled.Update"), 0);
        runtime.RemoveSubsystem(&probe);
    }
}
