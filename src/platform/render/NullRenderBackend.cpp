/*
 * Remembers the colour a frame would be cleared to, so that a later ReadPixels() can answer with
 * it. Draw() takes it from the first camera pass alone.
 */
#include "platform/render/NullRenderBackend.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace engine {

void NullRenderBackend::Draw(const RenderFrame& frame, const UiDrawList& /*ui*/) {
    Color clear = Color::black;
    if (frame.passCount > 0) {
        const RenderFrame::CameraPass& first = frame.passes[0];
        if (first.clear == Camera::ClearFlags::SolidColor) clear = first.background;
        if (first.clear == Camera::ClearFlags::Skybox) clear = frame.sky.horizonColor;
    }
    clear.a = 1;
    clearColor_ = Color32::FromColor(clear);
}

// The rectangle is ignored: the whole span is filled, and the call succeeds even before the first
// Draw().
bool NullRenderBackend::ReadPixels(int /*x*/, int /*y*/, int /*w*/, int /*h*/, std::span<Color32> out) {
    if (!told_) {
        Log::Warning("No GPU context: screen captures hold only the colour the frame was cleared to.");
        told_ = true;
    }
    std::fill(out.begin(), out.end(), clearColor_);
    return true;
}

}  // namespace engine
