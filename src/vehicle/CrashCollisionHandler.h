// The bike's crash trigger: world geometry entering it (anything not on the "Player" or "Bike"
// layers) asks the rider whether this contact is a crash, and while any is inside, the bike knows its
// body touches the world.
#pragma once

#include "platform/engine/Component.h"

class BikeControl;

class CrashCollisionHandler : public engine::Component {
public:
    engine::Handle<BikeControl> SelfBikeControl;
    int TotalWorldCollisions = 0;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    void Update() override;

private:
    static bool IsWorld(const engine::Collider& other);
};
