// Scales the object's transform (local scale).
#pragma once

#include "platform/engine/Vector.h"
#include "platform/widgets/Tween.h"

namespace engine {

class TweenScale : public Tween {
public:
    Vector3 from = Vector3::one;
    Vector3 to = Vector3::one;

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

}  // namespace engine
