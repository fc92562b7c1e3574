// Keeps a strip of the interface exactly as tall as the smart banner at the top or the bottom of the
// screen, so the screen's own widgets stay clear of the advert, and shows a placeholder in it while no
// banner is there (offline, not loaded yet). On a TV build, and while adverts are switched off, the strip
// collapses to nothing.
#pragma once

#include "ads/AdMob_Manager.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Vector.h"

namespace engine {
class Widget;
}  // namespace engine

class SmartBannerFenraSizeMatch : public engine::Component {
public:
    // Only Top and Bottom are valid; anything else becomes Top.
    AdMob_Manager::AdPosition adPosition = AdMob_Manager::AdPosition::Top;
    // The strip: its anchors run to the screen's edges, the strip's inner side is moved here.
    engine::Handle<engine::Widget> selfWidget;
    engine::Vector2 scrSize;  // the screen in dp
    engine::Handle<engine::GameObject> offlineAd;
    bool isSubscribedToEvents = false;

    // The smart banner's height as a share of a screen `screenHeightDp` tall: 15 % of it, clamped
    // to 50..90 dp.
    static float BannerHeightFraction(float screenHeightDp);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // Moves the strip's inner side to `fraction` of the screen's height from its edge.
    void SetStripHeight(float fraction);
    void TakeScreenSize();
    void Subscribe();
    void Unsubscribe();
    void HidePlaceholder();

    int readyToken_ = 0, shownToken_ = 0;
};
