// Frame time as the game reads it. The runtime writes these once per frame and per fixed step.
#pragma once

#include <cstdint>

namespace engine {

class Time {
public:
    // Scaled by timeScale; inside a fixed step it is the fixed step.
    static float deltaTime() { return deltaTime_; }
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    static float timeScale() { return timeScale_; }
    // 0 pauses scaled time, scaled waits and fixed steps; real-time waits go on.
    static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    static float fixedDeltaTime() { return fixedDeltaTime_; }
    static void SetFixedDeltaTime(float step) { fixedDeltaTime_ = step > 0.0001f ? step : 0.0001f; }
    static int maximumFixedStepsPerFrame() { return maxFixedSteps_; }
    static void SetMaximumFixedStepsPerFrame(int steps) { maxFixedSteps_ = steps < 1 ? 1 : steps; }
    static float time() { return static_cast<float>(time_); }
    static double timeAsDouble() { return time_; }
    static float unscaledTime() { return static_cast<float>(unscaledTime_); }
    static double unscaledTimeAsDouble() { return unscaledTime_; }
    static float realtimeSinceStartup() { return static_cast<float>(unscaledTime_); }
    static float fixedTime() { return static_cast<float>(fixedTime_); }
    static float timeSinceLevelLoad() { return static_cast<float>(time_ - levelLoadTime_); }
    static int64_t frameCount() { return frameCount_; }
    static bool inFixedTimeStep() { return inFixedStep_; }
    // A long hitch counts as at most this much game time.
    static constexpr float maximumDeltaTime = 1.0f / 3.0f;

private:
    friend class Runtime;
    static void Reset();

    static inline float deltaTime_ = 0;
    static inline float unscaledDeltaTime_ = 0;
    static inline float timeScale_ = 1;
    static inline float fixedDeltaTime_ = 0.02f;
    static inline int maxFixedSteps_ = 8;
    static inline double time_ = 0;
    static inline double unscaledTime_ = 0;
    static inline double fixedTime_ = 0;
    static inline double levelLoadTime_ = 0;
    static inline int64_t frameCount_ = 0;
    static inline bool inFixedStep_ = false;
};

}  // namespace engine
