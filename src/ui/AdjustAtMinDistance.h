// Keeps one side of its widget at least a margin clear of another widget (a title clear of a
// counter, a label clear of a button that grew with its text).
#pragma once

#include "platform/engine/Component.h"
#include "platform/widgets/WidgetRect.h"

namespace engine {
class Widget;
}

class AdjustAtMinDistance : public engine::Component {
public:
    enum class Sides : int32_t { Left = 0, Right = 1, Top = 2, Bottom = 3 };
    // When the adjustment runs.
    enum class RunOn : int32_t { Awake = 0, Start = 1, OnEnable = 2, Update = 3 };

    // ---- scene data
    engine::Handle<engine::Widget> TargetWidget;
    float MarginDistance = 0;
    Sides SelfSideToAdjust = Sides::Left;
    RunOn SelectedRunOn = RunOn::Awake;

    // ---- recorded at creation
    engine::Handle<engine::Widget> SelfWidget;
    engine::WidgetRect::Anchor* SelectedAnchor = nullptr;
    engine::Handle<engine::Transform> InitialAnchorTransform;
    float InitialAnchorRelative = 0;
    int InitialAnchorAbsolute = 0;
    int InitialWidth = 0;
    int InitialHeight = 0;

    // Pushes the side clear of the target when it comes too close; a widget that has grown since
    // creation gets its side's anchor back as it was instead.
    void Adjust();

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;
};
