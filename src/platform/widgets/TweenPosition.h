// Moves the object's transform (local position, in UI units under a widget root).
#pragma once

#include "platform/engine/Vector.h"
#include "platform/widgets/Tween.h"

namespace engine {

class TweenPosition : public Tween {
public:
    Vector3 from;
    Vector3 to;

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

}  // namespace engine
