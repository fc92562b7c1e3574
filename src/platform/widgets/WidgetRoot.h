// The top of an interface hierarchy, with its orthographic UI camera.
//
// The root spans the whole screen. With `Scaling::Constrained` (the default) its design area of
// 1280 x 720 UI units is scaled to fit the screen: the height is 720 units unless the screen is
// narrower than 16:9, in which case the width is 1280 and the height grows. `Scaling::PixelPerfect`
// makes one UI unit one screen pixel. Children are laid out in UI units around the screen centre, y up.
//
// Every frame, after all other LateUpdates, the root resolves the anchors of its panels and widgets,
// updates their geometry and rebuilds the panels' draw lists, which WidgetRenderLayer hands to the
// renderer. Headless runs do the same; only drawing is skipped.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Vector.h"

namespace engine {

class Panel;
class Widget;
class WidgetRect;

class WidgetRoot : public Component {
public:
    enum class Scaling { Constrained, PixelPerfect };

    Scaling scaling = Scaling::Constrained;
    int manualWidth = 1280;
    int manualHeight = 720;
    bool fitWidth = true;
    bool fitHeight = true;
    // Roots with a higher depth draw later and see touches first (the overlay sits above the game).
    int depth = 0;
    // Half the UI camera's view height in world units; the root scales its children into it.
    float orthographicSize = 1;

    // ---- size
    // UI units spanning the screen's height and size, for the current screen.
    int activeHeight() const;
    Vector2 activeSize() const;
    // UI units per screen pixel, for the current screen or for a screen of `screenHeight` pixels.
    float pixelSizeAdjustment() const;
    float GetPixelSizeAdjustment(int screenHeight) const;

    // ---- the UI camera (screen pixels: origin bottom-left, y up)
    Vector3 ScreenToWorld(Vector2 pixel);
    Vector2 WorldToScreen(Vector3 world);
    Matrix4x4 worldToScreenMatrix();
    // The visible area: bottom-left, top-left, top-right, bottom-right, in world space.
    std::array<Vector3, 4> worldCorners() const;

    // ---- layout, hits and refresh
    // Resolves anchors, updates geometry and rebuilds draw lists now (LateUpdate does it every frame).
    void UpdateLayout();
    // The topmost touchable widget under a screen point, or nullptr.
    Widget* Raycast(Vector2 pixel);
    // Every rect under the root marks itself changed and runs its enable handling again.
    void BroadcastReinitialise();
    // Enabled panels under this root in drawing order.
    const std::vector<Panel*>& panels();

    // ---- all roots
    // Enabled roots, lowest depth first.
    static const std::vector<WidgetRoot*>& roots();
    // Every enabled panel of every root, in drawing order (what a renderer walks).
    static void GatherPanels(std::vector<const Panel*>& out);

    int ExecutionOrder() const override { return 10000; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    friend class Panel;
    void AddPanel(Panel& panel);
    void RemovePanel(Panel& panel);
    void SortPanels();
    // Keeps the root's scale in step with the screen.
    void ApplyScale();

    std::vector<Panel*> panels_;
    bool panelsDirty_ = false;
    std::vector<WidgetRect*> scratchRects_;
    uint64_t order_ = 0;
};

}  // namespace engine
