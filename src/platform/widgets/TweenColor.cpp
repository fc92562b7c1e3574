/*
 * Blends unclamped between the two colours; without a Widget nothing happens.
 */
#include "platform/widgets/TweenColor.h"

#include "platform/widgets/Widget.h"

namespace engine {

void TweenColor::OnUpdate(float factor, bool /*isFinished*/) {
    if (Widget* widget = GetComponent<Widget>()) widget->SetColor(Color::LerpUnclamped(from, to, factor));
}

}  // namespace engine
