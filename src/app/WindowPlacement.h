// Where the game window opens: with the size, position and fullscreen state it had when the player
// last closed it, kept in the preference store (never in settings.json); on a first launch, a 16:9
// window that fits the display, centred.
#pragma once

#include "platform/render/WindowHost.h"

namespace app {

class WindowPlacement {
public:
    // The window options for this launch, titled with the product's name.
    static engine::WindowHost::Options Restore();
    // Stores where `window` stands now, for the next launch.
    static void Remember(const engine::WindowHost& window);
};

}  // namespace app
