// The models of the collectables, built in code: a gold trophy cup, a five-pointed star and a hoop
// marking a stunt jump, each lit with its own glow so it reads at the 200 units it stays switched on
// for, and a beam of light (the glow template) rising from each collectable above the rooftops. Every
// model carries a trigger sphere on the "Collectable" layer; the manager adds the handler.
#pragma once

#include <memory>

#include "platform/engine/Prefab.h"
#include "world/CollectableManager.h"

class CollectableModels {
public:
    // The template of one type's model.
    static std::shared_ptr<engine::Prefab> Model(CollectableManager::CollectableType type);
    // The glow attached to every spawned collectable.
    static std::shared_ptr<engine::Prefab> Glow();
    // Gives every type of `manager` its model and the manager its glow.
    static void Assign(CollectableManager& manager);
};
