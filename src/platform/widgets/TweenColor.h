// Blends the colour (alpha included) of the widget on the same object.
#pragma once

#include "platform/engine/Color.h"
#include "platform/widgets/Tween.h"

namespace engine {

class TweenColor : public Tween {
public:
    Color from = Color::white;
    Color to = Color::white;

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

}  // namespace engine
