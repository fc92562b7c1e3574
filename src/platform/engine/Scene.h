// Scenes: the objects loaded together. A scene is built by a builder function registered by name;
// loading a scene again destroys the previous scene's objects, except those marked to survive loads
// (they live in the persistent scene).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"

namespace engine {

class Scene {
public:
    const std::string& name() const { return name_; }
    bool isPersistent() const { return persistent_; }
    // Objects in creation order (children included).
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    void GetRootGameObjects(std::vector<GameObject*>& out) const;

private:
    friend class Runtime;
    friend class GameObject;
    Scene(std::string name, bool persistent) : name_(std::move(name)), persistent_(persistent) {}

    std::string name_;
    bool persistent_;
    std::vector<std::unique_ptr<GameObject>> objects_;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    static void Register(std::string name, Builder builder);
    // Destroys the active scene's objects (not the persistent ones) and builds the named scene. Called
    // during a frame, the switch happens at the end of that frame. False for an unknown name.
    static bool LoadScene(std::string_view name);
    static Scene& activeScene();
    // Moves a root object (and its children) to the persistent scene.
    static void DontDestroyOnLoad(GameObject& object);
};

}  // namespace engine
