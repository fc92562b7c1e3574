/*
 * Checks how managers claim a shared instance pointer, what happens to duplicates, and how work
 * from other threads reaches the main thread. Each test builds its own Runtime, whose end tears
 * down the objects made in it, so the static instance pointers must be released between tests.
 * Creating a component normally wakes it at once, and waking is where it claims its instance; an
 * AwakeBatch puts that off. Destruction asked for while waking, and actions queued on the
 * dispatcher, wait for the next runtime.Frame, so the tests check the state both before and after
 * that call.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/MainThreadDispatcher.h"
#include "core/ManagerInstance.h"
#include "core/PersistAcrossScenes.h"
#include "core/Singleton.h"
#include "core/StorageManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "support/LogCapture.h"

using engine::GameObject;
using engine::Runtime;

namespace {

// The smallest manager built on the two helpers: it claims Instance on waking and gives it up on
// destruction. It does nothing about duplicates itself, unlike the Singleton below.
class PlainManager : public engine::Component {
public:
    static inline PlainManager* Instance = nullptr;

protected:
    void Awake() override { core::ClaimInstance(Instance, this); }
    void OnDestroy() override { core::ReleaseInstance(Instance, this); }
};

class TestSingleton : public BaseUtils::Singleton<TestSingleton> {
public:
    // Counts the wake hook, to show that creating the instance on demand runs it exactly once.
    int awakeEvents = 0;

protected:
    void OnAwakeEvent() override { ++awakeEvents; }
};

}  // namespace

TEST(Managers, FirstPlainManagerCreatedWins) {
    Runtime runtime;
    auto* first = GameObject::Create("first")->AddComponent<PlainManager>();
    auto* second = GameObject::Create("second")->AddComponent<PlainManager>();
    EXPECT_EQ(PlainManager::Instance, first);
    EXPECT_TRUE(second->IsAlive()) << "a plain duplicate stays alive";
    // The pointer is checked with no frame in between, so it must be cleared during the
    // destruction itself. The second manager is still alive but is not promoted in its place.
    engine::Destroy(&first->gameObject());
    EXPECT_EQ(PlainManager::Instance, nullptr) << "never points at a destroyed manager";
}

TEST(Managers, SingletonDuplicateDestroysItselfAndInstanceCreatesOnDemand) {
    Runtime runtime;
    LogCapture capture;
    EXPECT_TRUE(TestSingleton::IsInstanceNull());
    TestSingleton* created = TestSingleton::Instance();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->gameObject().name, "[Singleton] TestSingleton");
    ASSERT_FALSE(capture.lines.empty());
    EXPECT_EQ(
        capture.lines.back(),
        "[Singleton] An instance of 'TestSingleton' was created: [Singleton] TestSingleton (GameObject)");
    EXPECT_EQ(created->awakeEvents, 1);

    // The duplicate asks for its own destruction while waking. Until the frame ends it can still
    // be reached through the handle, but it is already marked as destroyed and Find no longer
    // returns it.
    engine::Handle<TestSingleton> duplicate(GameObject::Create("dup")->AddComponent<TestSingleton>());
    ASSERT_TRUE(duplicate) << "destroys requested from game code wait for the frame's destroy point";
    EXPECT_TRUE(duplicate->m_IsDestroyed);
    EXPECT_EQ(GameObject::Find("dup"), nullptr);
    runtime.Frame(0.02f);
    EXPECT_FALSE(duplicate);
    EXPECT_EQ(TestSingleton::Instance(), created);
}

TEST(Managers, SingletonFindsAnExistingInstanceInTheScene) {
    Runtime runtime;
    LogCapture capture;
    // Asked for before the placed manager wakes (and claims the accessor itself): the scene is searched.
    engine::Runtime::AwakeBatch batch;
    // The batch above must exist before this line, or the manager would wake and claim the
    // instance here and the scene search would not be tested.
    auto* placed = GameObject::Create("Storage")->AddComponent<StorageManager>();
    // Set before Instance() is called, since the message checked below is logged during that
    // lookup.
    placed->m_IsSingletonLogsEnabled = true;
    EXPECT_EQ(StorageManager::Instance(), placed);
    EXPECT_FALSE(StorageManager::IsInstanceNull());
    ASSERT_FALSE(capture.lines.empty());
    EXPECT_EQ(capture.lines.back(), "[Singleton] Found instance of 'StorageManager': Storage");
}

TEST(Managers, KeyedPersistentObjectKeepsOneCopyAcrossReloads) {
    Runtime runtime;
    engine::SceneManager::Register("WithPersistent", [](engine::Scene&) {
        GameObject::Create("Music")->AddComponent<BaseUtils::PersistAcrossScenes>();
    });
    engine::SceneManager::LoadScene("WithPersistent");
    GameObject* original = GameObject::Find("Music");
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->GetComponent<BaseUtils::PersistAcrossScenes>()->key(), "Music_0");
    // Loading runs the registered builder again and makes a second "Music" object with the same
    // key. The newcomer has to go: the single copy left is compared by address with the original,
    // so a replacement would fail too.
    engine::SceneManager::LoadScene("WithPersistent");
    std::vector<BaseUtils::PersistAcrossScenes*> copies;
    runtime.FindObjectsOfType(copies);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(&copies[0]->gameObject(), original);
    runtime.SendApplicationQuit();  // clears the keys for the next run
}

TEST(Dispatcher, ActionsFromThreadsRunNextFrameOnTheMainThreadInOrder) {
    Runtime runtime;
    auto* dispatcher = GameObject::Create("Dispatcher")->AddComponent<MainThreadDispatcher>();
    ASSERT_EQ(MainThreadDispatcher::instance, dispatcher);
    const auto mainThread = std::this_thread::get_id();
    // Neither this list nor allOnMain is locked. The actions that write to them run inside
    // runtime.Frame, after the workers have been joined.
    std::vector<int> ran;
    bool allOnMain = true;

    constexpr int threads = 4, perThread = 50;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                MainThreadDispatcher::instance->Enqueue([&, t, i] {
                    allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
                    // Packs thread and position into one number: action 7 of thread 2 is 2007, and
                    // 2007 / 1000 gives the thread back. This needs perThread to stay at 1000 or
                    // below.
                    ran.push_back(t * 1000 + i);
                });
            }
        });
    }
    // Joining before the frame makes sure all 4 * 50 = 200 actions are queued, so a single drain
    // must run every one of them.
    for (auto& worker : workers) worker.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs off the main thread or before the next frame";
    runtime.Frame(0.02f);
    ASSERT_EQ(ran.size(), size_t(threads * perThread));
    EXPECT_TRUE(allOnMain);
    for (int t = 0; t < threads; ++t) {
        int last = -1;
        // Order is checked within one thread at a time, because how the threads' actions
        // interleave is up to the scheduler.
        for (int value : ran) {
            if (value / 1000 != t) continue;
            EXPECT_GT(value, last) << "each thread's actions keep their enqueue order";
            last = value;
        }
    }
}

TEST(Dispatcher, ReentrantEnqueueRunsInTheSameDrainAndSequencesStartThere) {
    Runtime runtime;
    GameObject::Create("Dispatcher")->AddComponent<MainThreadDispatcher>();
    std::vector<std::string> ran;
    MainThreadDispatcher::instance->Enqueue([&] {
        ran.push_back("outer");
        MainThreadDispatcher::instance->Enqueue([&] { ran.push_back("inner"); });
    });
    // A sequence built on a worker thread is only created there; it starts in the drain.
    engine::Sequence built;
    std::thread([&] {
        // The lambda captures nothing and takes the list as a parameter. A coroutine keeps its
        // parameters in its own frame, whereas captures live in the lambda object, which is gone
        // once this statement ends.
        built = [](std::vector<std::string>& out) -> engine::Sequence {
            out.push_back("sequence start");
            co_await engine::NextFrame();
            out.push_back("sequence end");
        }(ran);
    }).join();
    EXPECT_TRUE(ran.empty());
    MainThreadDispatcher::instance->Enqueue(std::move(built));
    // The queue holds the outer action and the sequence when the drain starts. The outer action
    // adds the inner one behind the sequence, hence the order outer, sequence start, inner. The
    // sequence then waits at NextFrame until the second Frame call.
    runtime.Frame(0.02f);
    // The re-entrant enqueue joins the back of the queue and still runs in this drain.
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "sequence start", "inner"}));
    runtime.Frame(0.02f);
    EXPECT_EQ(ran.back(), "sequence end");
}
