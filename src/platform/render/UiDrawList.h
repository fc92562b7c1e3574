// The renderer's UiCanvas: records one frame of interface quads, then sorts them into draw order and
// runs of the same texture, clip and blend, which the backend draws one run per call. Each sorted
// quad also gets a key (its corners, texture and texture version, clip and blend), so a backend can
// tell which leading quads are drawn exactly as in an earlier frame and keep them drawn.
// Storage is kept from frame to frame, so a steady interface allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/UiCanvas.h"

namespace engine {

class UiDrawList : public UiCanvas {
public:
    struct Quad {
        UiVertex corners[4];
        const Texture2D* texture;
        int clip;  // index into clips(), -1 for none
        UiBlend blend;
        int64_t sortKey;  // layer, order, then submission
    };
    struct Run {
        const Texture2D* texture;
        int clip;
        UiBlend blend;
        uint32_t firstQuad, quadCount;
    };

    // ---- recording (the renderer calls these around the layers)
    void Reset(Vector2 size);
    void BeginLayer() { ++layer_; }
    // Sorts the quads and groups them into runs.
    void Finish();

    // ---- UiCanvas
    Vector2 size() const override { return size_; }
    void DrawQuad(const UiVertex (&corners)[4], const Texture2D* texture, int order, UiBlend blend) override;
    void PushClipRect(const Rect& rect) override;
    void PopClipRect() override;

    // ---- reading (after Finish)
    const std::vector<Quad>& quads() const { return quads_; }
    const std::vector<Run>& runs() const { return runs_; }
    const std::vector<Rect>& clips() const { return clips_; }
    // One key per sorted quad; equal keys draw equal pixels.
    const std::vector<uint64_t>& quadKeys() const { return keys_; }
    // How many leading quads have the keys of `earlier`'s leading quads.
    size_t CommonPrefix(const std::vector<uint64_t>& earlier) const;

private:
    Vector2 size_;
    std::vector<Quad> quads_;
    std::vector<Run> runs_;
    std::vector<uint64_t> keys_;  // per sorted quad
    std::vector<Rect> clips_;     // every clip rectangle pushed this frame, already intersected
    std::vector<int> clipStack_;  // indices into clips_
    int layer_ = 0;
};

}  // namespace engine
