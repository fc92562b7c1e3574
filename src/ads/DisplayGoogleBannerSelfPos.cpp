/*
 * Fits an advert-shaped widget to the screen whenever its object is enabled. Awake stores the
 * screen height, the density and the widget's anchor offsets, and OnEnable works from those stored
 * values, so Awake has to run first. OnEnable then starts a sequence that waits for layout before
 * it asks the ad manager for slot 0.
 */
#include "ads/DisplayGoogleBannerSelfPos.h"

#include "ads/AdMob_Manager.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Screen.h"
#include "platform/widgets/Widget.h"
#include "platform/widgets/WidgetRoot.h"
#include "services/FirebaseAnalyticsManager.h"
#include "services/VanticCore.h"

void DisplayGoogleBannerSelfPos::Awake() {
    ScrHeight = engine::Screen::height();
    ScrDPI = static_cast<float>(VanticCore::GetDensity());
    if (const engine::Widget* self = SelfWidget.get()) {
        StoredAlignmentAnchors = {static_cast<float>(self->leftAnchor.absolute),
                                  static_cast<float>(self->topAnchor.absolute)};
    }
}

void DisplayGoogleBannerSelfPos::OnEnable() {
    if (ScrDPI <= 0) {
        FirebaseAnalyticsManager::LogError("DPI checks failed! Falling back to default!");
        ScrDPI = 160;
    }
    engine::Widget* self = SelfWidget.get();
    if (!self) return;
    using engine::Mathf::RoundToInt;
    // Going back to the stored offsets keeps a second enable from building on the placement left
    // by the first.
    self->leftAnchor.absolute = RoundToInt(StoredAlignmentAnchors.x);
    self->topAnchor.absolute = RoundToInt(StoredAlignmentAnchors.y);
    self->ResetAndUpdateAnchors();
    if (const engine::WidgetRoot* root = self->root()) {
        // At density 320 the middle factor is 2, so 300 dp counts as 600 before the root's two
        // factors apply.
        const float unitsPerDp =
            root->GetPixelSizeAdjustment(ScrHeight) * (ScrDPI / 160) * root->orthographicSize;
        self->SetDimensions(RoundToInt(unitsPerDp * kAdDpWidth), RoundToInt(unitsPerDp * kAdDpHeight));
    }
    StartSequence(ShowWhenPlaced());
}

engine::Sequence DisplayGoogleBannerSelfPos::ShowWhenPlaced() {
    // The size takes effect in the layout at the end of the frame; the banner follows after it.
    co_await engine::FixedStep();
    co_await engine::EndOfFrame();
    if (AdMob_Manager* ads = AdMob_Manager::instance) ads->ShowBannerAd(0, false);
}
