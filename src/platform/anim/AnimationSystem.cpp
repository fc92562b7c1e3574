#include "platform/anim/AnimationSystem.h"

#include <algorithm>

#include "platform/anim/Animator.h"

namespace engine {

AnimationSystem::AnimationSystem() {
    current_ = this;
    if (Runtime::Exists()) Runtime::Current().AddSubsystem(this);
    // Animators enabled before the system existed join now.
    if (Runtime::Exists()) {
        std::vector<Animator*> existing;
        Runtime::Current().FindObjectsOfType(existing);
        for (Animator* animator : existing)
            if (animator->enabled()) Add(*animator);
    }
}

AnimationSystem::~AnimationSystem() {
    if (Runtime::Exists()) Runtime::Current().RemoveSubsystem(this);
    if (current_ == this) current_ = nullptr;
}

void AnimationSystem::Add(Animator& animator) {
    if (std::find(animators_.begin(), animators_.end(), &animator) == animators_.end())
        animators_.push_back(&animator);
}

void AnimationSystem::Remove(Animator& animator) {
    std::erase(animators_, &animator);
}

void AnimationSystem::Animate(float deltaTime) {
    // Index loop: an IK receiver may disable an animator (and so remove it) during the pass.
    for (size_t i = 0; i < animators_.size(); ++i) animators_[i]->Evaluate(deltaTime);
}

}  // namespace engine
