// The game flow's keys of the state trace, for as long as this object lives:
//   "screen"   the active screen's name ("BikeSelect", "Ingame", ...); a change writes a line
//   "popup"    the open message popup's title, null when none is open; a change writes a line
//   "map"      the active map id (3 is the garage)
//   "credits"  the balance of the progress record
//   "fuel"     the fuel left, in miles
//   "ads"      adverts and consent: consent (status), granted, form (a consent form is up), ready (the ad
//              manager has started), showing (the full-screen advert up, or null), wait_screen,
//              interstitial_ready, reward_ready, interstitials (shown this session)
//   "bike"     the playable bike: pos [x, y, z], heading, mph, gear, rpm, grounded, lean, pitch (degrees
//              in -180..180), wheelie (degrees), nitro (reserve 0..100), boosting, crashed, rider_on_bike;
//              null while there is none (in the garage)
//   "banners"  the banner adverts on screen, by slot: [{"slot", "rect": [x, y, width, height]}] in screen
//              pixels from the top-left; [] when none shows
//   "promo"    cross-promotion: square_ready (per square position 0-3, whether its advert image is
//              loaded; 0 is the pause screen's), pings (tracking pings in flight)
// Each is null while its manager does not exist.
#pragma once

#include <string_view>
#include <vector>

#include "platform/engine/TraceKeys.h"
#include "ui/ScreenManager.h"

namespace app {

class GameTraceKeys {
public:
    GameTraceKeys();

    // The trace's name of a screen type; "Unknown" for a number without one.
    static std::string_view ScreenName(ScreenManager::ScreenType type);

private:
    std::vector<engine::TraceKeys::Registration> keys_;
};

}  // namespace app
