// Fades the alpha of the widget or panel on the same object.
#pragma once

#include "platform/widgets/Tween.h"

namespace engine {

class TweenAlpha : public Tween {
public:
    float from = 1;
    float to = 1;

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

}  // namespace engine
