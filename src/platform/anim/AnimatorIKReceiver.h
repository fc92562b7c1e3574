// Components on an animator's object that implement this hear the IK pass: after the animation of a
// frame is written and before the IK goals are solved, so they can set goals from where things are
// drawn this frame.
#pragma once

namespace engine {

class AnimatorIKReceiver {
public:
    virtual ~AnimatorIKReceiver() = default;
    virtual void OnAnimatorIK(int layerIndex) = 0;
};

}  // namespace engine
