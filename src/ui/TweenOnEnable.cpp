/*
 * Looks up two optional components once, then restarts both from their beginning through one
 * routine, which showing the object and the repeat timer share.
 */
#include "ui/TweenOnEnable.h"

#include "platform/engine/Time.h"
#include "platform/widgets/SpriteAnimation.h"
#include "platform/widgets/Tween.h"

void TweenOnEnable::Awake() {
    SelfTween = GetComponent<engine::Tween>();
    SelfSpriteAnimationList = GetComponent<engine::SpriteAnimation>();
}

void TweenOnEnable::OnEnable() {
    Replay();
}

void TweenOnEnable::Update() {
    if (!AutoReplay) return;
    TimeSincePlay += engine::Time::deltaTime();
    if (TimeSincePlay >= AutoReplayDelay) Replay();
}

void TweenOnEnable::Replay() {
    if (engine::Tween* tween = SelfTween.get()) {
        tween->ResetToBeginning();
        tween->PlayForward();
    }
    if (engine::SpriteAnimation* animation = SelfSpriteAnimationList.get()) {
        animation->ResetToBeginning();
        animation->Play();
    }
    // Cleared here rather than in Update, so a replay on showing also begins a full
    // AutoReplayDelay.
    TimeSincePlay = 0;
}
