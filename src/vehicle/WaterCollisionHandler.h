// The bike drowning: a water trigger slows the bike to a crawl at once with a splash, the engine
// floods over half a second under heavy drag, and then the game flow flips the bike back.
#pragma once

#include "platform/engine/Component.h"

namespace engine {
class Rigidbody;
}

class WaterCollisionHandler : public engine::Component {
public:
    static constexpr float MaxWaterSpeed = 5;

    bool IsTouchingWater = false;
    bool HasScriptTriggered = false;
    engine::Handle<engine::Rigidbody> SelfRigidbody;
    float EngineHydroLockPercent = 0;  // 0..1

    void OnWaterCollisionEnter();
    void OnWaterCollisionExit();
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;
};
