// A keyboard boost for builds with a keyboard: on its key, a push along the body's forward axis while
// the body is slower than maxVelocity (metres per second). Impulse mode pushes once per key press with
// a velocity change; Acceleration mode pushes every physics step while the key is held.
#pragma once

#include "platform/engine/Component.h"
#include "platform/input/KeyCode.h"

namespace engine {
class Rigidbody;
}

class VehicleNitro : public engine::Component {
public:
    enum class Mode { Acceleration = 0, Impulse = 1 };

    Mode mode = Mode::Acceleration;
    float value = 10;
    float maxVelocity = 50;
    int key = 'n';
    engine::Handle<engine::Rigidbody> m_rigidbody;

protected:
    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;

private:
    bool BelowMaxVelocity() const;
};
