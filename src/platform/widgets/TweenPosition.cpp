/*
 * Overwrites the whole local position, so other moves do not add up.
 */
#include "platform/widgets/TweenPosition.h"

#include "platform/engine/Transform.h"

namespace engine {

void TweenPosition::OnUpdate(float factor, bool /*isFinished*/) {
    transform().SetLocalPosition(Vector3::LerpUnclamped(from, to, factor));
}

}  // namespace engine
