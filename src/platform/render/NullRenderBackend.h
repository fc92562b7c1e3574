// The backend for machines without any GPU context: draws nothing. A capture holds the colour the
// frame would have been cleared to (the first camera's background, the sky's horizon, or black),
// which the renderer says in the log the first time.
#pragma once

#include "platform/render/RenderBackend.h"

namespace engine {

class NullRenderBackend : public RenderBackend {
public:
    std::string description() const override { return "none (nothing is drawn)"; }
    bool drawsPixels() const override { return false; }
    void Draw(const RenderFrame& frame, const UiDrawList& ui) override;
    bool ReadPixels(int x, int y, int w, int h, std::span<Color32> out) override;

private:
    Color32 clearColor_{0, 0, 0, 255};
    bool told_ = false;
};

}  // namespace engine
