/*
 * Records quads during the frame, then turns them into a sorted list, runs for drawing and one key
 * per quad. The order of calls is Reset(), then BeginLayer() before each layer's quads and clips,
 * then Finish(), after which the results can be read. Clips are stored once in clips_, and quads,
 * runs and the clip stack refer to them by index, so these indices hold until the next Reset().
 */
#include "platform/render/UiDrawList.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/render/FrameDigest.h"

namespace engine {
namespace {

// Hashes what decides the quad's look. Its order and submission index are left out, since a key is
// compared at its position in the sorted list.
uint64_t KeyOf(const UiDrawList::Quad& quad, const std::vector<Rect>& clips) {
    FrameDigest key;
    for (const UiVertex& v : quad.corners) {
        key.Float(v.position.x);
        key.Float(v.position.y);
        key.Float(v.uv.x);
        key.Float(v.uv.y);
        key.Tint32(v.color);
    }
    key.Texture(quad.texture);
    key.Word(uint64_t(quad.blend));
    key.Word(uint64_t(int64_t(quad.clip)));
    // The clip index alone is not enough: the same index may stand for a different rectangle in
    // another frame, so the rectangle's values are hashed too.
    if (quad.clip >= 0) {
        const Rect& clip = clips[size_t(quad.clip)];
        key.Float(clip.x);
        key.Float(clip.y);
        key.Float(clip.width);
        key.Float(clip.height);
    }
    return key.value();
}

}  // namespace

void UiDrawList::Reset(Vector2 size) {
    size_ = size;
    quads_.clear();
    runs_.clear();
    keys_.clear();
    clips_.clear();
    clipStack_.clear();
    layer_ = 0;
}

void UiDrawList::DrawQuad(const UiVertex (&corners)[4], const Texture2D* texture, int order, UiBlend blend) {
    Quad quad{{corners[0], corners[1], corners[2], corners[3]},
              texture,
              clipStack_.empty() ? -1 : clipStack_.back(),
              blend,
              0};
    // Layer in the top bits, then the order (biased to stay positive), then the submission index.
    const int64_t biasedOrder = int64_t(order) + (int64_t(1) << 31);
    // The biased order fills 32 bits, 24 to 55: order -1 becomes 2147483647 and order 0 becomes
    // 2147483648, so -1 sorts first and cannot disturb the layer bits. The submission index has
    // the low 24 bits, room for 16777216 quads before it wraps.
    quad.sortKey = (int64_t(layer_) << 56) | (biasedOrder << 24) | int64_t(quads_.size() & 0xFFFFFF);
    quads_.push_back(quad);
}

void UiDrawList::PushClipRect(const Rect& rect) {
    Rect clip = rect;
    if (!clipStack_.empty()) {
        const Rect& outer = clips_[size_t(clipStack_.back())];
        const float x0 = std::max(rect.xMin(), outer.xMin()), y0 = std::max(rect.yMin(), outer.yMin());
        const float x1 = std::min(rect.xMax(), outer.xMax()), y1 = std::min(rect.yMax(), outer.yMax());
        // Example: an outer clip from x = 0 to 10 and a new one from 20 to 30 give x0 = 20 and x1
        // = 10. The max turns that into 20 to 20, a width of zero rather than a negative one.
        clip = Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));  // disjoint: empty
    }
    clips_.push_back(clip);
    clipStack_.push_back(static_cast<int>(clips_.size() - 1));
}

void UiDrawList::PopClipRect() {
    if (clipStack_.empty()) {
        Log::Error("The interface popped a clip rectangle it never pushed.");
        return;
    }
    clipStack_.pop_back();
}

void UiDrawList::Finish() {
    if (!clipStack_.empty()) {
        Log::Error("The interface left {} clip rectangle(s) pushed at the end of the frame.",
                   clipStack_.size());
        clipStack_.clear();
    }
    // The submission index in the key settles ties, so std::sort need not be stable.
    std::sort(quads_.begin(), quads_.end(),
              [](const Quad& a, const Quad& b) { return a.sortKey < b.sortKey; });
    runs_.clear();
    for (uint32_t i = 0; i < quads_.size(); ++i) {
        const Quad& q = quads_[i];
        if (!runs_.empty()) {
            Run& last = runs_.back();
            // Comparing with the last run alone keeps the draw order: quads with textures A, B, A
            // make three runs, since merging the two A's would move one across B.
            if (last.texture == q.texture && last.clip == q.clip && last.blend == q.blend) {
                ++last.quadCount;
                continue;
            }
        }
        runs_.push_back({q.texture, q.clip, q.blend, i, 1});
    }
    // Keys are appended after sorting so that keys_[i] belongs to quads_[i]. Unlike runs_, keys_
    // is not cleared here, so Finish() runs once per Reset().
    for (const Quad& quad : quads_) keys_.push_back(KeyOf(quad, clips_));
}

size_t UiDrawList::CommonPrefix(const std::vector<uint64_t>& earlier) const {
    const size_t count = std::min(keys_.size(), earlier.size());
    size_t same = 0;
    while (same < count && keys_[same] == earlier[same]) ++same;
    return same;
}

}  // namespace engine
