// The animation subsystem: evaluates every enabled animator once a frame, in the runtime's animation
// phase (after Update and the frame's waits, before LateUpdate). The host adds it after the physics
// world so that animators, and the IK goals they take from bodies, see this frame's interpolated poses.
#pragma once

#include <vector>

#include "platform/engine/Runtime.h"

namespace engine {

class Animator;

class AnimationSystem final : public Subsystem {
public:
    AnimationSystem();
    ~AnimationSystem() override;
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    static AnimationSystem* Current() { return current_; }

    void Animate(float deltaTime) override;

    // ---- module-internal: animators register while enabled
    void Add(Animator& animator);
    void Remove(Animator& animator);
    int animatorCount() const { return static_cast<int>(animators_.size()); }

private:
    static inline AnimationSystem* current_ = nullptr;
    std::vector<Animator*> animators_;
};

}  // namespace engine
