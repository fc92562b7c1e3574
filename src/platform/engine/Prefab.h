// Templates (prefabs): a data record readable without instantiating it (a bike's price, a collectable's
// model) plus a factory that builds the object hierarchy from it. Instantiate runs the factory; live
// objects are never cloned.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/GameObject.h"

namespace engine {

class Prefab {
public:
    explicit Prefab(std::string name) : name(std::move(name)) {}
    virtual ~Prefab() = default;
    std::string name;

    // Adds components and children to `root` (already named and placed).
    virtual void Build(GameObject& root) const = 0;
};

template <typename Data>
class Template : public Prefab {
public:
    using Factory = std::function<void(GameObject& root, const Data& data)>;
    Template(std::string name, Data data, Factory factory)
        : Prefab(std::move(name)), data(std::move(data)), factory_(std::move(factory)) {}

    Data data;
    void Build(GameObject& root) const override {
        if (factory_) factory_(root, data);
    }

private:
    Factory factory_;
};

// Builds a new object from the template. Awake and OnEnable of the whole hierarchy run once the
// factory has finished, so components see the values the factory assigned.
GameObject* Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);

}  // namespace engine
