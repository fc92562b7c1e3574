// Scalar maths in the engine's conventions: floats, angles in degrees, Lerp clamps t to 0..1 and
// rounding to integers sends halves to the even neighbour. Everything here is inline: it is on every
// per-frame path of the game.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace engine::Mathf {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The smallest positive float (a denormal), as engines define it; not the machine epsilon.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

// --- thin wrappers ----------------------------------------------------------------------------
// The type of the first argument decides the type of Min/Max/Clamp, so Clamp(speed, 0, 10) stays
// float and Clamp(count, 0, 10) stays int.
template <typename T>
requires std::is_arithmetic_v<T>
constexpr T Abs(T value) {
    return value < T(0) ? -value : value;
}
template <typename T>
requires std::is_arithmetic_v<T>
constexpr T Min(T a, std::type_identity_t<T> b) {
    return a < b ? a : b;
}
template <typename T>
requires std::is_arithmetic_v<T>
constexpr T Max(T a, std::type_identity_t<T> b) {
    return a > b ? a : b;
}
template <typename T>
requires std::is_arithmetic_v<T>
constexpr T Clamp(T value, std::type_identity_t<T> min, std::type_identity_t<T> max) {
    return value < min ? min : (value > max ? max : value);
}
constexpr float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

inline float Sqrt(float f) {
    return std::sqrt(f);
}
inline float Pow(float f, float p) {
    return std::pow(f, p);
}
inline float Exp(float f) {
    return std::exp(f);
}
inline float Log(float f) {
    return std::log(f);
}
inline float Sin(float radians) {
    return std::sin(radians);
}
inline float Cos(float radians) {
    return std::cos(radians);
}
inline float Tan(float radians) {
    return std::tan(radians);
}
inline float Asin(float f) {
    return std::asin(f);
}
inline float Acos(float f) {
    return std::acos(f);
}
inline float Atan(float f) {
    return std::atan(f);
}
inline float Atan2(float y, float x) {
    return std::atan2(y, x);
}
inline float Floor(float f) {
    return std::floor(f);
}
inline float Ceil(float f) {
    return std::ceil(f);
}

// 1 for zero and positive values, -1 for negative ones.
constexpr float Sign(float f) {
    return f >= 0.0f ? 1.0f : -1.0f;
}

// --- rounding ---------------------------------------------------------------------------------
// Halves go to the even neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -1.5 -> -2), whatever the FPU
// rounding mode is.
inline float Round(float f) {
    if (std::fabs(f - std::trunc(f)) == 0.5f) return 2.0f * std::round(f * 0.5f);
    return std::round(f);
}

namespace detail {
// Float to int without undefined behaviour: saturates at the int range, NaN gives 0.
inline int SaturatingToInt(float f) {
    if (std::isnan(f)) return 0;
    if (f >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (f < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(f);
}
}  // namespace detail

inline int RoundToInt(float f) {
    return detail::SaturatingToInt(Round(f));
}
inline int FloorToInt(float f) {
    return detail::SaturatingToInt(std::floor(f));
}
inline int CeilToInt(float f) {
    return detail::SaturatingToInt(std::ceil(f));
}

// |b - a| < max(1e-6 * max(|a|, |b|), 8 * Epsilon).
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < Max(1e-6f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

// --- interpolation ----------------------------------------------------------------------------
constexpr float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
constexpr float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
// Where value lies between a and b, clamped to 0..1; 0 when a == b.
constexpr float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}
// Hermite ease between from and to.
constexpr float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}
// Steps current towards target by at most maxDelta, never past it.
constexpr float MoveTowards(float current, float target, float maxDelta) {
    if (Abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

// --- wrapping and angles ----------------------------------------------------------------------
// t wrapped into 0..length (also for negative t: Repeat(-1, 3) == 2).
inline float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// Goes 0 -> length -> 0 as t grows.
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}
// The shortest signed difference target - current, in -180..180.
inline float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}
// current + Clamp01(t) * DeltaAngle(current, target); the result is not wrapped (350 -> 10 at
// t = 0.5 gives 360).
inline float LerpAngle(float current, float target, float t) {
    return current + DeltaAngle(current, target) * Clamp01(t);
}
// MoveTowards along the shortest way round; lands exactly on current + DeltaAngle when close.
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

// Critically damped spring towards target; currentVelocity is the caller's state between calls.
inline float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;
    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot the real target.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        currentVelocity = 0.0f;
    }
    return output;
}

}  // namespace engine::Mathf
