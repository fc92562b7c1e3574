#include "services/VanticCore.h"

#include "platform/engine/Screen.h"

void VanticCore::DoHapticFeedback(float /*strength*/, bool /*overrideSystemSettings*/) {}

void VanticCore::DisplayToastMessage(const std::string& /*toastMessage*/, int /*secondsToShowToast*/) {}

engine::Rect VanticCore::GetScreenSafeArea(bool /*avoidNavigationBar*/) {
    return engine::Screen::safeArea();
}
