// The common base of widgets and panels: a rectangle in the transform hierarchy with four side
// anchors, an alpha that multiplies down the hierarchy, and world corners.
//
// Each side anchor has a target (the root's visible area, a panel's region, another widget, or any
// object's position), a relative position along the target's span (0 = its left or bottom edge,
// 1 = its right or top edge) and an absolute offset in UI units. Anchors are resolved in the parent's
// space every frame (`AnchorUpdate::OnUpdate`, the default) or once after enabling (`OnEnable`); after
// changing a target, or to have the result at once, call `ResetAndUpdateAnchors`.
#pragma once

#include <array>
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Vector.h"

namespace engine {

class WidgetRoot;

class WidgetRect : public Component {
public:
    enum class AnchorUpdate { OnEnable, OnUpdate };

    struct Anchor {
        Handle<Transform> target;
        float relative = 0;
        int absolute = 0;

        void Set(Transform* newTarget, float newRelative, int newAbsolute) {
            target = newTarget;
            relative = newRelative;
            absolute = newAbsolute;
        }
        void Set(float newRelative, int newAbsolute) {
            relative = newRelative;
            absolute = newAbsolute;
        }

    private:
        friend class WidgetRect;
        Handle<WidgetRect> rect_;  // the target's rect or root, looked up by ResetAnchors
        Handle<WidgetRoot> root_;
    };

    WidgetRect();

    Anchor leftAnchor, rightAnchor, bottomAnchor, topAnchor;
    AnchorUpdate updateAnchors = AnchorUpdate::OnUpdate;

    // ---- anchors
    // All four sides to `target`'s edges (relative 0, 0, 1, 1) with these offsets.
    void SetAnchor(Transform* target, int left, int bottom, int right, int top);
    // All four sides to `target` with explicit relative values and offsets.
    void SetAnchor(Transform* target, float leftRelative, int left, float bottomRelative, int bottom,
                   float rightRelative, int right, float topRelative, int top);
    bool isAnchored() const;
    // Looks up the targets' rects again (needed after changing an anchor's target).
    void ResetAnchors();
    // Resolves the anchors now (targets first), whatever the update mode.
    void UpdateAnchors();
    void ResetAndUpdateAnchors();

    // ---- appearance
    virtual float alpha() const = 0;
    virtual void SetAlpha(float alpha) = 0;
    // alpha x the alpha of the enclosing rects.
    float finalAlpha() const;
    // Geometry and draw calls are rebuilt at the next layout.
    virtual void MarkAsChanged() = 0;

    // ---- geometry
    // World-space corners: bottom-left, top-left, top-right, bottom-right.
    virtual std::array<Vector3, 4> worldCorners() const = 0;
    // Midpoints of the left, top, right and bottom sides in `relativeTo`'s space (world when null).
    std::array<Vector3, 4> GetSides(const Transform* relativeTo) const;

    // ---- hierarchy
    WidgetRoot* root() const { return root_.get(); }
    WidgetRect* parentRect() const { return parent_.get(); }
    // The root's broadcast: mark changed and run the enable handling again.
    virtual void Reinitialise();

protected:
    void OnEnable() override;

    // Edges of a rectangle in the parent's space.
    struct Edges {
        float left, bottom, right, top;
    };
    // Places the rect from its anchors; called with the anchor targets already resolved.
    virtual void OnAnchor() = 0;
    // Where the anchors put each side, in the parent's space; a side without a target keeps its
    // `current` value. Anchors sharing a target share one look at it.
    Edges ResolveEdges(const Edges& current) const;

    // Joins the hierarchy: looks up the parent rect and the root.
    void FindParents();
    // The layout noticed the object was moved under another parent (after FindParents ran again).
    virtual void OnReparented() {}

private:
    friend class WidgetRoot;
    friend class Panel;
    // Resolves once per layout pass; `force` ignores the OnEnable mode.
    void UpdateAnchorsInPass(uint64_t pass, bool force);
    void ResolveTarget(Anchor& anchor) const;
    std::array<Vector3, 4> TargetSides(const Anchor& anchor) const;
    static uint64_t NextPass();

    Handle<WidgetRect> parent_;
    Handle<WidgetRoot> root_;
    const Transform* parentTransform_ = nullptr;  // the parent that parent_ and root_ were found under
    uint64_t anchorPass_ = 0;
    bool anchorsPending_ = true;  // OnEnable mode: resolve once at the next layout
};

// Midpoints of the sides of a quad given by world corners (bottom-left, top-left, top-right,
// bottom-right), in `relativeTo`'s space (world when null): left, top, right, bottom.
std::array<Vector3, 4> SidesOfCorners(const std::array<Vector3, 4>& worldCorners,
                                      const Transform* relativeTo);

}  // namespace engine
