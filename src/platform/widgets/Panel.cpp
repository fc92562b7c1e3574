/*
 * Turns the widgets of one panel into a draw list of texture batches. Widgets enter through
 * AddWidget; Layout resolves anchors, and Build then updates geometry, decides which widgets show
 * and calls RebuildDrawList if the result can differ from the last one. Setters do no drawing
 * themselves: they leave work in sortDirty_ and drawDirty_ for the next Build. The panel does this
 * only while it holds a registered root, which OnEnable sets and OnDisable clears.
 */
#include "platform/widgets/Panel.h"

#include <algorithm>
#include <unordered_map>

#include "platform/engine/Transform.h"
#include "platform/widgets/Widget.h"
#include "platform/widgets/WidgetRoot.h"

namespace engine {
namespace {
uint64_t NextPanelOrder() {
    static uint64_t order = 0;
    return ++order;
}

// A number per texture in the order textures are first drawn, so grouping by texture gives the same
// drawing order on every run (addresses would not).
uint64_t TextureKey(const Texture2D* texture) {
    // The map keeps the number a texture got first, so later sorts compare it the same way.
    static std::unordered_map<const Texture2D*, uint64_t> keys;
    // Zero is below every assigned number, so widgets without a texture sort first within their
    // depth.
    if (!texture) return 0;
    // The size is read before the insertion: the first texture gets 1, the second 2, and a known
    // texture keeps its number.
    return keys.try_emplace(texture, keys.size() + 1).first->second;
}
}  // namespace

Panel::Panel() : order_(NextPanelOrder()) {}

void Panel::SetAlpha(float alpha) {
    // Clamping comes before the comparison, so setting 1.5 on a panel at 1 changes nothing and
    // causes no rebuild.
    alpha = Mathf::Clamp01(alpha);
    if (alpha == alpha_) return;
    alpha_ = alpha;
    MarkAsChanged();
}

void Panel::SetDepth(int depth) {
    if (depth == depth_) return;
    depth_ = depth;
    // Depth matters in two places: the root's panel order, and the copy of depth_ that
    // RebuildDrawList stores in each draw call. Both have to be renewed.
    if (registeredRoot_) registeredRoot_->panelsDirty_ = true;
    drawDirty_ = true;
}

void Panel::MarkAsChanged() {
    drawDirty_ = true;
}

// ---- region --------------------------------------------------------------------------------------

Vector2 Panel::GetViewSize() const {
    if (hasRegion()) return {baseClipRegion.z, baseClipRegion.w};
    return root() ? root()->activeSize() : Vector2::zero;
}

std::array<Vector3, 4> Panel::worldCorners() const {
    // With neither a region nor a root, the code falls through to baseClipRegion. The corners
    // built below run bottom-left, top-left, top-right, bottom-right before the transform.
    if (!hasRegion() && root()) return root()->worldCorners();
    const float x0 = baseClipRegion.x - baseClipRegion.z / 2, x1 = baseClipRegion.x + baseClipRegion.z / 2;
    const float y0 = baseClipRegion.y - baseClipRegion.w / 2, y1 = baseClipRegion.y + baseClipRegion.w / 2;
    const Matrix4x4& toWorld = transform().localToWorldMatrix();
    return {toWorld.MultiplyPoint3x4({x0, y0, 0}), toWorld.MultiplyPoint3x4({x0, y1, 0}),
            toWorld.MultiplyPoint3x4({x1, y1, 0}), toWorld.MultiplyPoint3x4({x1, y0, 0})};
}

// Asks the parent first, so the recursion gathers the rectangles from the outermost panel inwards.
// When it returns false, clip has not been written and must not be used.
bool Panel::ScreenClip(Rect& clip) {
    bool clipped = false;
    if (Panel* parent = parentPanel_.get()) clipped = parent->ScreenClip(clip);
    if (clipping == Clipping::None || !registeredRoot_) return clipped;
    // Inverted infinite limits let the first corner set all four values. A rotated region ends up
    // as its axis-aligned bounding box.
    float minX = Mathf::Infinity, minY = Mathf::Infinity, maxX = -Mathf::Infinity, maxY = -Mathf::Infinity;
    for (const Vector3& corner : worldCorners()) {
        const Vector2 p = registeredRoot_->WorldToScreen(corner);
        minX = std::min(minX, p.x), minY = std::min(minY, p.y), maxX = std::max(maxX, p.x),
        maxY = std::max(maxY, p.y);
    }
    // Intersects with the parent's rectangle. Own x 100 to 300 within 0 to 250 gives 100 to 250.
    // Own x 300 to 400 misses it, and the outer max makes that 300 to 300: an empty width, never a
    // negative one.
    if (clipped) {
        minX = std::max(minX, clip.xMin()), minY = std::max(minY, clip.yMin());
        maxX = std::max(minX, std::min(maxX, clip.xMax())),
        maxY = std::max(minY, std::min(maxY, clip.yMax()));
    }
    clip = Rect::MinMaxRect(minX, minY, maxX, maxY);
    return true;
}

bool Panel::IsVisibleOnScreen(Vector2 pixel) {
    Rect clip;
    return !ScreenClip(clip) || clip.Contains(pixel);
}

void Panel::OnAnchor() {
    const Vector3 position = transform().localPosition();
    Vector3 scale = transform().localScale();
    // The scale is a divisor below; a zero axis counts as 1.
    if (scale.x == 0) scale.x = 1;
    if (scale.y == 0) scale.y = 1;
    // The current edges in the parent's space are the fallback of unanchored sides.
    const float cx = position.x + baseClipRegion.x * scale.x, cy = position.y + baseClipRegion.y * scale.y;
    const float hw = baseClipRegion.z * scale.x / 2, hh = baseClipRegion.w * scale.y / 2;
    // Edges go to parent space and come back. With position 10, scale 2, centre 5 and width 100,
    // the x edges are -80 and 120. If the right one resolves to 220, the new centre is (70 - 10) /
    // 2 = 30 and the width 300 / 2 = 150. Neither size drops below 2.
    const auto [left, bottom, right, top] = ResolveEdges({cx - hw, cy - hh, cx + hw, cy + hh});
    const Vector4 region{((left + right) / 2 - position.x) / scale.x,
                         ((bottom + top) / 2 - position.y) / scale.y,
                         std::max(2.0f, (right - left) / scale.x), std::max(2.0f, (top - bottom) / scale.y)};
    // An unchanged region returns early, so repeated layout passes do not force a rebuild.
    if (region.x == baseClipRegion.x && region.y == baseClipRegion.y && region.z == baseClipRegion.z &&
        region.w == baseClipRegion.w)
        return;
    baseClipRegion = region;
    MarkAsChanged();
}

// ---- widgets -------------------------------------------------------------------------------------

void Panel::AddWidget(Widget& widget) {
    // The search keeps a widget from being listed, and so drawn, twice.
    if (std::find(widgets_.begin(), widgets_.end(), &widget) == widgets_.end()) widgets_.push_back(&widget);
    widget.panel_ = this;
    widget.MarkAsChanged();
    sortDirty_ = true;
}

void Panel::RemoveWidget(Widget& widget) {
    // Erasing keeps the order of the rest, so no new sort is needed, but the draw list still holds
    // the widget's vertices.
    std::erase(widgets_, &widget);
    drawDirty_ = true;
}

void Panel::SortWidgets() {
    // Equal depths have no drawing order of their own: grouping them by texture saves draw calls.
    std::sort(widgets_.begin(), widgets_.end(), [](const Widget* a, const Widget* b) {
        if (a->depth_ != b->depth_) return a->depth_ < b->depth_;
        const uint64_t ta = TextureKey(a->texture()), tb = TextureKey(b->texture());
        // std::sort does not preserve the order of equal elements, so the order number settles
        // ties and keeps the result stable between sorts.
        return ta != tb ? ta < tb : a->order_ < b->order_;
    });
    sortDirty_ = false;
    drawDirty_ = true;
}

const std::vector<Widget*>& Panel::widgets() {
    if (sortDirty_) SortWidgets();
    return widgets_;
}

// ---- layout and drawing --------------------------------------------------------------------------

void Panel::Layout(uint64_t pass) {
    UpdateAnchorsInPass(pass, false);
    // A widget that finds itself under another panel leaves this list during the loop.
    for (size_t i = 0; i < widgets_.size();) {
        Widget* widget = widgets_[i];
        widget->UpdateAnchorsInPass(pass, false);
        // With A, B, C and i at 1, B leaving puts C in slot 1; i then stays so that C is not
        // skipped.
        if (i < widgets_.size() && widgets_[i] == widget) ++i;
    }
}

void Panel::Build(const Matrix4x4& worldToScreen) {
    // Batches follow list order, so sorting has to come before anything is drawn.
    if (sortDirty_) SortWidgets();
    Rect clip;
    const bool clipped = ScreenClip(clip);
    for (Widget* widget : widgets_) {
        const float alpha = widget->finalAlpha();
        // Widgets that are practically transparent or have no texture skip the geometry update
        // altogether.
        bool draw = alpha > 0.001f && widget->texture() != nullptr;
        if (draw) {
            if (widget->UpdateGeometry(worldToScreen, alpha)) drawDirty_ = true;
            draw = !widget->screenGeometry_.empty() && (!clipped || clip.Overlaps(widget->screenBounds_));
        }
        // Comparing with the previous state makes a widget that appears or disappears trigger one
        // rebuild, not one per Build.
        if (draw != widget->drawn_) {
            widget->drawn_ = draw;
            drawDirty_ = true;
        }
    }
    // The clip is stored in every draw call, so a moved clip needs a rebuild even when no widget
    // changed.
    if (!drawDirty_ && clipped == lastClipped_ && clip == lastClip_) return;
    RebuildDrawList(clipped, clip);
}

void Panel::RebuildDrawList(bool clipped, Rect clip) {
    drawDirty_ = false;
    lastClipped_ = clipped;
    lastClip_ = clip;
    drawList_.Clear();
    for (const Widget* widget : widgets_) {
        if (!widget->drawn_) continue;
        const Texture2D* texture = widget->texture();
        // Only neighbours share a call, because merging further would break the depth order:
        // textures A, A, B, A make three calls.
        if (drawList_.calls.empty() || drawList_.calls.back().texture != texture) {
            WidgetDrawCall call;
            call.texture = texture;
            // Vertices of a call are contiguous. After a first call of 12 vertices, the second
            // starts at 12.
            call.firstVertex = static_cast<uint32_t>(drawList_.vertices.size());
            call.clipped = clipped;
            call.clipRect = clip;
            call.depth = depth_;
            drawList_.calls.push_back(call);
        }
        drawList_.vertices.insert(drawList_.vertices.end(), widget->screenGeometry_.begin(),
                                  widget->screenGeometry_.end());
        drawList_.calls.back().vertexCount += static_cast<uint32_t>(widget->screenGeometry_.size());
    }
}

void Panel::Refresh() {
    if (!registeredRoot_) return;
    // Layout goes first because anchors can move the widgets and the clip region that Build reads.
    Layout(NextPass());
    Build(registeredRoot_->worldToScreenMatrix());
}

void Panel::RebuildAllDrawCalls() {
    for (Widget* widget : widgets_) widget->geometryDirty_ = true;
    drawDirty_ = true;
    Refresh();
}

// ---- lifecycle -----------------------------------------------------------------------------------

void Panel::OnEnable() {
    WidgetRect::OnEnable();
    // The loop below stops as soon as the handle is set, so a parent left from an earlier enable
    // would end the search at once.
    parentPanel_.Reset();
    // Starts above this object, so the panel cannot find itself, and takes the nearest enabled
    // panel.
    for (Transform* at = transform().parent(); at && !parentPanel_; at = at->parent()) {
        if (Panel* panel = at->gameObject().GetComponent<Panel>(); panel && panel->enabled())
            parentPanel_ = panel;
    }
    // Kept so that OnDisable unregisters from the same root, wherever the object is by then.
    registeredRoot_ = root();
    if (registeredRoot_) registeredRoot_->AddPanel(*this);
    // Widgets that woke before this panel join it now.
    std::vector<Widget*> below;
    gameObject().GetComponentsInChildren(below);
    for (Widget* widget : below) {
        if (widget->isActiveAndEnabled()) widget->JoinPanel();
    }
    drawDirty_ = true;
}

void Panel::OnDisable() {
    for (Widget* widget : widgets_) {
        // Widgets hold a plain pointer to their panel, so it is cleared before the list is
        // dropped.
        widget->panel_ = nullptr;
        widget->drawn_ = false;
    }
    widgets_.clear();
    drawList_.Clear();
    if (registeredRoot_) registeredRoot_->RemovePanel(*this);
    registeredRoot_ = nullptr;
}

}  // namespace engine
