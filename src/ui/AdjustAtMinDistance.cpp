/*
 * Re-anchors one side of a widget to another widget's facing edge when the two come closer than a
 * margin. Awake must run first: it picks the anchor and records its original state and the
 * widget's size, and Adjust does nothing until an anchor is picked. SelectedRunOn decides which
 * one of the four callbacks runs Adjust.
 */
#include "ui/AdjustAtMinDistance.h"

#include "platform/engine/Mathf.h"
#include "platform/widgets/Widget.h"

void AdjustAtMinDistance::Awake() {
    engine::Widget* self = GetComponent<engine::Widget>();
    SelfWidget = self;
    if (!self) return;
    switch (SelfSideToAdjust) {
        case Sides::Left:
            SelectedAnchor = &self->leftAnchor;
            break;
        case Sides::Right:
            SelectedAnchor = &self->rightAnchor;
            break;
        case Sides::Top:
            SelectedAnchor = &self->topAnchor;
            break;
        case Sides::Bottom:
            SelectedAnchor = &self->bottomAnchor;
            break;
    }
    // Taken before the Adjust call below, which may overwrite the anchor; taken later, the restore
    // would bring back the adjusted values.
    InitialAnchorTransform = SelectedAnchor->target;
    InitialAnchorRelative = SelectedAnchor->relative;
    InitialAnchorAbsolute = SelectedAnchor->absolute;
    InitialWidth = self->width();
    InitialHeight = self->height();
    if (SelectedRunOn == RunOn::Awake) Adjust();
}

void AdjustAtMinDistance::Start() {
    if (SelectedRunOn == RunOn::Start) Adjust();
}

void AdjustAtMinDistance::OnEnable() {
    if (SelectedRunOn == RunOn::OnEnable) Adjust();
}

void AdjustAtMinDistance::Update() {
    if (SelectedRunOn == RunOn::Update) Adjust();
}

void AdjustAtMinDistance::Adjust() {
    engine::Widget* self = SelfWidget.get();
    engine::Widget* target = TargetWidget.get();
    if (!self || !target || !SelectedAnchor) return;
    // Growth in either direction is enough, and the distance is then not tested at all. A widget
    // of unchanged or smaller size goes on to the test.
    if (self->width() > InitialWidth || self->height() > InitialHeight) {
        SelectedAnchor->Set(InitialAnchorTransform.get(), InitialAnchorRelative, InitialAnchorAbsolute);
        self->ResetAndUpdateAnchors();
        return;
    }
    // The side's midpoint, in the target's space, against the target's edges.
    const auto corners = self->worldCorners();  // bottom-left, top-left, top-right, bottom-right
    engine::Vector3 side;
    switch (SelfSideToAdjust) {
        case Sides::Left:
            side = (corners[0] + corners[1]) * 0.5f;
            break;
        case Sides::Right:
            side = (corners[2] + corners[3]) * 0.5f;
            break;
        case Sides::Top:
            side = (corners[1] + corners[2]) * 0.5f;
            break;
        case Sides::Bottom:
            side = (corners[0] + corners[3]) * 0.5f;
            break;
    }
    // In the target's own space the side can be compared with the target's edges whatever parents,
    // positions or scales the two widgets have.
    const engine::Vector3 local = target->transform().InverseTransformPoint(side);
    const engine::Vector2 pivot = target->pivotOffset();
    // The pivot is a fraction of the size measured from the bottom left: a width of 100 with
    // pivot.x 0.5 gives left = -50 and right = 50.
    const float left = engine::Mathf::Round(-pivot.x * float(target->width()));
    const float bottom = engine::Mathf::Round(-pivot.y * float(target->height()));
    const float right = left + float(target->width());
    const float top = bottom + float(target->height());
    const float margin = MarginDistance;
    const int offset = engine::Mathf::RoundToInt(margin);
    engine::Transform* to = &target->transform();
    bool changed = false;
    switch (SelfSideToAdjust) {
        case Sides::Left:
            // With right = 50 and a margin of 10, a left side at 55 is within 60 and gets pinned
            // 10 past the target's right edge. One at 61 stays where it is.
            if ((changed = local.x <= right + margin)) SelectedAnchor->Set(to, 1, offset);
            break;
        case Sides::Bottom:
            if ((changed = local.y <= top + margin)) SelectedAnchor->Set(to, 1, offset);
            break;
        case Sides::Right:
            // The mirrored case: the limit lies a margin before the target's near edge, so the
            // offset is negative.
            if ((changed = local.x >= left - margin)) SelectedAnchor->Set(to, 0, -offset);
            break;
        case Sides::Top:
            if ((changed = local.y >= bottom - margin)) SelectedAnchor->Set(to, 0, -offset);
            break;
    }
    if (changed) self->ResetAndUpdateAnchors();
}
