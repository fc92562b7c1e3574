// Panels: the widgets beneath a panel (down to the next panel) are drawn together. A panel's alpha
// multiplies into its widgets, its depth orders it among the panels of its root, and it may clip its
// widgets to a region. It batches its widgets, by depth, into draw calls that a renderer can draw
// as they are (see WidgetDrawList.h).
//
// The region (`baseClipRegion`: centre x, y and size in the panel's space) is used when the panel
// clips or when it is anchored; otherwise a panel covers its root's whole visible area.
#pragma once

#include <vector>

#include "platform/engine/Rect.h"
#include "platform/engine/Vector.h"
#include "platform/widgets/WidgetDrawList.h"
#include "platform/widgets/WidgetRect.h"

namespace engine {

class Widget;

class Panel : public WidgetRect {
public:
    enum class Clipping { None, Clip };

    Clipping clipping = Clipping::None;
    Vector4 baseClipRegion;  // centre x, centre y, width, height

    Panel();

    // ---- appearance
    float alpha() const override { return alpha_; }
    void SetAlpha(float alpha) override;
    int depth() const { return depth_; }
    void SetDepth(int depth);

    // ---- region
    bool hasRegion() const { return clipping != Clipping::None || isAnchored(); }
    // The region's size, or the root's visible size for a panel without one.
    Vector2 GetViewSize() const;
    std::array<Vector3, 4> worldCorners() const override;
    // False for points outside the clip region of this panel or of the panels above it.
    bool IsVisibleOnScreen(Vector2 pixel);

    // ---- draw calls
    void MarkAsChanged() override;
    // Lays the panel out and rebuilds its draw calls now.
    void Refresh();
    // As Refresh, and every widget refills its geometry first.
    void RebuildAllDrawCalls();
    const WidgetDrawList& drawList() const { return drawList_; }
    // Enabled widgets of this panel in drawing order (back to front).
    const std::vector<Widget*>& widgets();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnAnchor() override;

private:
    friend class Widget;
    friend class WidgetRoot;
    void AddWidget(Widget& widget);
    void RemoveWidget(Widget& widget);
    void SortWidgets();
    void Layout(uint64_t pass);
    void Build(const Matrix4x4& worldToScreen);
    void RebuildDrawList(bool clipped, Rect clip);
    // The clip rectangle in screen pixels, intersected with the panels above; false when unclipped.
    bool ScreenClip(Rect& clip);

    std::vector<Widget*> widgets_;
    WidgetDrawList drawList_;
    Handle<Panel> parentPanel_;
    WidgetRoot* registeredRoot_ = nullptr;
    float alpha_ = 1;
    int depth_ = 0;
    uint64_t order_ = 0;
    bool sortDirty_ = false;
    bool drawDirty_ = true;
    bool lastClipped_ = false;
    Rect lastClip_;
};

}  // namespace engine
