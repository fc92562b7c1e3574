// The 2D drawing interface that the widget toolkit draws the game's interface with, on top of the 3D
// frame. It knows nothing of GL: the toolkit submits quads, the renderer batches and draws them.
//
// Coordinates are screen pixels with the origin at the bottom left and y up, like screen points and
// captures. Each frame the renderer asks every UiLayer, in the order they were added, to draw onto
// the canvas; within a layer quads are drawn in ascending `order` (the toolkit's depth), quads of
// the same order in the order they were submitted. A clip rectangle, once pushed, cuts every quad
// submitted until it is popped; nested clips intersect. Textures must stay alive until the frame
// is drawn (the end of the frame's render step); nullptr draws plain colour.
#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector.h"
#include "platform/render/Texture2D.h"

namespace engine {

struct UiVertex {
    Vector2 position;  // pixels
    Vector2 uv;        // texture coordinates, (0, 0) the bottom left of the texture
    Color32 color;     // multiplies the texture
};

enum class UiBlend : uint8_t { Alpha, Additive };

class UiCanvas {
public:
    virtual ~UiCanvas() = default;

    // The size of the screen in pixels.
    virtual Vector2 size() const = 0;
    // Corners in order bottom-left, top-left, top-right, bottom-right (rotated or skewed quads are fine).
    virtual void DrawQuad(const UiVertex (&corners)[4], const Texture2D* texture, int order,
                          UiBlend blend = UiBlend::Alpha) = 0;
    virtual void PushClipRect(const Rect& rect) = 0;
    virtual void PopClipRect() = 0;

    // An axis-aligned rectangle with the whole texture (or a plain colour).
    void DrawRect(const Rect& rect, Color32 color, const Texture2D* texture, int order) {
        const UiVertex corners[4] = {{{rect.xMin(), rect.yMin()}, {0, 0}, color},
                                     {{rect.xMin(), rect.yMax()}, {0, 1}, color},
                                     {{rect.xMax(), rect.yMax()}, {1, 1}, color},
                                     {{rect.xMax(), rect.yMin()}, {1, 0}, color}};
        DrawQuad(corners, texture, order);
    }
};

// Something that draws interface: the widget toolkit's roots and its system overlay.
class UiLayer {
public:
    virtual ~UiLayer() = default;
    virtual void DrawUi(UiCanvas& canvas) = 0;
};

}  // namespace engine
