/*
 * Walks the panels of the enabled roots back to front and passes their prepared quads to the
 * canvas. It builds no geometry: the draw lists come from WidgetRoot's layout, so DrawUi shows the
 * state of the last layout.
 */
#include "platform/widgets/WidgetRenderLayer.h"

#include "platform/render/RenderSystem.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/WidgetRoot.h"

namespace engine {

WidgetRenderLayer& WidgetRenderLayer::Instance() {
    static WidgetRenderLayer layer;
    return layer;
}

void WidgetRenderLayer::Attach() {
    if (RenderSystem* renderer = RenderSystem::Current()) renderer->AddUiLayer(this);
}

void WidgetRenderLayer::Detach() {
    if (RenderSystem* renderer = RenderSystem::Current()) renderer->RemoveUiLayer(this);
}

void WidgetRenderLayer::DrawUi(UiCanvas& canvas) {
    WidgetRoot::GatherPanels(panels_);
    int order = 0;
    for (const Panel* panel : panels_) {
        const WidgetDrawList& list = panel->drawList();
        for (const WidgetDrawCall& call : list.calls) {
            if (call.clipped) canvas.PushClipRect(call.clipRect);
            // Four consecutive vertices form one quad, so vertexCount must be a multiple of four:
            // firstVertex 4 with vertexCount 8 draws the quads starting at 4 and 8.
            for (uint32_t v = call.firstVertex; v < call.firstVertex + call.vertexCount; v += 4) {
                const UiVertex corners[4] = {list.vertices[v], list.vertices[v + 1], list.vertices[v + 2],
                                             list.vertices[v + 3]};
                canvas.DrawQuad(corners, call.texture, order);
            }
            if (call.clipped) canvas.PopClipRect();
        }
        ++order;  // each panel above the one before, whatever the canvas sorts by
    }
}

}  // namespace engine
