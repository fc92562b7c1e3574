/*
 * Carries the window's placement from one run to the next as integers in the preference store.
 * Restore reads what Remember wrote under the same keys. A missing or out-of-range size leaves the
 * default options, apart from the title.
 */
#include "app/WindowPlacement.h"

#include "platform/engine/Application.h"
#include "platform/storage/PreferenceStore.h"

namespace app {
namespace {

constexpr const char* WidthKey = "WindowWidth";
constexpr const char* HeightKey = "WindowHeight";
constexpr const char* XKey = "WindowX";
constexpr const char* YKey = "WindowY";
constexpr const char* FullscreenKey = "WindowFullscreen";
constexpr int MinimumSide = 160, MaximumSide = 16384;

}  // namespace

engine::WindowHost::Options WindowPlacement::Restore() {
    engine::WindowHost::Options options;
    options.title = engine::Application::productName();
    const engine::PreferenceStore& store = engine::PreferenceStore::Get();
    if (!store.HasKey(WidthKey) || !store.HasKey(HeightKey)) return options;
    const int width = store.GetInt(WidthKey), height = store.GetInt(HeightKey);
    // A size no window could have had is a damaged value: fit the display instead.
    if (width < MinimumSide || height < MinimumSide || width > MaximumSide || height > MaximumSide)
        return options;
    options.width = width;
    options.height = height;
    // The position needs both halves and is not range-checked: a window on a display left of the
    // main one has a negative x.
    if (store.HasKey(XKey) && store.HasKey(YKey)) {
        options.x = store.GetInt(XKey);
        options.y = store.GetInt(YKey);
    }
    options.fullscreen = store.GetInt(FullscreenKey) != 0;
    return options;
}

void WindowPlacement::Remember(const engine::WindowHost& window) {
    const engine::WindowHost::Placement placement = window.placement();
    engine::PreferenceStore& store = engine::PreferenceStore::Get();
    // A window that reports a side of 0 keeps the size and position stored before, while the
    // fullscreen flag below is still updated.
    if (placement.width > 0 && placement.height > 0) {
        store.SetInt(WidthKey, placement.width);
        store.SetInt(HeightKey, placement.height);
        store.SetInt(XKey, placement.x);
        store.SetInt(YKey, placement.y);
    }
    store.SetInt(FullscreenKey, placement.fullscreen ? 1 : 0);
}

}  // namespace app
