// Tweens: a value animated from `from` to `to` over `duration` seconds after `delay`, shaped by a
// method and a curve, played once, looped or ping-ponged. A tween plays while it is enabled; a tween
// played once disables itself when it reaches its end and then runs its finished callbacks. With
// `ignoreTimeScale` (the default) it runs on real time and keeps going while the game is paused.
//
// Subclasses animate one thing: TweenAlpha, TweenColor, TweenScale, TweenPosition.
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {

class Tween : public Component {
public:
    enum class Style { Once, Loop, PingPong };
    enum class Method { Linear, EaseIn, EaseOut, EaseInOut, BounceIn, BounceOut };
    // A point of the curve that maps the eased factor (time) to the applied factor (value).
    struct CurveKey {
        float time = 0, value = 0;
    };

    float duration = 1;
    float delay = 0;
    Style style = Style::Once;
    Method method = Method::Linear;
    // Piecewise linear, keys in increasing time; the default leaves the factor as it is.
    std::vector<CurveKey> curve = {{0, 0}, {1, 1}};
    bool ignoreTimeScale = true;
    std::vector<std::function<void()>> onFinished;

    // Plays towards `to` (forward) or back towards `from` (reverse) from the current factor, enabling
    // the tween if needed; the delay starts again when the tween was not already playing.
    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    void Play(bool forward);
    // Back to the start of the current direction (`from` when playing forward) and applies it.
    void ResetToBeginning();
    // Applies the value at `factor` (0..1) at once.
    void Sample(float factor, bool isFinished);

    // 0 at `from`, 1 at `to`.
    float tweenFactor() const { return factor_; }
    bool isPlayingForward() const { return direction_ > 0; }
    // The factor after the method and the curve.
    float Shape(float factor) const;

protected:
    void OnEnable() override;
    void Update() override;
    // Applies the animated value for an already-shaped factor.
    virtual void OnUpdate(float factor, bool isFinished) = 0;

private:
    float factor_ = 0;
    float direction_ = 1;
    double startTime_ = 0;
    bool started_ = false;
};

}  // namespace engine
