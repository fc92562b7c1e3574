// Draws the interface through the renderer's canvas: every enabled root, lowest depth first, and in
// each its panels in drawing order, every draw call with its texture and clip rectangle. Roots attach
// the layer to the running renderer themselves; without a renderer (headless) nothing is drawn and
// layout and events go on the same.
#pragma once

#include <vector>

#include "platform/render/UiCanvas.h"

namespace engine {

class Panel;

class WidgetRenderLayer : public UiLayer {
public:
    static WidgetRenderLayer& Instance();

    // Joins the current renderer when there is one (idempotent; roots call it every frame).
    void Attach();
    // Leaves the current renderer (when the last root goes).
    void Detach();

    void DrawUi(UiCanvas& canvas) override;

private:
    std::vector<const Panel*> panels_;
};

}  // namespace engine
