/*
 * Drives the game frame by frame and carries objects, components and timed sequences through their
 * lives. Frame advances the clocks, then runs starts, input, fixed steps, updates, animation, late
 * updates, a pending scene load and rendering, resuming waiting sequences at set points in
 * between. Enabling a component puts it in the frame list and the start queue, and disabling takes
 * it out of both. Callbacks can change these lists while they are being walked, so changes are
 * deferred through flags, depth counters and side queues. Destroy requests made inside a frame or
 * callback wait for ProcessDestroys.
 */
#include "platform/engine/Runtime.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/engine/Application.h"
#include "platform/engine/FrameProfile.h"
#include "platform/engine/Log.h"
#include "platform/engine/SequenceTask.h"
#include "platform/engine/Time.h"

namespace engine {
namespace {

// Number of the latest ResumeWaiting pass. A pass skips tasks whose epoch has already reached its
// own number, so it must only ever grow.
uint64_t resumeEpoch = 0;

// Game code must never take the frame loop down: an escaping exception is logged and play goes on.
template <typename Call>
void Guarded(const char* what, Call&& call) {
    try {
        call();
    } catch (const std::exception& error) {
        Log::Error("{} threw: {}", what, error.what());
    } catch (...) {
        Log::Error("{} threw an unknown exception", what);
    }
}

}  // namespace

int64_t detail::SequenceTask::CurrentFrame() {
    return Time::frameCount();
}
uint64_t detail::SequenceTask::CurrentEpoch() {
    return resumeEpoch;
}
double detail::SequenceTask::ScaledNow() {
    return Time::timeAsDouble();
}
double detail::SequenceTask::UnscaledNow() {
    return Time::unscaledTimeAsDouble();
}

void Time::Reset() {
    deltaTime_ = 0;
    unscaledDeltaTime_ = 0;
    timeScale_ = 1;
    fixedDeltaTime_ = 0.02f;
    // With the 0.02 step, one frame simulates at most 8 * 0.02 = 0.16 seconds of fixed time.
    maxFixedSteps_ = 8;
    time_ = 0;
    unscaledTime_ = 0;
    fixedTime_ = 0;
    levelLoadTime_ = 0;
    frameCount_ = 0;
    inFixedStep_ = false;
}

Runtime::CallbackScope::~CallbackScope() {
    // Leaving the scope does not drain the destroy queues; what was queued meanwhile goes at the
    // next ProcessDestroys, which Frame calls twice.
    --runtime_.dispatchDepth_;
}

// ---- construction --------------------------------------------------------------------------------

Runtime::Runtime() {
    if (current_) Log::Error("A second engine runtime was created; the newest one is current.");
    current_ = this;
    Time::Reset();
    Application::SetQuitting(false);
    Application::SetFocused(true);
    activeScene_.reset(new Scene("Empty", false));
    persistentScene_.reset(new Scene("DontDestroyOnLoad", true));
}

Runtime::~Runtime() {
    // Objects go while the scenes, the task list and current_ still exist, because OnDisable and
    // OnDestroy handlers may call back into the runtime.
    for (Scene* scene : {activeScene_.get(), persistentScene_.get()}) {
        std::vector<GameObject*> roots;
        scene->GetRootGameObjects(roots);
        for (GameObject* root : roots) DestroyNow(*root);
    }
    tasks_.clear();
    // A newer runtime may have taken over current_, and it must stay current.
    if (current_ == this) current_ = nullptr;
}

Runtime& Runtime::Current() {
    if (!current_) {
        Log::Error("The engine runtime was used before it was created.");
        std::terminate();
    }
    return *current_;
}

bool Runtime::Exists() {
    return current_ != nullptr;
}

void Runtime::AddSubsystem(Subsystem* subsystem) {
    // Null and repeated pointers are ignored, so a subsystem gets each call once, in the order of
    // registration. The list does not own them, so a subsystem has to be removed before it dies.
    if (subsystem && std::find(subsystems_.begin(), subsystems_.end(), subsystem) == subsystems_.end())
        subsystems_.push_back(subsystem);
}

void Runtime::RemoveSubsystem(Subsystem* subsystem) {
    std::erase(subsystems_, subsystem);
}

void Runtime::ForEachScene(const std::function<void(Scene&)>& visit) {
    visit(*activeScene_);
    visit(*persistentScene_);
}

// ---- the frame -----------------------------------------------------------------------------------

void Runtime::Frame(float unscaledDeltaTime) {
    FrameProfile::BeginFrame();
    inFrame_ = true;
    const float realDelta = std::max(0.0f, unscaledDeltaTime);
    // The cap applies before the scale, and only to game time. With a cap of 0.1 and a scale of 2,
    // a 0.5 second hitch adds 0.2 to game time but 0.5 to unscaled time.
    const float gameDelta = std::min(realDelta, Time::maximumDeltaTime) * Time::timeScale_;
    Time::unscaledDeltaTime_ = realDelta;
    Time::unscaledTime_ += realDelta;
    Time::deltaTime_ = gameDelta;
    Time::time_ += gameDelta;
    ++Time::frameCount_;

    RunPendingStarts();
    for (Subsystem* subsystem : subsystems_) subsystem->SampleInput();

    // Fixed steps: as many whole steps as the game time allows, capped so a hitch cannot snowball.
    FrameProfile::Switch(FramePhase::Fixed);
    // Copied once, so a callback that changes the step length affects the next frame and not this
    // loop.
    const float step = Time::fixedDeltaTime_;
    fixedAccumulator_ += gameDelta;
    int steps = 0;
    // The small slack lets a step run when rounding leaves the sum just short of it. The
    // accumulator may then end slightly below zero, which the next frame's delta makes up.
    while (fixedAccumulator_ + 1e-7 >= step && steps < Time::maxFixedSteps_) {
        fixedAccumulator_ -= step;
        ++steps;
        Time::inFixedStep_ = true;
        // Fixed callbacks read the step length as their delta; the frame's own delta is put back
        // after the loop.
        Time::deltaTime_ = step;
        Time::fixedTime_ += step;
        CallFrameHook(&Component::FixedUpdate, true);
        for (Subsystem* subsystem : subsystems_) subsystem->PhysicsStep(step);
        ResumeWaiting(detail::WaitKind::FixedStep);
        Time::inFixedStep_ = false;
        // Components enabled during this step get their Start before the next step or Update.
        RunPendingStarts();
    }
    // Reached when the step cap stopped the loop: whole steps are dropped and only the fraction is
    // kept. With a 0.02 step and 0.25 seconds due, 8 steps use 0.16, and of the remaining 0.09
    // only 0.01 carries over.
    if (fixedAccumulator_ >= step) fixedAccumulator_ = std::fmod(fixedAccumulator_, step);
    Time::deltaTime_ = gameDelta;

    FrameProfile::Switch(FramePhase::Update);
    RunPendingStarts();
    CallFrameHook(&Component::Update, false);
    ResumeWaiting(detail::WaitKind::NextFrame);  // with the time and predicate waits
    FrameProfile::Switch(FramePhase::Anim);
    for (Subsystem* subsystem : subsystems_) subsystem->Animate(gameDelta);
    FrameProfile::Switch(FramePhase::Late);
    CallFrameHook(&Component::LateUpdate, false);
    // Objects destroyed during the updates are gone before a scene load and before Render.
    ProcessDestroys();
    // Scenes change here, with no hook or sequence pass running. Both pending slots are emptied
    // before the builder runs, so a request it stores there is kept for the next frame. The new
    // scene is rendered this frame, but its Starts wait for the next one.
    if (pendingSceneBuilder_) {
        auto builder = std::exchange(pendingSceneBuilder_, {});
        LoadSceneNow(std::exchange(pendingSceneLoad_, {}), builder);
    }

    FrameProfile::Switch(FramePhase::Render);
    for (Subsystem* subsystem : subsystems_) subsystem->Render();
    FrameProfile::Switch(FramePhase::End);
    ResumeWaiting(detail::WaitKind::EndOfFrame);
    // Takes what Render and the end-of-frame sequences destroyed. It runs before inFrame_ is
    // cleared, since from then on Destroy acts at once unless a callback scope is open.
    ProcessDestroys();
    inFrame_ = false;
    FrameProfile::EndFrame();

    // Sent after the frame is complete, so a quit requested in an update still lets rendering and
    // destruction finish.
    if (quitRequested_ && !quitSent_) SendApplicationQuit();
}

void Runtime::RequestQuit() {
    quitRequested_ = true;
    Application::SetQuitting(true);
}

void Runtime::CallFrameHook(void (Component::*hook)(), bool fixed) {
    // While this is set, DisableComponent only nulls entries and EnableComponent queues additions,
    // so the index below stays valid whatever the hooks do.
    inFramePhase_ = true;
    for (size_t i = 0; i < frameList_.size(); ++i) {
        Component* component = frameList_[i];
        // A component enters the list when it is enabled, which can be before its Start has run;
        // until then it gets no hooks.
        if (!component || !component->started_) continue;
        Guarded(fixed ? "FixedUpdate" : "A frame hook", [&] { (component->*hook)(); });
    }
    inFramePhase_ = false;
    if (frameListDirty_) {
        // The nulls must go before the additions are inserted, because the ordering function
        // dereferences every entry it compares.
        std::erase(frameList_, nullptr);
        frameListDirty_ = false;
    }
    for (Component* added : frameAdditions_) InsertIntoFrameList(*added);
    frameAdditions_.clear();
}

// Lower execution order first; creation order among equals.
void Runtime::InsertIntoFrameList(Component& component) {
    // The binary search needs the list to stay sorted by this same order. A component that is
    // disabled and enabled again keeps its creation index, so it returns to its old place among
    // equals and not to the end.
    auto at =
        std::upper_bound(frameList_.begin(), frameList_.end(), &component, [](Component* a, Component* b) {
            const int orderA = a->ExecutionOrder(), orderB = b->ExecutionOrder();
            return orderA != orderB ? orderA < orderB : a->creationIndex_ < b->creationIndex_;
        });
    frameList_.insert(at, &component);
}

void Runtime::RunPendingStarts() {
    // A Start can enable further components; they land in the emptied queue and are taken by the
    // next round, so none waits for a later call.
    while (!pendingStarts_.empty()) {
        std::vector<Component*> batch;
        batch.swap(pendingStarts_);
        for (Component* component : batch) {
            // A component disabled by an earlier Start in this batch is skipped and queued again
            // when next enabled. The started_ test covers one that was disabled and enabled again
            // meanwhile, which is then in both the batch and the queue.
            if (!component || component->started_ || !component->isActiveAndEnabled()) continue;
            // Set before the call, so a Start that throws is not repeated and the component still
            // receives its frame hooks.
            component->started_ = true;
            Guarded("Start", [&] { component->Start(); });
        }
    }
}

// ---- application events --------------------------------------------------------------------------

namespace {
// Targets are gathered before the first call, because handlers may add objects and components
// while the scenes are being walked. Components added by a handler miss this event, while one that
// is merely disabled by a handler still gets it.
template <typename Visit>
void ForEachLiveComponent(Runtime& runtime, Visit&& visit) {
    std::vector<Component*> targets;
    runtime.ForEachScene([&](Scene& scene) {
        for (const auto& object : scene.objects()) {
            if (!object->activeInHierarchy()) continue;
            for (const auto& component : object->components()) {
                if (component->isActiveAndEnabled()) targets.push_back(component.get());
            }
        }
    });
    for (Component* component : targets) {
        Handle<Component> alive(component);
        if (alive) Guarded("An application event", [&] { visit(*component); });
    }
}
}  // namespace

void Runtime::SendApplicationFocus(bool hasFocus) {
    CallbackScope scope(*this);
    Application::SetFocused(hasFocus);
    for (Subsystem* subsystem : subsystems_) subsystem->ApplicationFocusChanged(hasFocus);
    ForEachLiveComponent(*this, [&](Component& c) { c.OnApplicationFocus(hasFocus); });
}

void Runtime::SendApplicationPause(bool paused) {
    CallbackScope scope(*this);
    for (Subsystem* subsystem : subsystems_) subsystem->ApplicationPauseChanged(paused);
    ForEachLiveComponent(*this, [&](Component& c) { c.OnApplicationPause(paused); });
}

void Runtime::SendApplicationQuit() {
    if (quitSent_) return;
    CallbackScope scope(*this);
    // Set before the handlers run, so a handler that ends up here again does not send the event
    // twice.
    quitSent_ = true;
    quitRequested_ = true;
    Application::SetQuitting(true);
    ForEachLiveComponent(*this, [](Component& c) { c.OnApplicationQuit(); });
}

// ---- lifecycle -----------------------------------------------------------------------------------

Runtime::AwakeBatch::AwakeBatch() {
    ++Runtime::Current().awakeBatchDepth_;
}

Runtime::AwakeBatch::~AwakeBatch() {
    Runtime& runtime = Runtime::Current();
    // Batches nest, and only the outermost one wakes the objects. The depth is already zero during
    // the flush, so components added by an Awake are enabled at once and not queued.
    if (--runtime.awakeBatchDepth_ == 0) {
        CallbackScope scope(runtime);
        runtime.FlushAwakeBatch();
    }
}

void Runtime::FlushAwakeBatch() {
    std::vector<GameObject*> objects;
    objects.swap(awakeBatchObjects_);
    // Handles rather than pointers, since waking one object can destroy another that is still in
    // the list.
    std::vector<Handle<GameObject>> handles(objects.begin(), objects.end());
    for (auto& handle : handles) {
        GameObject* object = handle.get();
        // Cleared even for objects skipped below, so that they can be queued in a later batch.
        if (object) object->queuedForAwake_ = false;
        if (!object || object->destroyPending_ || !object->activeInHierarchy()) continue;
        // The size is read again each time because Awake may add components. Those were already
        // enabled by OnComponentAdded, and EnableComponent does nothing for them the second time.
        for (size_t i = 0; i < object->components_.size() && object->activeInHierarchy(); ++i) {
            EnableComponent(*object->components_[i]);
        }
    }
}

void Runtime::RegisterObject(GameObject& object, Transform* parent) {
    // A child joins its parent's scene, so children of persistent objects are persistent too; a
    // root goes to the active scene.
    Scene& scene = parent ? parent->gameObject().scene() : *activeScene_;
    object.scene_ = &scene;
    scene.objects_.emplace_back(&object);
    if (parent) object.transform_.SetParent(parent, false);
    if (awakeBatchDepth_ > 0) QueueForAwake(object);
}

void Runtime::QueueForAwake(GameObject& object) {
    if (object.queuedForAwake_) return;
    object.queuedForAwake_ = true;
    awakeBatchObjects_.push_back(&object);
}

void Runtime::OnComponentAdded(Component& component) {
    component.creationIndex_ = nextCreationIndex_++;
    GameObject& object = component.gameObject();
    // Within a batch the component waits, so that Awake sees the finished object and not one still
    // being built.
    if (awakeBatchDepth_ > 0) {
        QueueForAwake(object);
        return;
    }
    if (object.activeInHierarchy()) {
        CallbackScope scope(*this);
        EnableComponent(component);
    }
}

// Wakes the component if it never woke, then enables it if its flag says so.
void Runtime::EnableComponent(Component& component) {
    if (component.destroying_) return;
    if (!component.awoken_) {
        component.awoken_ = true;
        Guarded("Awake", [&] { component.Awake(); });
        // Awake itself may have destroyed the component or deactivated its object, in which case
        // OnEnable must not follow.
        if (component.destroying_ || !component.gameObject().activeInHierarchy()) return;
    }
    // A component whose flag is off has still been woken by now. enableCalled_ pairs the
    // callbacks: no second OnEnable without an OnDisable between.
    if (!component.enabled_ || component.enableCalled_) return;
    component.enableCalled_ = true;
    if (component.receivesFrameCallbacks_) {
        if (inFramePhase_) {
            frameAdditions_.push_back(&component);
        } else {
            InsertIntoFrameList(component);
        }
    }
    // Both lists are filled before OnEnable is called, so if that callback disables the component,
    // DisableComponent finds the entries and removes them.
    if (!component.started_) pendingStarts_.push_back(&component);
    Guarded("OnEnable", [&] { component.OnEnable(); });
}

void Runtime::DisableComponent(Component& component) {
    if (!component.enableCalled_) return;
    component.enableCalled_ = false;
    for (Subsystem* subsystem : subsystems_) subsystem->OnComponentDisabling(component);
    auto inList = std::find(frameList_.begin(), frameList_.end(), &component);
    if (inList != frameList_.end()) {
        if (inFramePhase_) {
            *inList = nullptr;
            frameListDirty_ = true;
        } else {
            frameList_.erase(inList);
        }
    }
    std::erase(frameAdditions_, &component);
    // RunPendingStarts skips the nulls. As started_ remains false, enabling the component again
    // queues its Start anew.
    std::replace(pendingStarts_.begin(), pendingStarts_.end(), &component, static_cast<Component*>(nullptr));
    Guarded("OnDisable", [&] { component.OnDisable(); });
}

void Runtime::ActivateHierarchy(GameObject& object) {
    if (!object.activeInHierarchy() || object.destroyPending_) return;
    Handle<GameObject> alive(&object);
    // Each callback may deactivate or destroy the object, so both are checked again before every
    // component. The object's own components are enabled before its children.
    for (size_t i = 0; i < object.components_.size() && alive && object.activeInHierarchy(); ++i) {
        EnableComponent(*object.components_[i]);
    }
    if (!alive || !object.activeInHierarchy()) return;
    // Copied as handles because the callbacks may reparent or destroy children during the walk.
    std::vector<Handle<Transform>> children(object.transform_.children().begin(),
                                            object.transform_.children().end());
    for (auto& child : children) {
        // A child that is switched off itself stays inactive, and so does everything below it.
        if (child && child->gameObject().activeSelf()) ActivateHierarchy(child->gameObject());
    }
}

void Runtime::DeactivateHierarchy(GameObject& object) {
    for (Subsystem* subsystem : subsystems_) subsystem->OnObjectDeactivating(object);
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& component = *object.components_[i];
        // Deactivating an object ends its sequences, whereas DisableComponent alone leaves them
        // running.
        StopSequencesOf(component);
        DisableComponent(component);
    }
    std::vector<Handle<Transform>> children(object.transform_.children().begin(),
                                            object.transform_.children().end());
    for (auto& child : children) {
        if (child && child->gameObject().activeSelf()) DeactivateHierarchy(child->gameObject());
    }
}

// ---- destruction ---------------------------------------------------------------------------------

void Runtime::Destroy(GameObject* object) {
    if (!object || object->destroyPending_) return;
    // Marks the whole subtree at once, so destroying a child of a doomed object returns early and
    // waking or activating skips it.
    MarkForDestroy(*object);
    destroyQueue_.push_back(object);
    if (!inFrame_ && dispatchDepth_ == 0) ProcessDestroys();
}

void Runtime::MarkForDestroy(GameObject& object) {
    object.destroyPending_ = true;
    for (Transform* child : object.transform_.children()) MarkForDestroy(child->gameObject());
}

void Runtime::Destroy(Component* component) {
    if (!component || component->destroying_) return;
    componentDestroyQueue_.push_back(component);
    if (!inFrame_ && dispatchDepth_ == 0) ProcessDestroys();
}

void Runtime::DestroyImmediate(GameObject* object) {
    // Unlike Destroy, this also takes an object that is already pending, and the object is gone on
    // return even in the middle of a frame.
    if (!object) return;
    MarkForDestroy(*object);
    DestroyNow(*object);
}

void Runtime::ProcessDestroys() {
    ++dispatchDepth_;  // destroys requested by OnDestroy join this loop
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        std::vector<Component*> components;
        components.swap(componentDestroyQueue_);
        for (Component* component : components) {
            Handle<Component> alive(component);
            if (!alive || component->destroying_) continue;
            GameObject& owner = component->gameObject();
            StopSequencesOf(*component);
            DisableComponent(*component);
            // Set after OnDisable and before OnDestroy, so that nothing OnDestroy does can enable
            // the component again.
            component->destroying_ = true;
            if (component->awoken_) Guarded("OnDestroy", [&] { component->OnDestroy(); });
            std::erase_if(owner.components_, [&](const auto& owned) { return owned.get() == component; });
        }
        std::vector<GameObject*> objects;
        objects.swap(destroyQueue_);
        std::vector<Handle<GameObject>> handles(objects.begin(), objects.end());
        for (auto& handle : handles) {
            // An object destroyed along with its parent earlier in this loop has an empty handle
            // and is skipped.
            if (handle) DestroyNow(*handle);
        }
    }
    --dispatchDepth_;
}

void Runtime::DestroyNow(GameObject& root) {
    root.destroyPending_ = true;
    std::vector<GameObject*> hierarchy;
    // The walk puts each parent ahead of its children in hierarchy, so OnDestroy reaches parents
    // first.
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* object = stack.back();
        stack.pop_back();
        object->destroyPending_ = true;
        hierarchy.push_back(object);
        for (Transform* child : object->transform_.children()) stack.push_back(&child->gameObject());
    }
    if (root.activeInHierarchy()) {
        root.activeSelf_ = false;  // reads as inactive from OnDisable on, as it will never return
        DeactivateHierarchy(root);
    } else {
        // An inactive object has had its OnDisable calls already, but the subsystems are still
        // told about each object before it is freed.
        for (GameObject* object : hierarchy)
            for (Subsystem* subsystem : subsystems_) subsystem->OnObjectDeactivating(*object);
    }
    // Nothing is freed until every OnDestroy has run, so a handler can still reach the other
    // objects of the hierarchy. Components that never woke get no OnDestroy.
    for (GameObject* object : hierarchy) {
        for (auto& component : object->components_) {
            StopSequencesOf(*component);
            component->destroying_ = true;
            if (component->awoken_) Guarded("OnDestroy", [&] { component->OnDestroy(); });
        }
    }
    // Must come before the objects are freed, or a surviving parent would keep a pointer to a dead
    // child.
    root.transform_.DetachFromParent();
    // Pending Starts need no cleaning: only enabled components wait for Start, and disabling took
    // them off. Sorted, the hierarchy is found in log time even when a whole city goes at once.
    std::sort(hierarchy.begin(), hierarchy.end());
    // The scenes own the objects, so erasing the entries is what frees them.
    for (Scene* scene : {activeScene_.get(), persistentScene_.get()}) {
        std::erase_if(scene->objects_, [&](const std::unique_ptr<GameObject>& owned) {
            return std::binary_search(hierarchy.begin(), hierarchy.end(), owned.get());
        });
    }
}

// ---- sequences -----------------------------------------------------------------------------------

SequenceHandle Runtime::StartSequence(Component& owner, Sequence sequence) {
    if (!sequence.IsValid() || sequence.IsDone()) return {};
    if (!owner.gameObject().activeInHierarchy() || owner.destroying_) {
        Log::Error("Cannot start a timed sequence on '{}': the object is inactive.", owner.gameObject().name);
        return {};
    }
    auto task = std::make_shared<detail::SequenceTask>();
    task->root = std::move(sequence);
    task->top = task->root.handle();
    task->owner = &owner;
    tasks_.push_back(task);
    CallbackScope scope(*this);
    // The sequence runs at once up to its first wait, before the caller gets the handle.
    Resume(*task);
    // During a ResumeWaiting pass the list is being walked by index, and removing entries would
    // make it skip tasks; that pass cleans up at its end.
    if (!resuming_) RemoveFinishedTasks();
    return SequenceHandle(task);
}

void Runtime::StopSequencesOf(const Component& owner) {
    for (auto& task : tasks_) {
        if (task->owner == &owner) task->Stop();
    }
}

void Runtime::Resume(detail::SequenceTask& task) {
    // Cleared before the body runs, so what remains afterwards is the wait the body has just asked
    // for.
    task.wait = detail::WaitKind::None;
    task.predicate = nullptr;
    task.running = true;
    // A sequence can start another from its body, so the outer task is remembered and made current
    // again afterwards.
    detail::SequenceTask* previous = detail::SwapCurrentTask(&task);
    task.top.resume();
    detail::SwapCurrentTask(previous);
    task.running = false;
    // Release waits until control has left the coroutine, because destroying a coroutine that is
    // still executing is undefined.
    if (task.stopRequested || task.failed || task.finished) task.Release();
}

void Runtime::ResumeWaiting(detail::WaitKind kind) {
    const uint64_t epoch = ++resumeEpoch;
    const bool frameWaits = kind == detail::WaitKind::NextFrame;
    const int64_t frame = Time::frameCount();
    const bool wasResuming = std::exchange(resuming_, true);
    // A resumed sequence may start others, which appends to tasks_ and can reallocate it. Hence
    // the index, the size read on each turn, and the shared_ptr copy that keeps the task alive.
    for (size_t i = 0; i < tasks_.size(); ++i) {
        std::shared_ptr<detail::SequenceTask> task = tasks_[i];
        if (task->finished || task->running || task->epoch >= epoch) continue;
        bool ready = false;
        if (frameWaits) {
            // A wait begun in this frame cannot end in it, whatever its kind: waitFrame 10 is
            // passed over in frame 10 and looked at from frame 11 on.
            if (task->waitFrame >= frame) continue;
            switch (task->wait) {
                case detail::WaitKind::NextFrame:
                    ready = true;
                    break;
                case detail::WaitKind::ScaledSeconds:
                    // Checked once per frame, so the wait ends in the first frame at or past
                    // wakeTime. It stands still while the time scale is 0, unlike the real-time
                    // wait below.
                    ready = Time::timeAsDouble() >= task->wakeTime;
                    break;
                case detail::WaitKind::RealSeconds:
                    ready = Time::unscaledTimeAsDouble() >= task->wakeTime;
                    break;
                case detail::WaitKind::Until:
                    ready = task->predicate && task->predicate(task->predicateState);
                    break;
                default:
                    break;
            }
        } else {
            // Fixed-step and end-of-frame waits have no frame test, so a sequence can advance in
            // several fixed steps of one frame.
            ready = task->wait == kind;
        }
        if (ready) Resume(*task);
    }
    resuming_ = wasResuming;
    if (!resuming_) RemoveFinishedTasks();
}

void Runtime::RemoveFinishedTasks() {
    std::erase_if(tasks_, [](const std::shared_ptr<detail::SequenceTask>& task) {
        if (!task->finished) return false;
        task->Release();
        return true;
    });
}

// ---- scenes --------------------------------------------------------------------------------------

void Runtime::LoadSceneNow(const std::string& name, const SceneManager::Builder& builder) {
    std::vector<GameObject*> roots;
    activeScene_->GetRootGameObjects(roots);
    // Only the active scene's roots are destroyed; objects in the persistent scene live on.
    for (GameObject* root : roots) DestroyNow(*root);
    activeScene_.reset(new Scene(name, false));
    Time::levelLoadTime_ = Time::time_;
    // The batch ends with this function, so Awake and OnEnable run after the builder has made the
    // whole scene. That holds when the builder throws as well: what it made until then is still
    // woken.
    AwakeBatch batch;
    if (builder) Guarded("A scene builder", [&] { builder(*activeScene_); });
}

}  // namespace engine
