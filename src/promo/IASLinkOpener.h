// Opens the link of a tapped cross-promotion advert, a moment later: it waits one frame, then for as
// long as tracking pings are in flight (at most two seconds of real time), so the click ping leaves
// before the game goes to the background for the store. Only https links and the app stores' own
// schemes are opened (a plain-http link goes over https); anything else an outside catalogue might
// carry is refused and logged.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Sequence.h"

class IASLinkOpener : public engine::Component {
public:
    static constexpr float MaxPingWaitSeconds = 2.0f;

    IASLinkOpener() { receivesFrameCallbacks_ = false; }

    void OpenURL(std::string url);
    // https, and the store schemes market://, amzn:// and samsungapps://.
    static bool IsAllowedLink(std::string_view url);

private:
    engine::Sequence OpenWhenPingsAreOut(std::string url);
};
