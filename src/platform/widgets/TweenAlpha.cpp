/*
 * Blends unclamped between the two alphas; an object without a WidgetRect is left alone.
 */
#include "platform/widgets/TweenAlpha.h"

#include "platform/widgets/WidgetRect.h"

namespace engine {

void TweenAlpha::OnUpdate(float factor, bool /*isFinished*/) {
    if (WidgetRect* rect = GetComponent<WidgetRect>()) rect->SetAlpha(Mathf::LerpUnclamped(from, to, factor));
}

}  // namespace engine
