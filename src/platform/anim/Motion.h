// What an animator state plays: a clip, or a blend tree of further motions. Sampling adds the motion's
// rotations, weighted, into a pose at a point of its cycle (0..1).
#pragma once

#include <string_view>

#include "platform/anim/HumanPose.h"

namespace engine {

class AnimatorParameters;

class Motion {
public:
    virtual ~Motion() = default;
    // Seconds of one cycle with the parameters as they are.
    virtual float Length(const AnimatorParameters& parameters) const = 0;
    virtual bool IsLooping() const = 0;
    virtual void Sample(const AnimatorParameters& parameters, float normalizedTime, float weight,
                        HumanPose& pose) const = 0;
};

}  // namespace engine
