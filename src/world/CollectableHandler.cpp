/*
 * Turns a trigger contact from the player or bike layer into a report to a manager. Trophies and
 * stars latch hasBeenCollected and report their id once, while stunt jumps pass the id to
 * VehicleManager without latching, so each new entry asks again.
 */
#include "world/CollectableHandler.h"

#include "platform/engine/Layers.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "vehicle/VehicleManager.h"

namespace {

bool IsRiderOrBike(const engine::GameObject& object) {
    const int layer = object.layer();
    return layer == engine::Layers::NameToLayer("Player") || layer == engine::Layers::NameToLayer("Bike");
}

}  // namespace

void CollectableHandler::Awake() {
    selfTransform = &transform();
    selfObject = &gameObject();
    selfRenderer = GetComponent<engine::Renderer>();
}

void CollectableHandler::OnTriggerEnter(engine::Collider& other) {
    if (hasBeenCollected || !IsRiderOrBike(other.gameObject())) return;
    if (collectableType == CollectableManager::CollectableType::StuntJump) {
        if (VehicleManager::Instance) VehicleManager::Instance->DoValidateJump(id);
        return;
    }
    // Set before the call, because OnCollectableCollected ends by destroying this object.
    hasBeenCollected = true;
    if (CollectableManager::instance) CollectableManager::instance->OnCollectableCollected(id);
}
