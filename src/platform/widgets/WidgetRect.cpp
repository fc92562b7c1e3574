/*
 * Places a rectangle's edges relative to other objects and links it to the rect that encloses it.
 * An update takes a new pass number, settles the parent and the anchor targets under that number,
 * then calls OnAnchor, where a subclass can use ResolveEdges to get its new edges. ResolveEdges
 * relies on the rect or root cached for each anchor, which the pass refreshes just before. The
 * parent link found by FindParents also carries alpha down the hierarchy.
 */
#include "platform/widgets/WidgetRect.h"

#include "platform/engine/Transform.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/WidgetRoot.h"

namespace engine {

std::array<Vector3, 4> SidesOfCorners(const std::array<Vector3, 4>& c, const Transform* relativeTo) {
    // Corners run bottom-left, top-left, top-right, bottom-right, so the midpoints come out as
    // left, top, right, bottom. For a 100 by 50 rectangle at the origin they are (0, 25), (50,
    // 50), (100, 25) and (50, 0).
    std::array<Vector3, 4> sides = {(c[0] + c[1]) * 0.5f, (c[1] + c[2]) * 0.5f, (c[2] + c[3]) * 0.5f,
                                    (c[3] + c[0]) * 0.5f};
    if (relativeTo) {
        const Matrix4x4 toLocal = relativeTo->worldToLocalMatrix();
        for (Vector3& side : sides) side = toLocal.MultiplyPoint3x4(side);
    }
    return sides;
}

WidgetRect::WidgetRect() {
    receivesFrameCallbacks_ = false;
}

uint64_t WidgetRect::NextPass() {
    static uint64_t pass = 0;
    return ++pass;
}

// ---- anchors ---------------------------------------------------------------------------------------

void WidgetRect::SetAnchor(Transform* target, int left, int bottom, int right, int top) {
    // Left and bottom are measured from the target's left and bottom, right and top from its right
    // and top. Offsets 10, 10, -10, -10 therefore inset the rect by 10 on every side.
    SetAnchor(target, 0, left, 0, bottom, 1, right, 1, top);
}

void WidgetRect::SetAnchor(Transform* target, float leftRelative, int left, float bottomRelative, int bottom,
                           float rightRelative, int right, float topRelative, int top) {
    leftAnchor.Set(target, leftRelative, left);
    bottomAnchor.Set(target, bottomRelative, bottom);
    rightAnchor.Set(target, rightRelative, right);
    topAnchor.Set(target, topRelative, top);
    ResetAnchors();
}

bool WidgetRect::isAnchored() const {
    return leftAnchor.target || rightAnchor.target || bottomAnchor.target || topAnchor.target;
}

void WidgetRect::ResolveTarget(Anchor& anchor) const {
    Transform* target = anchor.target.get();
    if (!target) {
        anchor.rect_.Reset();
        anchor.root_.Reset();
        return;
    }
    // A retargeted anchor is looked up again even without ResetAnchors.
    const GameObject* cached =
        anchor.rect_ ? &anchor.rect_->gameObject() : (anchor.root_ ? &anchor.root_->gameObject() : nullptr);
    // A target with neither a rect nor a root leaves nothing cached, so it is looked up again on
    // each call.
    if (cached == &target->gameObject()) return;
    anchor.rect_ = target->gameObject().GetComponent<WidgetRect>();
    // A rect takes precedence; the root is tried only when the object has none.
    anchor.root_ = anchor.rect_ ? nullptr : target->gameObject().GetComponent<WidgetRoot>();
}

void WidgetRect::ResetAnchors() {
    for (Anchor* anchor : {&leftAnchor, &rightAnchor, &bottomAnchor, &topAnchor}) {
        anchor->rect_.Reset();
        anchor->root_.Reset();
        ResolveTarget(*anchor);
    }
}

void WidgetRect::UpdateAnchors() {
    UpdateAnchorsInPass(NextPass(), true);
}

void WidgetRect::ResetAndUpdateAnchors() {
    ResetAnchors();
    UpdateAnchors();
}

void WidgetRect::UpdateAnchorsInPass(uint64_t pass, bool force) {
    // The pass is stamped before any recursion, so a rect shared by several others is settled once
    // and rects anchored to each other do not recurse forever.
    if (anchorPass_ == pass) return;
    anchorPass_ = pass;
    // A changed parent is noticed here by comparison, ahead of the early return below, so rects
    // that no longer update their anchors still pick it up.
    if (parentTransform_ != transform().parent()) {
        FindParents();
        OnReparented();
    }
    // In OnEnable mode the pending flag allows one update after each enabling. Only a forced call
    // gets past this later, and force is not handed on to parents or targets.
    if (!force && updateAnchors == AnchorUpdate::OnEnable && !anchorsPending_) return;
    anchorsPending_ = false;
    // Our parent's space and the targets may move in this pass: settle them first.
    if (WidgetRect* parent = parent_.get()) parent->UpdateAnchorsInPass(pass, false);
    if (!isAnchored()) return;
    for (Anchor* anchor : {&leftAnchor, &rightAnchor, &bottomAnchor, &topAnchor}) {
        ResolveTarget(*anchor);
        if (WidgetRect* target = anchor->rect_.get()) target->UpdateAnchorsInPass(pass, false);
    }
    OnAnchor();
}

std::array<Vector3, 4> WidgetRect::TargetSides(const Anchor& anchor) const {
    const Transform* parent = transform().parent();
    if (const WidgetRect* rect = anchor.rect_.get()) return rect->GetSides(parent);
    if (const WidgetRoot* root = anchor.root_.get()) return SidesOfCorners(root->worldCorners(), parent);
    const Vector3 world = anchor.target->position();
    const Vector3 point = parent ? parent->InverseTransformPoint(world) : world;
    // A bare transform has no extent: all four sides coincide, so the relative part has no effect
    // and only the absolute offset moves the edge.
    return {point, point, point, point};
}

WidgetRect::Edges WidgetRect::ResolveEdges(const Edges& current) const {
    const Transform* sidesOf = nullptr;
    std::array<Vector3, 4> sides{};
    const auto resolve = [&](const Anchor& anchor, bool horizontal, float fallback) {
        if (!anchor.target) return fallback;
        // Sides are kept while consecutive anchors share a target, so a rect anchored to one
        // object on all sides computes them once.
        if (anchor.target.get() != sidesOf) {
            sides = TargetSides(anchor);
            sidesOf = anchor.target.get();
        }
        const float from = horizontal ? sides[0].x : sides[3].y, to = horizontal ? sides[2].x : sides[1].y;
        // For a target spanning x 0 to 200, relative 0.5 and absolute 10 give 0 + 0.5 * 200 + 10 =
        // 110. Relative values outside 0 to 1 land beyond the target.
        return Mathf::LerpUnclamped(from, to, anchor.relative) + static_cast<float>(anchor.absolute);
    };
    return {resolve(leftAnchor, true, current.left), resolve(bottomAnchor, false, current.bottom),
            resolve(rightAnchor, true, current.right), resolve(topAnchor, false, current.top)};
}

// ---- appearance and hierarchy --------------------------------------------------------------------

float WidgetRect::finalAlpha() const {
    const WidgetRect* parent = parent_.get();
    // Multiplied up the whole chain on each call: alpha 0.5 inside a parent of 0.5 under an opaque
    // one gives 0.25.
    return parent ? alpha() * parent->finalAlpha() : alpha();
}

std::array<Vector3, 4> WidgetRect::GetSides(const Transform* relativeTo) const {
    return SidesOfCorners(worldCorners(), relativeTo);
}

void WidgetRect::FindParents() {
    parentTransform_ = transform().parent();
    parent_.Reset();
    // A panel on the same object encloses a widget; otherwise the nearest rect above.
    if (!dynamic_cast<Panel*>(this)) {
        if (Panel* own = GetComponent<Panel>()) parent_ = own;
    }
    for (const Transform* at = parentTransform_; at && !parent_; at = at->parent()) {
        if (WidgetRect* rect = at->gameObject().GetComponent<WidgetRect>()) parent_ = rect;
    }
    root_ = gameObject().GetComponentInParent<WidgetRoot>();
}

void WidgetRect::OnEnable() {
    FindParents();
    ResetAnchors();
    // Allows one more anchor update even in OnEnable mode.
    anchorsPending_ = true;
    MarkAsChanged();
}

void WidgetRect::Reinitialise() {
    // These are virtual calls, so a Widget also leaves its panel and joins one again.
    OnDisable();
    OnEnable();
    MarkAsChanged();
}

}  // namespace engine
