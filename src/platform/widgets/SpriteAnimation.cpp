/*
 * Counts real time into frame steps and shows the resulting name through the Sprite on the same
 * object.
 */
#include "platform/widgets/SpriteAnimation.h"

#include "platform/engine/Time.h"
#include "platform/widgets/Sprite.h"

namespace engine {

void SpriteAnimation::ResetToBeginning() {
    index_ = 0;
    elapsed_ = 0;
    ShowFrame();
}

void SpriteAnimation::ShowFrame() {
    if (frames.empty()) return;
    // The list is public and may have become shorter since the last step.
    if (index_ >= static_cast<int>(frames.size())) index_ = 0;
    if (Sprite* sprite = GetComponent<Sprite>()) sprite->SetSpriteName(frames[static_cast<size_t>(index_)]);
}

void SpriteAnimation::Update() {
    if (!playing_ || frames.empty() || framesPerSecond <= 0) return;
    elapsed_ += Time::unscaledDeltaTime();
    const float frameTime = 1.0f / framesPerSecond;
    bool changed = false;
    // At 10 frames per second, 0.25 seconds advances two frames and carries 0.05 over.
    while (elapsed_ >= frameTime && playing_) {
        elapsed_ -= frameTime;
        if (index_ + 1 < static_cast<int>(frames.size())) {
            ++index_;
        } else if (loop) {
            index_ = 0;
        } else {
            // index_ stays on the last frame.
            playing_ = false;
        }
        changed = true;
    }
    if (changed) ShowFrame();
}

}  // namespace engine
