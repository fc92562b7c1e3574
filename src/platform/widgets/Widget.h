// Widgets: sized, pivoted, coloured rectangles of the interface. A plain Widget draws nothing; it is a
// container, an anchor target or a touch area. Sprites, labels and textures derive from it.
//
// Width and height are whole UI units (at least 2). The pivot is the point of the rectangle that sits
// at the widget's local position. Depth orders widgets within their panel (higher is in front). A
// widget's alpha multiplies into everything beneath it. Touches reach a widget only when `touchable`
// is set; they then go to the PointerHandler components on its object.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Rect.h"
#include "platform/widgets/WidgetDrawList.h"
#include "platform/widgets/WidgetRect.h"

namespace engine {

class Panel;
class Texture2D;

class Widget : public WidgetRect {
public:
    // The stored numbers are part of scene data: do not reorder.
    enum class Pivot { TopLeft = 0, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

    Widget();

    bool touchable = false;

    // ---- size and placement
    int width() const { return width_; }
    int height() const { return height_; }
    void SetWidth(int width) { SetDimensions(width, height_); }
    void SetHeight(int height) { SetDimensions(width_, height); }
    virtual void SetDimensions(int width, int height);
    Pivot pivot() const { return pivot_; }
    void SetPivot(Pivot pivot);
    // Where the pivot lies inside the rectangle: (0, 0) bottom-left to (1, 1) top-right.
    Vector2 pivotOffset() const { return PivotOffset(pivot_); }
    static Vector2 PivotOffset(Pivot pivot);
    int depth() const { return depth_; }
    void SetDepth(int depth);

    // ---- colour
    Color color() const { return color_; }
    void SetColor(Color color);
    float alpha() const override { return color_.a; }
    void SetAlpha(float alpha) override;

    // ---- geometry
    // Corners in the widget's own space and in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> localCorners() const;
    std::array<Vector3, 4> worldCorners() const override;
    // Whether a world point lies inside the rectangle (tested in the widget's own space).
    bool ContainsWorldPoint(Vector3 world) const;
    void MarkAsChanged() override;
    Panel* panel() const { return panel_; }
    // Drawn at the last layout: in a panel, visible by alpha, not clipped away.
    bool isVisible() const { return drawn_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnAnchor() override;
    void OnReparented() override { JoinPanel(); }

    // Appends quads in the widget's own space; `alpha` is the final alpha to bake into colours.
    virtual void OnFill(std::vector<WidgetVertex>& /*out*/, float /*alpha*/) {}
    // The image the quads sample; a widget draws only with one.
    virtual const Texture2D* texture() const { return nullptr; }
    // Subclasses call this when texture() starts returning another image (the panel regroups).
    void TextureChanged();
    // Builds a quad (bottom-left, top-left, top-right, bottom-right) from a rectangle and its uvs
    // (uv.y at the bottom edge).
    static void AddQuad(std::vector<WidgetVertex>& out, float x0, float y0, float x1, float y1, Rect uv,
                        Color32 color);

    int width_ = 100;
    int height_ = 100;

private:
    friend class Panel;
    void JoinPanel();
    void LeavePanel();
    // Refills and moves the screen-space copy of the geometry; true when anything changed.
    bool UpdateGeometry(const Matrix4x4& worldToScreen, float alpha);

    Pivot pivot_ = Pivot::Center;
    int depth_ = 0;
    Color color_ = Color::white;
    Panel* panel_ = nullptr;
    uint64_t order_ = 0;

    std::vector<WidgetVertex> geometry_;        // own space
    std::vector<WidgetVertex> screenGeometry_;  // screen pixels
    Rect screenBounds_;
    Matrix4x4 screenMatrix_ = Matrix4x4::zero;
    float fillAlpha_ = -1;
    bool geometryDirty_ = true;
    bool drawn_ = false;
};

}  // namespace engine
