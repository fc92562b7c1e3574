// What a panel builds for drawing: textured quads in screen pixels, batched into draw calls.
//
// Positions are screen pixels with the origin at the bottom-left corner and y up; texture coordinates
// have (0, 0) at the texture's bottom-left, as the renderer's interface canvas expects. Every quad is
// four vertices (bottom-left, top-left, top-right, bottom-right). Calls are listed in drawing order
// (back to front); a call never mixes textures.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Rect.h"
#include "platform/render/UiCanvas.h"

namespace engine {

class Texture2D;

using WidgetVertex = UiVertex;

struct WidgetDrawCall {
    const Texture2D* texture = nullptr;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;  // a multiple of 4
    bool clipped = false;
    Rect clipRect;  // screen pixels, when clipped
    int depth = 0;  // the panel's depth
};

struct WidgetDrawList {
    std::vector<WidgetVertex> vertices;
    std::vector<WidgetDrawCall> calls;

    void Clear() {
        vertices.clear();
        calls.clear();
    }
};

}  // namespace engine
