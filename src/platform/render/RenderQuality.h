// How much the renderer draws: three levels that change only what is drawn (the size the scene is
// drawn at, the sun's shadow map, its size, reach and filtering), never what the game simulates, so a replay
// is the same at every level.
//
// The setting "render.quality" reads "low", "medium", "high" or "auto" (the default). A fixed level
// is used as it is. "auto" starts at low on a software renderer (detected from the GL renderer
// string) and at medium elsewhere, and then follows the measured frame time: frames slower than the
// budget step down, frames well inside it step up, with a long calm period between steps so the
// picture does not flicker between levels. Runs with fixed frame times (headless, scripted) never
// adapt: their level is decided once, before the first frame.
//
// The level is the renderer's alone; the game's graphics tier (which the traffic reads) does not
// depend on it.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

class RenderQuality {
public:
    enum class Level { Low, Medium, High };

    struct Settings {
        int shadowMapSize;     // texels per side; 0 = no shadows
        float shadowDistance;  // the shadowed square reaches this far round the view's focus
        int shadowFilterTaps;  // filtered lookups per shaded point (softer edges with more)
        float renderScale;     // the scene is drawn at this fraction of the window's size
    };
    static const Settings& SettingsOf(Level level);

    static Level level() { return level_; }
    static const Settings& settings() { return SettingsOf(level_); }
    static void Set(Level level) { level_ = level; }

    static const char* Name(Level level);
    // "low", "medium", "high"; nothing for anything else (including "auto").
    static std::optional<Level> Parse(std::string_view text);
    // llvmpipe, softpipe, swrast, SwiftShader and the like.
    static bool IsSoftwareRenderer(std::string_view glRenderer);

    // Decides the starting level from the setting and the renderer, and whether it may adapt.
    static void Choose(std::string_view setting, bool softwareRenderer, bool fixedFrameTimes);
    static bool adaptive() { return adaptive_; }
    // Fed with the real duration of each frame while adaptive; changes the level now and then.
    static void ReportFrameTime(float seconds);

    // Frame budget the automatic level keeps to.
    static constexpr float TargetFrameTime = 1.0f / 30;

private:
    static inline Level level_ = Level::High;  // until Choose decides
    static inline bool adaptive_ = false;
    static inline float averageFrameTime_ = 0;
    static inline int framesSinceChange_ = 0;
};

}  // namespace engine
