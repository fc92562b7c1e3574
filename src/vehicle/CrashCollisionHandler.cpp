/*
 * Keeps a running count of the world colliders inside the trigger; entry and exit change it, and
 * each Update turns it into the bike's BikeTouchingGround. An entry also reaches the rider at
 * once, along with whether the collider is tagged Sand.
 */
#include "vehicle/CrashCollisionHandler.h"

#include "platform/engine/Layers.h"
#include "platform/physics/Collider.h"
#include "vehicle/BikeAnimation.h"
#include "vehicle/BikeControl.h"

bool CrashCollisionHandler::IsWorld(const engine::Collider& other) {
    static const int player = engine::Layers::NameToLayer("Player");
    static const int bike = engine::Layers::NameToLayer("Bike");
    const int layer = other.gameObject().layer();
    return layer != player && layer != bike;
}

void CrashCollisionHandler::OnTriggerEnter(engine::Collider& other) {
    if (!IsWorld(other)) return;
    ++TotalWorldCollisions;
    BikeControl* bike = SelfBikeControl.get();
    if (BikeAnimation* rider = bike ? bike->bikeAnimation.get() : nullptr)
        rider->OnBikeCrash(other.gameObject().CompareTag("Sand"));
}

void CrashCollisionHandler::OnTriggerExit(engine::Collider& other) {
    if (!IsWorld(other)) return;
    // Uses the same layer test as the entry, so the two balance: with two colliders inside, one
    // leaving gives 1 and the flag stays true.
    --TotalWorldCollisions;
}

void CrashCollisionHandler::Update() {
    if (BikeControl* bike = SelfBikeControl.get()) bike->BikeTouchingGround = TotalWorldCollisions > 0;
}
