/*
 * Creates, finds and switches scene objects, leaving registration and activation callbacks to the
 * current Runtime. An object's own flag is kept apart from its effective state, which depends on
 * its ancestors as well and is worked out by walking up the transforms on each query.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"

namespace engine {

GameObject::GameObject(std::string objectName) : name(std::move(objectName)), transform_(this) {}

GameObject::~GameObject() {
    // Components go first: their destructors may still read the object.
    components_.clear();
}

void GameObject::SetLayer(int layer) {
    // A layer outside 0..31 falls back to 0, so 40 becomes 0.
    const int valid = layer >= 0 && layer < 32 ? layer : 0;
    if (valid == layer_) return;
    layer_ = valid;
    transform_.NotifyObservers();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    auto* object = new GameObject(std::move(name));
    // Registration comes before the return, so the caller gets an object already known to the
    // runtime.
    Runtime::Current().RegisterObject(*object, parent);
    return object;
}

GameObject* GameObject::Find(std::string_view name) {
    GameObject* found = nullptr;
    Runtime::Current().ForEachScene([&](Scene& scene) {
        // This return leaves only the lambda, so later scenes are still visited and must not
        // replace the first match.
        if (found) return;
        for (const auto& object : scene.objects()) {
            if (object->name == name && !object->destroyPending_ && object->activeInHierarchy()) {
                found = object.get();
                return;
            }
        }
    });
    return found;
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* at = &transform_; at; at = at->parent()) {
        if (!at->gameObject().activeSelf_) return false;
    }
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || destroyPending_) return;
    const bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    const bool nowActive = activeInHierarchy();
    // Under an inactive parent the flag changes but the effective state does not, so nothing is
    // activated or deactivated. The flag takes effect once the parent becomes active.
    if (wasActive == nowActive) return;
    Runtime& runtime = Runtime::Current();
    Runtime::CallbackScope scope(runtime);
    if (nowActive) {
        runtime.ActivateHierarchy(*this);
    } else {
        runtime.DeactivateHierarchy(*this);
    }
}

void GameObject::AttachComponent(Component* component) {
    Runtime::Current().OnComponentAdded(*component);
}

}  // namespace engine
