// Components: the behaviour attached to a scene object.
// The runtime calls the lifecycle hooks in the engine's order: Awake once when the object is first
// active, OnEnable, Start before the first Update, Update / LateUpdate / FixedUpdate each frame or
// step, OnDisable, OnDestroy. Physics, visibility and application events arrive through the public
// hooks below.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Object.h"
#include "platform/engine/Sequence.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Components with a lower value run their frame hooks first (0 by default). Read once, when the
    // component is first enabled.
    virtual int ExecutionOrder() const { return 0; }

    // Timed sequences owned by this component: stopped when its object is deactivated or destroyed.
    SequenceHandle StartSequence(Sequence sequence);
    void StopSequence(SequenceHandle& handle) { handle.Stop(); }
    void StopAllSequences();

    template <typename T>
    T* GetComponent() const;

    // Physics, visibility and application events (the runtime and the physics layer call these).
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Engine-side components (colliders, renderers, transforms) that never need frame hooks clear this
    // in their constructor so they stay out of the per-frame lists.
    bool receivesFrameCallbacks_ = true;

private:
    friend class GameObject;
    friend class Runtime;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool destroying_ = false;
    uint64_t creationIndex_ = 0;
};

}  // namespace engine

// Components are always used together with their objects.
#include "platform/engine/GameObject.h"
