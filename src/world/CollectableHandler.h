// The trigger on a spawned collectable: the rider or the bike passing through it collects it (a stunt
// jump only once the vehicle manager has seen the landing; until then it stays armed).
#pragma once

#include "platform/engine/Component.h"
#include "world/CollectableManager.h"

namespace engine {
class Renderer;
}

class CollectableHandler : public engine::Component {
public:
    CollectableHandler() { receivesFrameCallbacks_ = false; }

    CollectableManager::CollectableType collectableType = CollectableManager::CollectableType::Trophy;
    int id = 0;
    int mapId = 0;
    // Set while the camera is within reach; the manager switches the object on and off by it.
    bool IsActiveNearCamera = true;
    // Cleared to keep the manager from switching the object on.
    bool AllowedActive = true;
    bool hasBeenCollected = false;

    engine::Handle<engine::Transform> selfTransform;
    engine::Handle<engine::GameObject> selfObject;
    engine::Handle<engine::Renderer> selfRenderer;

    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void Awake() override;
};
