// The doorway to the maker's native device plug-in (haptics, toasts, screen metrics).
// A placeholder until the native bridge lands: the operations the game already calls do nothing yet.
#pragma once

#include <string>

#include "platform/engine/Rect.h"

class VanticCore {
public:
    // A short vibration; strength 0..1.
    static void DoHapticFeedback(float strength, bool overrideSystemSettings);
    // A system toast shown for the given number of seconds.
    static void DisplayToastMessage(const std::string& toastMessage, int secondsToShowToast);
    // The safe area in pixels; until the plug-in answers, the engine's own safe area.
    static engine::Rect GetScreenSafeArea(bool avoidNavigationBar);
};
