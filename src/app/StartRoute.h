// --start: after launch, goes where the interface's own buttons take a player. Each frame it looks
// at the active screen and, once that screen has been up for a moment, taps the button that leads on,
// where the button is drawn (through the script player, so a recording holds the taps): the consent
// screen's continue, the garage's and the workshop's continue, the city on the level select, the
// control chooser's buttons and right hand, and resume on the pause screen the chooser ends on.
// What the system draws over the game comes first: a consent form is agreed to and a full-screen
// advert closed with its close button. A tap that leads nowhere is repeated. While the route runs,
// the input script is held.
//
// A screen left up for 30 s stops the run with kStepTimedOut, naming the screen that did not come;
// a locked map stops it with kRefused. failure() says why.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "platform/engine/FrameLoop.h"
#include "ui/ScreenManager.h"

namespace engine {
class ScriptPlayer;
}

namespace app {

class StartRoute final : public engine::FrameLoop::Observer {
public:
    static constexpr int kRefused = 2;
    static constexpr int kStepTimedOut = 3;
    static constexpr double kStepSeconds = 30;

    enum class Place { Garage, Workshop, LevelSelect, Map };
    struct Destination {
        Place place = Place::Garage;
        int map = 0;
    };

    // "garage", "workshop", "levelselect" or "map:N" with N a city (0 to 2); else why not.
    static std::variant<Destination, std::string> Parse(std::string_view text);

    StartRoute(Destination destination, engine::ScriptPlayer& taps, engine::FrameLoop& loop);

    bool arrived() const { return arrived_; }
    const std::string& failure() const { return failure_; }

    void AfterFrame() override;

private:
    using Screen = ScreenManager::ScreenType;

    bool Reached() const;
    // The button that leads on from `screen` (a path below its root), empty to wait.
    std::string ButtonOn(Screen screen);
    // The screen the route waits for while `screen` is up.
    Screen NextAfter(Screen screen) const;
    bool TapButton(Screen screen, const std::string& path);
    // Agrees to a consent form or closes a full-screen advert; true while one is up.
    bool AnswerOverlay(double now);
    void Stop(int status, std::string message);

    Destination destination_;
    engine::ScriptPlayer& taps_;
    engine::FrameLoop& loop_;
    std::string mapName_;
    Screen screen_ = Screen::Unknown;
    double screenSince_ = 0;
    double lastTap_ = 0;
    double lastOverlayTap_ = -1;
    std::string lastPath_;  // the button tapped last on this screen
    int framesOnScreen_ = 0;
    bool arrived_ = false;
    std::string failure_;
};

}  // namespace app
