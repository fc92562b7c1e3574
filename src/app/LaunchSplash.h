// What a window shows while the main scene is being built (a second or two on a first launch): the
// loading screen's look — its backdrop, the gold motorbike emblem, the game's name and "LOADING" —
// drawn straight onto the interface canvas, because no widget exists yet.
#pragma once

#include "platform/render/UiCanvas.h"

namespace engine {
class WindowHost;
}

namespace app {

class LaunchSplash final : public engine::UiLayer {
public:
    // Draws the splash into `window` and shows it at once.
    static void Show(engine::WindowHost& window);

    void DrawUi(engine::UiCanvas& canvas) override;
};

}  // namespace app
