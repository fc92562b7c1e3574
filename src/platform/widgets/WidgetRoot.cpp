/*
 * Fits UI units to the screen through the root's own scale, and drives layout and hit testing for
 * the panels registered under it. LateUpdate sets the scale, sorts the panels, lays them out, then
 * builds their draw lists; the render layer later collects these through GatherPanels. Enabled
 * roots share one process-wide registry, which OnEnable and OnDisable maintain. Drawing walks
 * roots and panels in ascending order, while Raycast walks this root's panels backwards, so the
 * hit is what was drawn last.
 */
#include "platform/widgets/WidgetRoot.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/Widget.h"
#include "platform/widgets/WidgetRenderLayer.h"

namespace engine {
namespace {

std::vector<WidgetRoot*>& Registry() {
    static std::vector<WidgetRoot*> roots;
    return roots;
}

uint64_t NextRootOrder() {
    static uint64_t order = 0;
    return ++order;
}

}  // namespace

// ---- size ----------------------------------------------------------------------------------------

int WidgetRoot::activeHeight() const {
    const int screenHeight = Screen::height();
    if (scaling == Scaling::PixelPerfect) return screenHeight;
    const float screenAspect = static_cast<float>(Screen::width()) / static_cast<float>(screenHeight);
    const float designAspect =
        static_cast<float>(manualWidth) / static_cast<float>(std::max(1, manualHeight));
    // With both fits on, the width decides only on screens narrower than the design. A 1024 x 768
    // screen (1.33 against 1.78) gives 1280 / 1.33 = 960 units of height, so the full 1280 width
    // still fits. With neither fit on, manualHeight is used.
    const bool byWidth = fitWidth && (!fitHeight || screenAspect < designAspect);
    if (byWidth)
        return std::max(1, static_cast<int>(std::lround(static_cast<float>(manualWidth) / screenAspect)));
    return std::max(1, manualHeight);
}

Vector2 WidgetRoot::activeSize() const {
    const float height = static_cast<float>(activeHeight());
    return {height * static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()), height};
}

float WidgetRoot::pixelSizeAdjustment() const {
    return GetPixelSizeAdjustment(Screen::height());
}

float WidgetRoot::GetPixelSizeAdjustment(int screenHeight) const {
    if (scaling == Scaling::PixelPerfect || screenHeight <= 0) return 1;
    // The unit height is that of the current screen; the argument only replaces the divisor. 720
    // units over 1440 pixels give 0.5.
    return static_cast<float>(activeHeight()) / static_cast<float>(screenHeight);
}

void WidgetRoot::ApplyScale() {
    // The view is twice orthographicSize high, so size 1 and 720 units give a scale of 2 / 720.
    // The transform is written only when the value differs.
    const float scale = orthographicSize * 2 / static_cast<float>(activeHeight());
    const Vector3 current = transform().localScale();
    if (current.x != scale || current.y != scale || current.z != scale)
        transform().SetLocalScale({scale, scale, scale});
}

// ---- the UI camera -------------------------------------------------------------------------------

Vector3 WidgetRoot::ScreenToWorld(Vector2 pixel) {
    ApplyScale();
    const float units = pixelSizeAdjustment();
    // Moves the origin to the screen centre before converting to units: on a 1920 x 1080 screen
    // with 720 units, the top-right pixel position (1920, 1080) becomes (640, 360). The point lies
    // on the root's z = 0 plane.
    const Vector3 local{(pixel.x - Screen::width() * 0.5f) * units,
                        (pixel.y - Screen::height() * 0.5f) * units, 0};
    return transform().TransformPoint(local);
}

Vector2 WidgetRoot::WorldToScreen(Vector3 world) {
    const Vector3 p = worldToScreenMatrix().MultiplyPoint3x4(world);
    return {p.x, p.y};
}

Matrix4x4 WidgetRoot::worldToScreenMatrix() {
    ApplyScale();
    const float pixels = 1.0f / pixelSizeAdjustment();
    // Applied right to left: world to root units, units to pixels, then the origin from the screen
    // centre to the bottom-left corner. This reverses ScreenToWorld.
    return Matrix4x4::Translate({Screen::width() * 0.5f, Screen::height() * 0.5f, 0}) *
           Matrix4x4::Scale({pixels, pixels, 1}) * transform().worldToLocalMatrix();
}

std::array<Vector3, 4> WidgetRoot::worldCorners() const {
    const Vector2 half = activeSize() * 0.5f;
    const Matrix4x4& toWorld = transform().localToWorldMatrix();
    return {toWorld.MultiplyPoint3x4({-half.x, -half.y, 0}), toWorld.MultiplyPoint3x4({-half.x, half.y, 0}),
            toWorld.MultiplyPoint3x4({half.x, half.y, 0}), toWorld.MultiplyPoint3x4({half.x, -half.y, 0})};
}

// ---- layout, hits and refresh --------------------------------------------------------------------

void WidgetRoot::SortPanels() {
    if (!panelsDirty_) return;
    std::sort(panels_.begin(), panels_.end(), [](const Panel* a, const Panel* b) {
        // std::sort is not stable, so order_ settles equal depths and keeps their drawing order
        // from changing between sorts.
        return a->depth_ != b->depth_ ? a->depth_ < b->depth_ : a->order_ < b->order_;
    });
    panelsDirty_ = false;
}

const std::vector<Panel*>& WidgetRoot::panels() {
    SortPanels();
    return panels_;
}

void WidgetRoot::UpdateLayout() {
    ApplyScale();
    SortPanels();
    // One pass number covers all panels, so an anchor target shared by several rects is resolved
    // once per layout.
    const uint64_t pass = WidgetRect::NextPass();
    for (size_t i = 0; i < panels_.size(); ++i) panels_[i]->Layout(pass);
    const Matrix4x4 toScreen = worldToScreenMatrix();
    // Building waits until every panel is laid out. Both loops use indices because an iterator
    // would dangle if a call made the vector grow.
    for (size_t i = 0; i < panels_.size(); ++i) panels_[i]->Build(toScreen);
}

void WidgetRoot::LateUpdate() {
    UpdateLayout();
    WidgetRenderLayer::Instance().Attach();
}

Widget* WidgetRoot::Raycast(Vector2 pixel) {
    SortPanels();
    const Vector3 world = ScreenToWorld(pixel);
    // Reverse drawing order, so the first match is the topmost. Nearly transparent widgets are
    // passed over and let the touch reach what lies behind them.
    for (auto panel = panels_.rbegin(); panel != panels_.rend(); ++panel) {
        if (!(*panel)->IsVisibleOnScreen(pixel)) continue;
        const std::vector<Widget*>& widgets = (*panel)->widgets();
        for (auto widget = widgets.rbegin(); widget != widgets.rend(); ++widget) {
            Widget* candidate = *widget;
            if (!candidate->touchable || candidate->finalAlpha() <= 0.001f) continue;
            if (candidate->ContainsWorldPoint(world)) return candidate;
        }
    }
    return nullptr;
}

void WidgetRoot::BroadcastReinitialise() {
    scratchRects_.clear();
    gameObject().GetComponentsInChildren(scratchRects_);
    for (WidgetRect* rect : scratchRects_) {
        if (rect->isActiveAndEnabled()) rect->Reinitialise();
    }
}

void WidgetRoot::AddPanel(Panel& panel) {
    if (std::find(panels_.begin(), panels_.end(), &panel) == panels_.end()) panels_.push_back(&panel);
    // Set even when the panel is already listed, so adding it again requests a new sort. Removal
    // needs none, as erasing keeps the remaining order.
    panelsDirty_ = true;
}

void WidgetRoot::RemovePanel(Panel& panel) {
    std::erase(panels_, &panel);
}

// ---- all roots -----------------------------------------------------------------------------------

const std::vector<WidgetRoot*>& WidgetRoot::roots() {
    std::vector<WidgetRoot*>& roots = Registry();
    // Sorted on every call because depth is a public field that can change without notice. The
    // result is the registry itself, so enabling or disabling a root while walking it invalidates
    // the walk.
    std::sort(roots.begin(), roots.end(), [](const WidgetRoot* a, const WidgetRoot* b) {
        return a->depth != b->depth ? a->depth < b->depth : a->order_ < b->order_;
    });
    return roots;
}

void WidgetRoot::GatherPanels(std::vector<const Panel*>& out) {
    out.clear();
    for (WidgetRoot* root : roots()) {
        for (const Panel* panel : root->panels()) out.push_back(panel);
    }
}

void WidgetRoot::OnEnable() {
    // Zero means not yet numbered, as numbering starts at 1. A root enabled again keeps its number
    // and thus its place among roots of equal depth.
    if (order_ == 0) order_ = NextRootOrder();
    ApplyScale();
    std::vector<WidgetRoot*>& roots = Registry();
    if (std::find(roots.begin(), roots.end(), this) == roots.end()) roots.push_back(this);
}

void WidgetRoot::OnDisable() {
    std::erase(Registry(), this);
    if (Registry().empty()) WidgetRenderLayer::Instance().Detach();
}

}  // namespace engine
