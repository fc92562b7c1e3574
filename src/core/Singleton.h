// Generic single-instance managers (BaseUtils::Singleton): the instance is found or created on first
// use, and a duplicate created later destroys itself at creation.
#pragma once

#include <string>

#include "core/SingletonBase.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"

namespace BaseUtils {

// The type's own name without namespaces ("CashManager"), as logs and object names show it.
std::string SingletonTypeName(const char* mangledName);

template <typename T>
class Singleton : public SingletonBase<T> {
public:
    bool DontDestroyLoad = false;
    bool m_IsSingletonLogsEnabled = false;
    bool m_IsDestroyed = false;

    static T* Instance();
    static bool IsInstanceNull() { return !s_Instance; }

    bool IsSingletonLogsEnabled() const override { return m_IsSingletonLogsEnabled; }
    void SetIsSingletonLogsEnabled(bool enabled) { m_IsSingletonLogsEnabled = enabled; }

    // Keeps the object alive across scene loads (detached from its parent first).
    void setPersistAcrossScenes();

protected:
    void Awake() override;
    virtual void OnAwakeEvent() {}
    void Start() override {}
    void OnDisable() override {}

private:
    static inline engine::Handle<T> s_Instance;
};

template <typename T>
T* Singleton<T>::Instance() {
    if (s_Instance) return s_Instance.get();
    const std::string typeName = SingletonTypeName(typeid(T).name());
    T* found = engine::FindObjectOfType<T>();
    if (!found) {
        engine::GameObject* object = engine::GameObject::Create("[Singleton] " + typeName);
        found = object->AddComponent<T>();
        s_Instance = found;
        engine::Log::Info("[Singleton] An instance of '{}' was created: {} (GameObject)", typeName,
                          object->name);
    } else {
        s_Instance = found;
        if (found->IsSingletonLogsEnabled())
            engine::Log::Info("[Singleton] Found instance of '{}': {}", typeName, found->gameObject().name);
    }
    return s_Instance.get();
}

template <typename T>
void Singleton<T>::Awake() {
    T* self = static_cast<T*>(this);
    if (!s_Instance) {
        s_Instance = self;
        if (DontDestroyLoad) setPersistAcrossScenes();
        OnAwakeEvent();
    } else if (s_Instance.get() == self) {
        if (DontDestroyLoad) setPersistAcrossScenes();
        OnAwakeEvent();
    } else {
        m_IsDestroyed = true;
        engine::Destroy(&this->gameObject());
    }
}

template <typename T>
void Singleton<T>::setPersistAcrossScenes() {
    DontDestroyLoad = true;
    engine::Transform& transform = this->transform();
    if (transform.parent()) transform.SetParent(nullptr);
    engine::SceneManager::DontDestroyOnLoad(this->gameObject());
}

}  // namespace BaseUtils
