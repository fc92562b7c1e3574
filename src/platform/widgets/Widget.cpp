/*
 * Turns a sized, pivoted rectangle into coloured quads and keeps its panel informed of what has to
 * be redone. Setters compare the new value with the stored one and, on a difference, raise flags:
 * geometry changes mark the widget and its panel for redrawing, while depth and texture changes
 * ask the panel to sort again. UpdateGeometry later consumes the widget's flag, refilling through
 * OnFill and moving the result to screen pixels. Panel membership follows enabling, disabling and
 * reparenting, with JoinPanel searching upwards from the widget's own object.
 */
#include "platform/widgets/Widget.h"

#include <algorithm>

#include "platform/engine/Transform.h"
#include "platform/widgets/Panel.h"

namespace engine {
namespace {
constexpr int kMinimumSize = 2;

// Each widget constructed gets a higher number than the ones before it; the first gets 1, so the
// field's default of 0 is not handed out.
uint64_t NextWidgetOrder() {
    static uint64_t order = 0;
    return ++order;
}
}  // namespace

Widget::Widget() : order_(NextWidgetOrder()) {}

Vector2 Widget::PivotOffset(Pivot pivot) {
    switch (pivot) {
        case Pivot::TopLeft:
            return {0, 1};
        case Pivot::Top:
            return {0.5f, 1};
        case Pivot::TopRight:
            return {1, 1};
        case Pivot::Left:
            return {0, 0.5f};
        case Pivot::Center:
            return {0.5f, 0.5f};
        case Pivot::Right:
            return {1, 0.5f};
        case Pivot::BottomLeft:
            return {0, 0};
        case Pivot::Bottom:
            return {0.5f, 0};
        case Pivot::BottomRight:
            return {1, 0};
    }
    return {0.5f, 0.5f};
}

// ---- properties ----------------------------------------------------------------------------------

void Widget::SetDimensions(int width, int height) {
    // Clamping comes before the comparison, so asking for width 0 on a widget already 2 wide
    // counts as no change and triggers no refill.
    width = std::max(kMinimumSize, width);
    height = std::max(kMinimumSize, height);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    MarkAsChanged();
}

void Widget::SetPivot(Pivot pivot) {
    if (pivot == pivot_) return;
    pivot_ = pivot;
    MarkAsChanged();
}

void Widget::SetDepth(int depth) {
    if (depth == depth_) return;
    depth_ = depth;
    // Depth is not baked into the vertices, so the panel's order is stale but the geometry is not.
    if (panel_) panel_->sortDirty_ = true;
}

void Widget::SetColor(Color color) {
    // Clamped first so that alpha 1.5 on an already opaque widget compares equal and returns
    // early.
    color.a = Mathf::Clamp01(color.a);
    if (color.r == color_.r && color.g == color_.g && color.b == color_.b && color.a == color_.a) return;
    color_ = color;
    MarkAsChanged();
}

void Widget::SetAlpha(float alpha) {
    Color color = color_;
    color.a = alpha;
    SetColor(color);
}

void Widget::TextureChanged() {
    if (panel_) panel_->sortDirty_ = true;
    MarkAsChanged();
}

void Widget::MarkAsChanged() {
    // The widget's own flag is set even without a panel, so a change made before joining one still
    // causes a refill later.
    geometryDirty_ = true;
    if (panel_) panel_->drawDirty_ = true;
}

// ---- geometry ------------------------------------------------------------------------------------

std::array<Vector3, 4> Widget::localCorners() const {
    const Vector2 offset = pivotOffset();
    // The pivot is the local origin, so the rectangle is shifted back by the pivot's share of the
    // size. At 100 by 50, Center spans x -50 to 50 and y -25 to 25, while TopLeft, with offset (0,
    // 1), spans x 0 to 100 and y -50 to 0.
    const float x0 = -offset.x * static_cast<float>(width_), y0 = -offset.y * static_cast<float>(height_);
    const float x1 = x0 + static_cast<float>(width_), y1 = y0 + static_cast<float>(height_);
    return {Vector3{x0, y0, 0}, Vector3{x0, y1, 0}, Vector3{x1, y1, 0}, Vector3{x1, y0, 0}};
}

std::array<Vector3, 4> Widget::worldCorners() const {
    std::array<Vector3, 4> corners = localCorners();
    const Matrix4x4& toWorld = transform().localToWorldMatrix();
    for (Vector3& corner : corners) corner = toWorld.MultiplyPoint3x4(corner);
    return corners;
}

bool Widget::ContainsWorldPoint(Vector3 world) const {
    const Vector3 local = transform().InverseTransformPoint(world);
    const auto corners = localCorners();
    // The left and bottom edges count as inside, the right and top ones do not, so a point on the
    // edge shared by two abutting widgets is not claimed by both.
    return local.x >= corners[0].x && local.x < corners[2].x && local.y >= corners[0].y &&
           local.y < corners[2].y;
}

void Widget::AddQuad(std::vector<WidgetVertex>& out, float x0, float y0, float x1, float y1, Rect uv,
                     Color32 color) {
    out.push_back({{x0, y0}, {uv.x, uv.y}, color});
    out.push_back({{x0, y1}, {uv.x, uv.y + uv.height}, color});
    out.push_back({{x1, y1}, {uv.x + uv.width, uv.y + uv.height}, color});
    out.push_back({{x1, y0}, {uv.x + uv.width, uv.y}, color});
}

bool Widget::UpdateGeometry(const Matrix4x4& worldToScreen, float alpha) {
    bool changed = false;
    // The alpha is baked into the vertex colours, so a different one needs a refill even when
    // nothing on this widget was marked.
    if (geometryDirty_ || alpha != fillAlpha_) {
        geometry_.clear();
        OnFill(geometry_, alpha);
        fillAlpha_ = alpha;
        geometryDirty_ = false;
        changed = true;
    }
    const Matrix4x4 toScreen = worldToScreen * transform().localToWorldMatrix();
    // Same vertices under the same matrix give the same screen copy. A refill skips this test,
    // because the copy must be rebuilt even if the widget did not move.
    if (!changed && toScreen == screenMatrix_) return false;
    screenMatrix_ = toScreen;
    screenGeometry_.resize(geometry_.size());
    float minX = Mathf::Infinity, minY = Mathf::Infinity, maxX = -Mathf::Infinity, maxY = -Mathf::Infinity;
    for (size_t i = 0; i < geometry_.size(); ++i) {
        const WidgetVertex& local = geometry_[i];
        const Vector3 p = toScreen.MultiplyPoint3x4({local.position.x, local.position.y, 0});
        screenGeometry_[i] = {{p.x, p.y}, local.uv, local.color};
        minX = std::min(minX, p.x), minY = std::min(minY, p.y), maxX = std::max(maxX, p.x),
        maxY = std::max(maxY, p.y);
    }
    // With no vertices the limits are still at plus and minus infinity, so an empty rectangle is
    // stored instead.
    screenBounds_ = geometry_.empty() ? Rect{} : Rect::MinMaxRect(minX, minY, maxX, maxY);
    return true;
}

// ---- anchors -------------------------------------------------------------------------------------

void Widget::OnAnchor() {
    const Vector3 position = transform().localPosition();
    const Vector2 offset = pivotOffset();
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    // The current edges, in the parent's space, serve as fallbacks: a side without a target stays
    // put. With just the left side anchored, the right edge holds still and the widget stretches.
    const float x0 = position.x - offset.x * w, y0 = position.y - offset.y * h;
    const auto [left, bottom, right, top] = ResolveEdges({x0, y0, x0 + w, y0 + h});

    // The pivot is placed back between the resolved edges. Edges 10 and 110 with a centre pivot
    // give x = 60 and a width of 100.
    const Vector3 placed{Mathf::Round(Mathf::LerpUnclamped(left, right, offset.x)),
                         Mathf::Round(Mathf::LerpUnclamped(bottom, top, offset.y)), position.z};
    // Differences up to about 0.03 units are ignored, which avoids writing the transform when the
    // widget has effectively not moved.
    if ((placed - position).sqrMagnitude() > 0.001f) transform().SetLocalPosition(placed);
    SetDimensions(Mathf::FloorToInt(right - left + 0.5f), Mathf::FloorToInt(top - bottom + 0.5f));
}

// ---- panel membership ----------------------------------------------------------------------------

void Widget::JoinPanel() {
    Panel* found = nullptr;
    // The search starts on the widget's own object and passes over disabled panels, so the nearest
    // enabled one wins. If there is none, the widget ends up without a panel.
    for (Transform* at = &transform(); at && !found; at = at->parent()) {
        Panel* panel = at->gameObject().GetComponent<Panel>();
        if (panel && panel->enabled()) found = panel;
    }
    if (found == panel_) return;
    LeavePanel();
    if (found) found->AddWidget(*this);
}

void Widget::LeavePanel() {
    // The panel must be told before the pointer to it is cleared.
    if (panel_) panel_->RemoveWidget(*this);
    panel_ = nullptr;
    drawn_ = false;
}

void Widget::OnEnable() {
    WidgetRect::OnEnable();
    JoinPanel();
    // Repeated after joining because the base class marks the widget before the panel is known;
    // this call also flags the panel just joined.
    MarkAsChanged();
}

void Widget::OnDisable() {
    LeavePanel();
}

}  // namespace engine
