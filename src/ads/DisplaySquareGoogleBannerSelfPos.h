// Puts a banner advert into a rectangle laid out in the interface (the pause screen's advert area):
// picks the largest standard banner size that fits in it (or one forced size, or the whole space),
// places it inside the area by an alignment, moves the widget onto exactly where the advert goes and
// asks the ad manager for it in banner slot 1. Adverts are measured in dp, the area in screen pixels.
#pragma once

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Vector.h"
#include "platform/widgets/Widget.h"

namespace engine {
class Panel;
}  // namespace engine

class DisplaySquareGoogleBannerSelfPos : public engine::Component {
public:
    // The stored numbers are part of scene data: do not reorder.
    enum class BannerSizeType : int32_t {
        DynamicFillAvailableSpace = 0,
        LargestStandardBannerWhichFits = 1,
        ForceMEDIUM_RECTANGLE = 2,
        ForceLARGE_BANNER = 3,
        ForceBANNER = 4,
        ForceFULL_BANNER = 5,
        ForceLEADERBOARD = 6
    };
    // The area as shares of the target panel, measured from its left and top edges.
    struct AnchorStore {
        float left = 0, top = 0, width = 0, height = 0;
    };
    static constexpr int kBannerSlot = 1;

    engine::Handle<engine::Widget> selfWidget;        // marks the area, then where the advert is
    engine::Handle<engine::Panel> targetScreenPanel;  // the panel the area is anchored to
    float dpi = 160;
    engine::Vector2 storedScreenPixelSize;
    float scaledTargetScreenWidth = 0, scaledTargetScreenHeight = 0;
    AnchorStore originalScaledAnchors;
    engine::Widget::Pivot adAlignment = engine::Widget::Pivot::Center;
    BannerSizeType bannerSizeType = BannerSizeType::LargestStandardBannerWhichFits;
    bool fallbackToDynamicIfNoFit = true;
    bool debugMode = false;

    // Sizes and places the advert in the area and asks for it.
    void UpdateBannerScaling();
    // The advert's size in dp for an area of these pixels; a fall-back to filling the space sticks.
    void GetAdSize(int availablePixelWidth, int availablePixelHeight, int& wantedAdDpWidth,
                   int& wantedAdDpHeight);
    // Where an advert of these shares of the screen sits inside the area, as shares of the screen.
    void GetPivotOffsets(float adWidthPercent, float adHeightPercent, float& topPivotOffsetPercent,
                         float& leftPivotOffsetPercent) const;

    // ---- units at this screen's density (integers to the nearest, halves to even)
    float PxToDp(float pixels) const;
    int PxToDp(int pixels) const;
    float DpToPx(float dp) const;
    int DpToPx(int dp) const;

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void TakeScreenMetrics();
    bool Fits(int availableWidth, int availableHeight, int dpWidth, int dpHeight) const;
};
