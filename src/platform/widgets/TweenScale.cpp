/*
 * Overwrites all three axes of the local scale on each sample.
 */
#include "platform/widgets/TweenScale.h"

#include "platform/engine/Transform.h"

namespace engine {

void TweenScale::OnUpdate(float factor, bool /*isFinished*/) {
    transform().SetLocalScale(Vector3::LerpUnclamped(from, to, factor));
}

}  // namespace engine
