// What draws a frame: the GL backend in a window or an offscreen context, or the null backend when
// there is no GPU at all. The renderer culls, sorts and batches; a backend only draws, and reads the
// finished frame back for captures.
#pragma once

#include <span>
#include <string>

#include "platform/engine/Color.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/UiDrawList.h"

namespace engine {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    // Describes the device, for the log ("OpenGL 4.5 (Core Profile) Mesa, llvmpipe", "none").
    virtual std::string description() const = 0;
    // False when nothing is really drawn: captures then hold only the colour the frame was cleared to.
    virtual bool drawsPixels() const = 0;

    virtual void Draw(const RenderFrame& frame, const UiDrawList& ui) = 0;
    // A rectangle of the frame drawn last (origin bottom left) into `out`, w * h pixels, bottom row
    // first. The rectangle lies inside the frame.
    virtual bool ReadPixels(int x, int y, int w, int h, std::span<Color32> out) = 0;
};

}  // namespace engine
