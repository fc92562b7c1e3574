// Replays the tween and the sprite animation of its object each time the object shows, and, with
// AutoReplay, again every AutoReplayDelay seconds while it stays shown.
#pragma once

#include "platform/engine/Component.h"

namespace engine {
class SpriteAnimation;
class Tween;
}  // namespace engine

class TweenOnEnable : public engine::Component {
public:
    engine::Handle<engine::Tween> SelfTween;
    engine::Handle<engine::SpriteAnimation> SelfSpriteAnimationList;
    bool AutoReplay = false;
    float AutoReplayDelay = 0;
    float TimeSincePlay = 0;

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void Replay();
};
