/*
 * Forwards a component's requests to its object and to the current Runtime, which owns the
 * enabling and sequence work.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Runtime.h"

namespace engine {

Transform& Component::transform() const {
    return gameObject_->transform();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroying_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The new flag is already stored, but the runtime is not told while the object is inactive,
    // not yet awoken or being destroyed.
    if (destroying_ || !gameObject_->activeInHierarchy() || !awoken_) return;
    Runtime& runtime = Runtime::Current();
    Runtime::CallbackScope scope(runtime);
    if (enabled) {
        runtime.EnableComponent(*this);
    } else {
        runtime.DisableComponent(*this);
    }
}

SequenceHandle Component::StartSequence(Sequence sequence) {
    return Runtime::Current().StartSequence(*this, std::move(sequence));
}

void Component::StopAllSequences() {
    Runtime::Current().StopSequencesOf(*this);
}

}  // namespace engine
