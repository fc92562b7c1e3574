/*
 * Holds the plug-in in use as a plain pointer, so an installed one must outlive its use through
 * Get.
 */
#include "platform/device/NativePlugin.h"

#include "platform/device/DesktopNativePlugin.h"

namespace engine {

namespace {
NativePlugin* installed = nullptr;
}

NativePlugin& NativePlugin::Get() {
    static DesktopNativePlugin desktop;
    return installed ? *installed : desktop;
}

void NativePlugin::Install(NativePlugin* plugin) {
    installed = plugin;
}

}  // namespace engine
