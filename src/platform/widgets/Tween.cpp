/*
 * Each Update moves factor_ by the elapsed share of the duration, in the sign of direction_, then
 * wraps, reflects or ends it according to the style. Sample passes the factor through the easing
 * method and the curve and hands the result to the subclass. started_ marks whether the delay has
 * been scheduled, so clearing it makes the next Update schedule the delay afresh.
 */
#include "platform/widgets/Tween.h"

#include <cmath>

#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"

namespace engine {
namespace {

// The classic bounce ease: four parabolic hops of falling height.
float Bounce(float t) {
    // 7.5625 is 2.75 squared, so each hop meets the next at 1: the second ends at 7.5625 * (0.5 /
    // 2.75)^2 + 0.75 = 1.
    const auto hop = [](float x, float centre, float floor) {
        x -= centre;
        return 7.5625f * x * x + floor;
    };
    if (t < 1 / 2.75f) return hop(t, 0, 0);
    if (t < 2 / 2.75f) return hop(t, 1.5f / 2.75f, 0.75f);
    if (t < 2.5f / 2.75f) return hop(t, 2.25f / 2.75f, 0.9375f);
    return hop(t, 2.625f / 2.75f, 0.984375f);
}

float EvaluateCurve(const std::vector<Tween::CurveKey>& keys, float t) {
    if (keys.empty()) return t;
    if (t <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const Tween::CurveKey& a = keys[i - 1];
        const Tween::CurveKey& b = keys[i];
        if (t <= b.time)
            return b.time > a.time ? Mathf::LerpUnclamped(a.value, b.value, (t - a.time) / (b.time - a.time))
                                   : b.value;
    }
    return keys.back().value;
}

}  // namespace

float Tween::Shape(float t) const {
    t = Mathf::Clamp01(t);
    switch (method) {
        case Method::Linear:
            break;
        case Method::EaseIn:
            t = 1 - std::sin(0.5f * Mathf::PI * (1 - t));
            break;
        case Method::EaseOut:
            t = std::sin(0.5f * Mathf::PI * t);
            break;
        case Method::EaseInOut:
            t = 0.5f - 0.5f * std::cos(Mathf::PI * t);
            break;
        case Method::BounceIn:
            t = 1 - Bounce(1 - t);
            break;
        case Method::BounceOut:
            t = Bounce(t);
            break;
    }
    // Only the input is clamped; curve values may leave 0..1, and the subclasses blend unclamped
    // so that such an overshoot shows.
    return EvaluateCurve(curve, t);
}

void Tween::Sample(float factor, bool isFinished) {
    OnUpdate(Shape(factor), isFinished);
}

void Tween::Play(bool forward) {
    direction_ = forward ? 1.0f : -1.0f;
    if (!enabled()) {
        started_ = false;
        SetEnabled(true);
    }
    // Applies the current value at once, so it already shows during the delay.
    Sample(factor_, false);
}

void Tween::ResetToBeginning() {
    started_ = false;
    factor_ = direction_ < 0 ? 1.0f : 0.0f;
    Sample(factor_, false);
}

void Tween::OnEnable() {
    started_ = false;
}

void Tween::Update() {
    // The delta and the clock must come from the same time source, or the delay and the motion
    // would disagree under time scaling.
    const float delta = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    const double now = ignoreTimeScale ? Time::unscaledTimeAsDouble() : Time::timeAsDouble();
    if (!started_) {
        // The frame that starts the tween counts from its own beginning: its delta is not applied.
        started_ = true;
        startTime_ = now + delay;
        return;
    }
    if (now < startTime_) return;
    const float step = duration > 0 ? delta / duration : 1.0f;
    factor_ += direction_ * step;

    if (style == Style::Loop) {
        // Keeps the excess, so 1.25 goes on at 0.25 and, in reverse, -0.25 goes on at 0.75.
        if (factor_ > 1) factor_ -= std::floor(factor_);
        if (factor_ < 0) factor_ -= std::floor(factor_);
    } else if (style == Style::PingPong) {
        if (factor_ > 1) {
            // Reflects the excess off the end: 1.25 becomes 0.75, now moving back.
            factor_ = 1 - (factor_ - std::floor(factor_));
            direction_ = -direction_;
        } else if (factor_ < 0) {
            factor_ = -factor_;
            factor_ -= std::floor(factor_);
            direction_ = -direction_;
        }
    }

    if (style == Style::Once && (duration <= 0 || (direction_ > 0 ? factor_ >= 1 : factor_ <= 0))) {
        factor_ = Mathf::Clamp01(factor_);
        Sample(factor_, true);
        // Disabling comes before the callbacks so that a callback can call Play again; disabling
        // afterwards would stop the restarted tween.
        SetEnabled(false);
        for (const auto& callback : onFinished) {
            if (callback) callback();
        }
        return;
    }
    Sample(factor_, false);
}

}  // namespace engine
