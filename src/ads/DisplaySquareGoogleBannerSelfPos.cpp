/*
 * Turns a laid-out area into a banner request and moves the widget to match it. Awake measures the
 * area once, as shares of the target panel, because UpdateBannerScaling later re-anchors that same
 * widget onto the advert and the original area could no longer be read from it. Each enable then
 * runs the whole path again: fresh screen metrics, the available pixels, a size in dp, an
 * alignment offset, the new anchors and finally the load call. Sizes are compared in pixels,
 * placed as shares and handed to the ad manager in dp.
 */
#include "ads/DisplaySquareGoogleBannerSelfPos.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "ads/AdMob_Manager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Screen.h"
#include "platform/widgets/Panel.h"
#include "services/VanticCore.h"

namespace {

using Pivot = engine::Widget::Pivot;
using engine::Mathf::RoundToInt;

struct DpSize {
    int width, height;
};
constexpr DpSize kMediumRectangle{300, 250}, kLargeBanner{320, 100}, kBanner{320, 50}, kFullBanner{468, 60},
    kLeaderboard{728, 90};
using SizeType = DisplaySquareGoogleBannerSelfPos::BannerSizeType;
constexpr std::pair<SizeType, DpSize> kForcedSizes[] = {{SizeType::ForceMEDIUM_RECTANGLE, kMediumRectangle},
                                                        {SizeType::ForceLARGE_BANNER, kLargeBanner},
                                                        {SizeType::ForceBANNER, kBanner},
                                                        {SizeType::ForceFULL_BANNER, kFullBanner},
                                                        {SizeType::ForceLEADERBOARD, kLeaderboard}};

// 0 for the first row or column of pivots, 1 for the middle one, 2 for the last.
int PivotRow(Pivot pivot) {
    // Relies on pivots being numbered row by row, three to a row: value 5 is row 1, column 2.
    return static_cast<int>(pivot) / 3;
}
int PivotColumn(Pivot pivot) {
    return static_cast<int>(pivot) % 3;
}

// The offset of a span of `ad` inside a span of `area` for the row or column `place`.
float AlignedOffset(int place, float area, float ad) {
    // The result is negative when the advert is larger than the area, so a centred advert spills
    // over both sides equally: area 0.5 and advert 0.6 give -0.05.
    if (place == 1) return area / 2 - ad / 2;
    if (place == 2) return area - ad;
    return 0;
}

}  // namespace

// ---- units --------------------------------------------------------------------------------------

float DisplaySquareGoogleBannerSelfPos::PxToDp(float pixels) const {
    // One dp is one pixel at 160 dpi, so 600 pixels at 320 dpi are 300 dp. A density of zero or
    // less counts as 160, which also avoids dividing by zero.
    return pixels * 160 / (dpi > 0 ? dpi : 160);
}
int DisplaySquareGoogleBannerSelfPos::PxToDp(int pixels) const {
    // The cast selects the float overload; passing the int on would call this function again
    // without end.
    return RoundToInt(PxToDp(static_cast<float>(pixels)));
}
float DisplaySquareGoogleBannerSelfPos::DpToPx(float dp) const {
    return (dpi > 0 ? dpi : 160) * dp / 160;
}
int DisplaySquareGoogleBannerSelfPos::DpToPx(int dp) const {
    return RoundToInt(DpToPx(static_cast<float>(dp)));
}

// ---- lifecycle ----------------------------------------------------------------------------------

void DisplaySquareGoogleBannerSelfPos::Awake() {
    TakeScreenMetrics();
    engine::Panel* target = targetScreenPanel.get();
    engine::Widget* self = selfWidget.get();
    // Returning here leaves the measured panel size at 0, which UpdateBannerScaling takes as a
    // sign to do nothing.
    if (!target || !self) {
        engine::Log::Error("DisplaySquareGoogleBannerSelfPos on {} has no area or target panel",
                           gameObject().name);
        return;
    }
    // The screen was inactive until now: lay both out before measuring.
    target->UpdateAnchors();
    self->UpdateAnchors();
    const engine::Vector2 view = target->GetViewSize();
    scaledTargetScreenWidth = view.x;
    scaledTargetScreenHeight = view.y;
    const float W = scaledTargetScreenWidth, H = scaledTargetScreenHeight;
    originalScaledAnchors.left =
        self->leftAnchor.relative + static_cast<float>(self->leftAnchor.absolute) / W;
    // Anchors count upwards from the bottom while the stored share counts down from the top, hence
    // the flip. With relative 1, absolute -100 and a panel 1000 high, the anchor is at 0.9 and the
    // stored top is 0.1.
    originalScaledAnchors.top =
        1 - (self->topAnchor.relative + static_cast<float>(self->topAnchor.absolute) / H);
    originalScaledAnchors.width = static_cast<float>(self->width()) / W;
    originalScaledAnchors.height = static_cast<float>(self->height()) / H;
}

void DisplaySquareGoogleBannerSelfPos::OnEnable() {
    UpdateBannerScaling();
}

void DisplaySquareGoogleBannerSelfPos::TakeScreenMetrics() {
    dpi = static_cast<float>(VanticCore::GetDensity());
    if (dpi <= 0) dpi = 160;
    storedScreenPixelSize = {static_cast<float>(engine::Screen::width()),
                             static_cast<float>(engine::Screen::height())};
    engine::Log::Debug(debugMode, "Loaded as width: {} and height: {}", storedScreenPixelSize.x,
                       storedScreenPixelSize.y);
    engine::Log::Debug(debugMode, "Screen resolution width: {} and height: {}", engine::Screen::width(),
                       engine::Screen::height());
}

// ---- placing the advert -------------------------------------------------------------------------

void DisplaySquareGoogleBannerSelfPos::UpdateBannerScaling() {
    engine::Widget* self = selfWidget.get();
    engine::Panel* target = targetScreenPanel.get();
    if (!self || !target || scaledTargetScreenWidth <= 0 || scaledTargetScreenHeight <= 0) return;
    // The screen may have changed size since the area was measured (a resized window).
    TakeScreenMetrics();
    const float S = storedScreenPixelSize.x, T = storedScreenPixelSize.y;
    const AnchorStore& area = originalScaledAnchors;

    const engine::Rect safe = VanticCore::GetScreenSafeArea(false);
    // The wider of the left and right unsafe margins is taken off the width. On a 2000 pixel
    // screen with a safe area starting at 100 and 1850 wide, the margins are 100 and 50, so the
    // inset is 100.
    const float inset = std::max(safe.x, S - (safe.x + safe.width));
    const int availableWidth = RoundToInt(S * area.width - inset);
    const int availableHeight = RoundToInt(area.height * T);
    engine::Log::Debug(debugMode, "Available pixel width: {}", availableWidth);
    engine::Log::Debug(debugMode, "Available pixel height: {}", availableHeight);

    int adDpWidth = 0, adDpHeight = 0;
    // This may change bannerSizeType as well as fill in the two sizes.
    GetAdSize(availableWidth, availableHeight, adDpWidth, adDpHeight);
    const int p = DpToPx(adDpWidth), q = DpToPx(adDpHeight);
    engine::Log::Debug(debugMode, "Wanted ad pixel width: {}", p);
    engine::Log::Debug(debugMode, "Wanted ad pixel height: {}", q);

    float topOffset = 0, leftOffset = 0;
    // The pixel sizes become shares of the screen here, the form in which the stored area and the
    // offsets can be added together.
    GetPivotOffsets(static_cast<float>(p) / S, static_cast<float>(q) / T, topOffset, leftOffset);
    const float L = std::abs(area.left) + leftOffset;
    const float M = std::abs(area.top) + topOffset;
    // The edges go in as left, bottom, right and top, each a share followed by a zero pixel
    // offset, so the widget follows the panel alone. Vertical shares are flipped back to count
    // from the bottom: a height of 0.25 with M at 0.375 gives a bottom of 0.375 and a top of
    // 0.625.
    self->SetAnchor(&target->transform(), L, 0, 1 - (static_cast<float>(q) / T + M), 0,
                    static_cast<float>(p) / S + L, 0, 1 - M, 0);
    self->ResetAndUpdateAnchors();
    engine::Log::Debug(debugMode, "Ad left offset percent: {}", L);
    engine::Log::Debug(debugMode, "Ad top offset percent: {}", M);
    engine::Log::Debug(debugMode, "Ad left offset pixels: {}", L * S);
    engine::Log::Debug(debugMode, "Ad top offset pixels: {}", M * T);
    engine::Log::Debug(debugMode, "Ad bottom offset pixels: {}", (1 - (static_cast<float>(q) / T + M)) * T);

    if (AdMob_Manager* ads = AdMob_Manager::instance) {
        // The position is rounded to whole pixels before it becomes dp: L of 0.25 on a 1080 pixel
        // width is 270 pixels, or 135 dp at 320 dpi.
        ads->LoadBannerAd(adDpWidth, adDpHeight, PxToDp(RoundToInt(L * S)), PxToDp(RoundToInt(M * T)), true,
                          kBannerSlot);
    }
}

bool DisplaySquareGoogleBannerSelfPos::Fits(int availableWidth, int availableHeight, int dpWidth,
                                            int dpHeight) const {
    // An exact match counts as fitting. At 320 dpi the medium rectangle needs at least 600 by 500
    // pixels.
    return availableWidth >= DpToPx(dpWidth) && availableHeight >= DpToPx(dpHeight);
}

void DisplaySquareGoogleBannerSelfPos::GetAdSize(int availablePixelWidth, int availablePixelHeight,
                                                 int& wantedAdDpWidth, int& wantedAdDpHeight) {
    const auto fits = [&](DpSize size) {
        return Fits(availablePixelWidth, availablePixelHeight, size.width, size.height);
    };
    // A forced size, unless it does not fit and filling the space is the fall-back.
    const auto forced = [&](DpSize size) -> std::optional<DpSize> {
        // With the fall-back off, a forced size is returned even when it is too big, and the
        // alignment then lets it overhang the area.
        if (fits(size) || !fallbackToDynamicIfNoFit) return size;
        return std::nullopt;
    };
    std::optional<DpSize> chosen;
    if (bannerSizeType == BannerSizeType::LargestStandardBannerWhichFits) {
        // The order decides the result, since the first fit wins. At 320 dpi an area of 640 by 220
        // pixels is too low for the medium rectangle (600 by 500) but takes the large banner (640
        // by 200).
        for (DpSize size : {kMediumRectangle, kLargeBanner, kBanner}) {
            if (fits(size)) {
                chosen = size;
                break;
            }
        }
    }
    for (const auto& [type, size] : kForcedSizes) {
        if (bannerSizeType == type) chosen = forced(size);
    }
    // Reached with nothing chosen in three cases: the dynamic type itself, no standard size
    // fitting, or a forced size rejected with the fall-back on. Writing the type back means later
    // calls skip both lookups above, even if the area has grown.
    if (!chosen) {
        bannerSizeType = BannerSizeType::DynamicFillAvailableSpace;
        chosen = DpSize{PxToDp(availablePixelWidth), PxToDp(availablePixelHeight)};
    }
    wantedAdDpWidth = chosen->width;
    wantedAdDpHeight = chosen->height;
}

void DisplaySquareGoogleBannerSelfPos::GetPivotOffsets(float adWidthPercent, float adHeightPercent,
                                                       float& topPivotOffsetPercent,
                                                       float& leftPivotOffsetPercent) const {
    // A centred advert 0.25 high in an area 0.4 high gets a top offset of 0.2 - 0.125 = 0.075.
    topPivotOffsetPercent =
        AlignedOffset(PivotRow(adAlignment), originalScaledAnchors.height, adHeightPercent);
    leftPivotOffsetPercent =
        AlignedOffset(PivotColumn(adAlignment), originalScaledAnchors.width, adWidthPercent);
}
