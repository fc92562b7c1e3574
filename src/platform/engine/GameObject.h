// Scene objects: a name, a layer, a tag, an active flag, a transform and components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Transform.h"

namespace engine {

// Holds a scene object's state and the typed component queries. An object owns its components and
// embeds its transform, and the queries move between objects through the transform's parent and
// children. Types are matched with dynamic_cast, so asking for a base class also finds derived
// components. Components being destroyed are passed over by the lookups, although they may still
// be in the list.
class Scene;

class GameObject : public Object {
public:
    // Creates an active object in the parent's scene, or in the active scene when there is no parent.
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    // The first active object with this name in the loaded scenes; nullptr when there is none.
    static GameObject* Find(std::string_view name);

    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";

    int layer() const { return layer_; }
    void SetLayer(int layer);
    bool CompareTag(std::string_view other) const { return tag == other; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args);
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;
    // Appends to `out` (caller-owned, so repeated queries need not allocate).
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <typename T>
    void GetComponents(std::vector<T*>& out) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Scene;
    friend class Runtime;
    friend class Transform;

    explicit GameObject(std::string objectName);
    void AttachComponent(Component* component);

    // Null until the object is placed in a scene; scene() dereferences it without a check.
    Scene* scene_ = nullptr;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    int layer_ = 0;
    bool activeSelf_ = true;
    // While set, Find passes over the object and SetActive has no effect.
    bool destroyPending_ = false;
    bool queuedForAwake_ = false;  // waiting in the open awake batch
};

template <typename T, typename... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* component = owned.get();
    // Set only after the constructor has run, so a component cannot look up its siblings from its
    // own constructor.
    component->gameObject_ = this;
    // Ownership moves into the list before the runtime is told, so code reached from
    // AttachComponent can already find the component. The raw pointer stays valid when the vector
    // grows, because only the unique_ptrs move.
    components_.push_back(std::move(owned));
    AttachComponent(component);
    return component;
}

template <typename T>
T* GameObject::GetComponent() const {
    // Goes in the order of adding, so with several matches the earliest one is returned.
    for (const auto& component : components_) {
        if (component->destroying_) continue;
        if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
    }
    return nullptr;
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    // Tested again at each level, so an inactive child hides its whole branch while its siblings
    // are still searched.
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    // Depth first: a match deep under the first child comes before one directly on the second
    // child.
    for (Transform* child : transform_.children()) {
        if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
}

template <typename T>
T* GameObject::GetComponentInParent() const {
    // Starts with the object itself and then climbs to the root. Active flags are not consulted,
    // so a component on an inactive ancestor is found too.
    for (const Transform* at = &transform_; at; at = at->parent()) {
        if (T* found = at->gameObject().GetComponent<T>()) return found;
    }
    return nullptr;
}

template <typename T>
void GameObject::GetComponents(std::vector<T*>& out) const {
    // Adds to whatever `out` already holds; a caller that reuses the vector must clear it first.
    for (const auto& component : components_) {
        if (component->destroying_) continue;
        if (auto* typed = dynamic_cast<T*>(component.get())) out.push_back(typed);
    }
}

template <typename T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    // The object's own components come before those of its children, so parents precede
    // descendants in the result.
    GetComponents(out);
    for (Transform* child : transform_.children()) {
        child->gameObject().GetComponentsInChildren(out, includeInactive);
    }
}

// Defined here rather than with Component because the body needs the complete GameObject.
template <typename T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

}  // namespace engine
