/*
 * Keeps the table of scene builders by name and passes scene loads and moves to the current
 * Runtime. A load outside a frame runs at once; inside one, its name and builder are parked in the
 * runtime, where a later request in the same frame overwrites an earlier one. Scenes own their
 * objects in flat lists, so moving a root to the persistent scene has to carry its descendants
 * across too.
 */
#include "platform/engine/Scene.h"

#include <algorithm>
#include <map>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

namespace engine {
namespace {
std::map<std::string, SceneManager::Builder, std::less<>>& Builders() {
    // Built on first use, so a Register call during static initialisation finds the map ready.
    static std::map<std::string, SceneManager::Builder, std::less<>> builders;
    return builders;
}
}  // namespace

void Scene::GetRootGameObjects(std::vector<GameObject*>& out) const {
    for (const auto& object : objects_) {
        if (!object->transform().parent()) out.push_back(object.get());
    }
}

void SceneManager::Register(std::string name, Builder builder) {
    Builders()[std::move(name)] = std::move(builder);
}

bool SceneManager::LoadScene(std::string_view name) {
    auto found = Builders().find(name);
    if (found == Builders().end()) {
        Log::Error("Scene '{}' cannot be loaded: no such scene is registered.", name);
        return false;
    }
    Runtime& runtime = Runtime::Current();
    if (runtime.inFrame_) {
        runtime.pendingSceneLoad_ = found->first;
        runtime.pendingSceneBuilder_ = found->second;
    } else {
        runtime.LoadSceneNow(found->first, found->second);
    }
    return true;
}

Scene& SceneManager::activeScene() {
    return Runtime::Current().activeScene();
}

void SceneManager::DontDestroyOnLoad(GameObject& object) {
    if (object.transform().parent()) {
        Log::Warning("'{}' is not a root object and cannot survive scene loads on its own.", object.name);
        return;
    }
    Runtime& runtime = Runtime::Current();
    runtime.MoveToScene(object, runtime.persistentScene());
}

void Runtime::MoveToScene(GameObject& root, Scene& scene) {
    Scene& from = root.scene();
    if (&from == &scene) return;
    std::vector<GameObject*> hierarchy;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* object = stack.back();
        stack.pop_back();
        hierarchy.push_back(object);
        for (Transform* child : object->transform().children()) stack.push_back(&child->gameObject());
    }
    // Keep creation order inside both scenes: stable partition, then move the tail across.
    auto moved = std::stable_partition(from.objects_.begin(), from.objects_.end(), [&](const auto& owned) {
        // False sends an object to the tail: with A, B, C, D and root B owning D, the list becomes
        // A, C, B, D and moved points at B.
        return std::find(hierarchy.begin(), hierarchy.end(), owned.get()) == hierarchy.end();
    });
    // scene_ is set first, because moving the pointer out leaves the old slot null.
    for (auto it = moved; it != from.objects_.end(); ++it) {
        (*it)->scene_ = &scene;
        scene.objects_.push_back(std::move(*it));
    }
    from.objects_.erase(moved, from.objects_.end());
}

}  // namespace engine
