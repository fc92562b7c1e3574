// The runtime: owns the scenes, runs the lifecycle and the frame loop, schedules timed sequences.
//
// One frame, in order: input sample -> fixed steps (each: FixedUpdate, physics step with its contact
// and trigger callbacks, fixed-step waits) -> Update -> frame and time waits -> animation ->
// LateUpdate -> deferred destroys -> render -> end-of-frame waits.
//
// Platform services (input, physics, animation, rendering) plug in as subsystems; the runtime knows
// nothing about them beyond these hooks. Exactly one runtime exists at a time; tests make their own.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sequence.h"

namespace engine {

class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void SampleInput() {}
    // One physics step of `step` seconds, followed by its contact and trigger callbacks.
    virtual void PhysicsStep(float /*step*/) {}
    virtual void Animate(float /*deltaTime*/) {}
    virtual void Render() {}
    // An object is about to be destroyed or deactivated (physics raises trigger exits here).
    virtual void OnObjectDeactivating(GameObject& /*object*/) {}
    virtual void OnComponentDisabling(Component& /*component*/) {}
    // The application's focus or pause changed (before the components hear of it).
    virtual void ApplicationFocusChanged(bool /*hasFocus*/) {}
    virtual void ApplicationPauseChanged(bool /*paused*/) {}
};

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static bool Exists();

    // ---- frame loop
    // Runs one whole frame whose real duration was `unscaledDeltaTime` seconds.
    void Frame(float unscaledDeltaTime);
    bool quitRequested() const { return quitRequested_; }
    void RequestQuit();

    // ---- application events (the window backend raises them; tests call them directly)
    void SendApplicationFocus(bool hasFocus);
    void SendApplicationPause(bool paused);
    // Raises OnApplicationQuit once on every component.
    void SendApplicationQuit();

    // ---- subsystems, called in the order they were added
    void AddSubsystem(Subsystem* subsystem);
    void RemoveSubsystem(Subsystem* subsystem);

    // ---- objects
    // Deferred to the end of the frame's updates: the object and its children go, their components
    // get OnDisable and OnDestroy. Destroying something already destroyed does nothing.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DestroyImmediate(GameObject* object);
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <typename T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;

    // ---- scenes
    Scene& activeScene() { return *activeScene_; }
    Scene& persistentScene() { return *persistentScene_; }
    void ForEachScene(const std::function<void(Scene&)>& visit);

    // ---- sequences
    SequenceHandle StartSequence(Component& owner, Sequence sequence);
    void StopSequencesOf(const Component& owner);
    size_t runningSequenceCount() const { return tasks_.size(); }

    // Defers Awake/OnEnable of objects created while at least one batch is open, so builders can set
    // fields first (the way stored scene data is in place before a component wakes up).
    // Marks a call from outside the frame loop into game code (the runtime's own entry points, and
    // services that dispatch events outside a frame, such as the widget event router). Destroys requested
    // while one is open wait for the next frame's destroy point (the object already reads as gone to Find),
    // so neither a callback nor the caller of AddComponent ever holds a freed component.
    class CallbackScope {
    public:
        explicit CallbackScope(Runtime& runtime) : runtime_(runtime) { ++runtime_.dispatchDepth_; }
        ~CallbackScope();
        CallbackScope(const CallbackScope&) = delete;
        CallbackScope& operator=(const CallbackScope&) = delete;

    private:
        Runtime& runtime_;
    };

    class AwakeBatch {
    public:
        AwakeBatch();
        ~AwakeBatch();
        AwakeBatch(const AwakeBatch&) = delete;
        AwakeBatch& operator=(const AwakeBatch&) = delete;
    };

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class SceneManager;
    friend struct detail::SequenceTask;

    // lifecycle
    void RegisterObject(GameObject& object, Transform* parent);
    void QueueForAwake(GameObject& object);
    void OnComponentAdded(Component& component);
    void ActivateHierarchy(GameObject& object);
    void DeactivateHierarchy(GameObject& object);
    void EnableComponent(Component& component);
    void DisableComponent(Component& component);
    void RunPendingStarts();
    void InsertIntoFrameList(Component& component);
    void CallFrameHook(void (Component::*hook)(), bool fixed);
    void ProcessDestroys();
    void DestroyNow(GameObject& object);
    void FlushAwakeBatch();
    void MarkForDestroy(GameObject& object);

    // sequences
    void ResumeWaiting(detail::WaitKind kind);
    void Resume(detail::SequenceTask& task);
    void RemoveFinishedTasks();

    // scenes
    void LoadSceneNow(const std::string& name, const SceneManager::Builder& builder);
    void MoveToScene(GameObject& root, Scene& scene);

    static inline Runtime* current_ = nullptr;

    std::unique_ptr<Scene> activeScene_;
    std::unique_ptr<Scene> persistentScene_;
    std::vector<Subsystem*> subsystems_;

    std::vector<Component*> frameList_;       // enabled components, sorted by execution order
    std::vector<Component*> frameAdditions_;  // joined after the current phase
    std::vector<Component*> pendingStarts_;
    bool frameListDirty_ = false;
    bool inFramePhase_ = false;

    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    int awakeBatchDepth_ = 0;
    int dispatchDepth_ = 0;
    std::vector<GameObject*> awakeBatchObjects_;

    std::vector<std::shared_ptr<detail::SequenceTask>> tasks_;
    std::vector<std::shared_ptr<detail::SequenceTask>> startedDuringResume_;
    bool resuming_ = false;

    std::string pendingSceneLoad_;
    SceneManager::Builder pendingSceneBuilder_;
    bool inFrame_ = false;
    bool quitRequested_ = false;
    bool quitSent_ = false;
    double fixedAccumulator_ = 0;
    uint64_t nextCreationIndex_ = 1;
};

// Shorthands used throughout game code.
inline void Destroy(GameObject* object) {
    Runtime::Current().Destroy(object);
}
inline void Destroy(Component* component) {
    Runtime::Current().Destroy(component);
}
template <typename T>
T* FindObjectOfType(bool includeInactive = false) {
    return Runtime::Current().FindObjectOfType<T>(includeInactive);
}

template <typename T>
T* Runtime::FindObjectOfType(bool includeInactive) const {
    for (const Scene* scene : {activeScene_.get(), persistentScene_.get()}) {
        for (const auto& object : scene->objects()) {
            if (object->destroyPending_) continue;
            if (!includeInactive && !object->activeInHierarchy()) continue;
            if (T* found = object->GetComponent<T>()) return found;
        }
    }
    return nullptr;
}

template <typename T>
void Runtime::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
    for (const Scene* scene : {activeScene_.get(), persistentScene_.get()}) {
        for (const auto& object : scene->objects()) {
            if (object->destroyPending_) continue;
            if (!includeInactive && !object->activeInHierarchy()) continue;
            object->GetComponents(out);
        }
    }
}

}  // namespace engine
