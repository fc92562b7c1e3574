// A frame for the medium-rectangle advert: sizes its widget to 300 x 250 dp at this screen's density
// and, once the frame has been laid out, asks for the active banner to be shown.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Sequence.h"
#include "platform/engine/Vector.h"

namespace engine {
class Widget;
}  // namespace engine

class DisplayGoogleBannerSelfPos : public engine::Component {
public:
    static constexpr int kAdDpWidth = 300, kAdDpHeight = 250;

    engine::Handle<engine::Widget> SelfWidget;
    int ScrHeight = 0;  // pixels
    float ScrDPI = 160;
    engine::Vector2 StoredAlignmentAnchors;  // the widget's left and top anchor offsets at creation

protected:
    void Awake() override;
    void OnEnable() override;

private:
    engine::Sequence ShowWhenPlaced();
};
