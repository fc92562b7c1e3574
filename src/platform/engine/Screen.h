// Screen metrics: size in pixels, density, safe area and orientation (all overridable for tests; the
// window backend keeps them current).
#pragma once

#include "platform/engine/Rect.h"

namespace engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

class Screen {
public:
    static int width() { return width_; }
    static int height() { return height_; }
    static float dpi() { return dpi_; }
    // Without a set area this is the whole screen, worked out on each call, so it follows later
    // size changes.
    static Rect safeArea() { return hasSafeArea_ ? safeArea_ : Rect{0, 0, float(width_), float(height_)}; }
    static ScreenOrientation orientation() { return orientation_; }

    // Sizes below 1 become 1, so a division by width or height never meets zero: SetSize(0, 720)
    // stores 1 by 720.
    static void SetSize(int width, int height) {
        width_ = width > 0 ? width : 1;
        height_ = height > 0 ? height : 1;
    }
    static void SetDpi(float dpi) { dpi_ = dpi > 0 ? dpi : 160; }
    // Stored as given: neither fitted to the screen size here nor adjusted by a later SetSize.
    static void SetSafeArea(Rect area) {
        safeArea_ = area;
        hasSafeArea_ = true;
    }
    static void ClearSafeArea() { hasSafeArea_ = false; }
    static void SetOrientation(ScreenOrientation orientation) { orientation_ = orientation; }
    // Repeats the initial values below, so the two must change together; safeArea_ can keep its
    // old value because the flag hides it.
    static void ResetForTests() {
        width_ = 1280;
        height_ = 720;
        dpi_ = 160;
        hasSafeArea_ = false;
        orientation_ = ScreenOrientation::LandscapeLeft;
    }

private:
    static inline int width_ = 1280;
    static inline int height_ = 720;
    static inline float dpi_ = 160;
    static inline Rect safeArea_{};
    static inline bool hasSafeArea_ = false;
    static inline ScreenOrientation orientation_ = ScreenOrientation::LandscapeLeft;
};

}  // namespace engine
