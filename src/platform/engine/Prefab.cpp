/*
 * Creates the root, then lets the template fill it, all inside an AwakeBatch that must open before
 * the root exists and stay open until Build returns.
 */
#include "platform/engine/Prefab.h"

#include "platform/engine/Runtime.h"

namespace engine {

GameObject* Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation, Transform* parent) {
    Runtime::AwakeBatch batch;
    GameObject* root = GameObject::Create(prefab.name, parent);
    // Placed before Build, so the factory can read the root's position.
    root->transform().SetPositionAndRotation(position, rotation);
    prefab.Build(*root);
    return root;
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
    Runtime::AwakeBatch batch;
    GameObject* root = GameObject::Create(prefab.name, parent);
    prefab.Build(*root);
    return root;
}

}  // namespace engine
