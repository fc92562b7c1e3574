// A driven wheel's skid-mark emitter: while enabled, each physics step it lays a mark where the tyre
// slides sideways harder than startSlipValue, chained to its previous mark, into the scene's single
// Skidmarks renderer. Without one it logs once and never draws.
#pragma once

#include "platform/engine/Component.h"

namespace engine {
class Rigidbody;
class WheelCollider;
}  // namespace engine

class Skidmarks;

class WheelSkidmarks : public engine::Component {
public:
    static constexpr float MarkWidth = 0.275f;

    engine::Handle<engine::GameObject> skidCaller;  // the bike's root object (its body's velocity)
    float startSlipValue = 0.4f;
    engine::Handle<Skidmarks> skidmarks;
    int lastSkidmark = -1;
    engine::Handle<engine::WheelCollider> wheel_col;

protected:
    void Start() override;
    void FixedUpdate() override;
    void OnDisable() override;

private:
    engine::Handle<engine::Rigidbody> callerBody_;
};
