// A 64-bit digest of everything a frame's scene image depends on: the frame's size and scale, the
// game time, fog and sky, the shadow map's casters, and per camera its view, lighting and every batch
// (mesh, index list and their versions, material values and texture versions, instance matrices and
// colours, a combined model's part matrices, sprite quads). Two frames with the same digest draw the
// same scene pixels, so a renderer that kept the last scene image may show it again instead of
// drawing it (the pause screen over a stopped world). Reads only what the frame holds; allocates
// nothing.
#pragma once

#include <cstdint>

#include "platform/render/RenderFrame.h"

namespace engine {

class SceneFingerprint {
public:
    static uint64_t Of(const RenderFrame& frame);
};

}  // namespace engine
