/*
 * Picks a quality level and, when adaptive, moves it one step at a time to suit the measured frame
 * time. Choose sets the start and clears the running average; ReportFrameTime then feeds that
 * average and judges it once the calm period has passed. All state is static, so the whole process
 * shares one level.
 */
#include "platform/render/RenderQuality.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "platform/engine/Log.h"

namespace engine {

namespace {

// Indexed by Level, as kNames is, so both keep the enum's order.
constexpr std::array<RenderQuality::Settings, 3> kLevels{{
    {0, 0, 1, 0.5f},      // low: no shadows, the scene at half the window's size
    {1024, 45, 1, 0.8f},  // medium
    {2048, 80, 4, 1.0f},  // high
}};
constexpr std::array<const char*, 3> kNames{"low", "medium", "high"};

// Frames to wait after a change (or at the start) before judging the new level; the average needs
// this long to forget the old one.
constexpr int kCalmFrames = 120;
// By the 120th frame the first one still weighs 0.97^119, under 3%.
constexpr float kAverageWeight = 0.03f;
// With a budget of 33.3 ms, averages above about 38.3 ms step down and below about 18.3 ms step
// up; the wide gap between keeps a level steady.
constexpr float kStepDownAbove = 1.15f;  // of the budget
constexpr float kStepUpBelow = 0.55f;

}  // namespace

const RenderQuality::Settings& RenderQuality::SettingsOf(Level level) {
    return kLevels[static_cast<size_t>(level)];
}

const char* RenderQuality::Name(Level level) {
    return kNames[static_cast<size_t>(level)];
}

std::optional<RenderQuality::Level> RenderQuality::Parse(std::string_view text) {
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (text == kNames[i]) return static_cast<Level>(i);
    }
    return std::nullopt;
}

bool RenderQuality::IsSoftwareRenderer(std::string_view glRenderer) {
    std::string lower(glRenderer);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* marker :
         {"llvmpipe", "softpipe", "swrast", "swiftshader", "software rasterizer", "lavapipe"}) {
        if (lower.find(marker) != std::string::npos) return true;
    }
    return false;
}

void RenderQuality::Choose(std::string_view setting, bool softwareRenderer, bool fixedFrameTimes) {
    averageFrameTime_ = 0;
    framesSinceChange_ = 0;
    if (const std::optional<Level> fixed = Parse(setting)) {
        level_ = *fixed;
        adaptive_ = false;
        return;
    }
    if (setting != "auto")
        Log::Warning("render.quality '{}' is not low, medium, high or auto; using auto.", setting);
    level_ = softwareRenderer ? Level::Low : Level::Medium;
    adaptive_ = !fixedFrameTimes;
}

void RenderQuality::ReportFrameTime(float seconds) {
    // Written as a negation so that NaN is rejected along with zero and negative times.
    if (!adaptive_ || !(seconds > 0)) return;
    // The first frame after a change seeds the average, so times from the old level do not carry
    // over.
    averageFrameTime_ = framesSinceChange_ == 0
                            ? seconds
                            : averageFrameTime_ + (seconds - averageFrameTime_) * kAverageWeight;
    if (++framesSinceChange_ < kCalmFrames) return;
    const int index = static_cast<int>(level_);
    int next = index;
    if (averageFrameTime_ > TargetFrameTime * kStepDownAbove) next = std::max(index - 1, 0);
    if (averageFrameTime_ < TargetFrameTime * kStepUpBelow) next = std::min(index + 1, 2);
    // Also taken at the lowest or highest level, where the clamp leaves nowhere to go; the count
    // is not reset, so the next frame is judged again.
    if (next == index) return;
    Log::Info("Render quality: {} -> {} (frames took {:.1f} ms).", Name(level_),
              Name(static_cast<Level>(next)), averageFrameTime_ * 1000);
    level_ = static_cast<Level>(next);
    framesSinceChange_ = 0;
}

}  // namespace engine
