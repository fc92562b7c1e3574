/*
 * Resolves a sprite name to an atlas entry and fills the widget's quads from it. Changing the name
 * or atlas goes through Lookup, which caches the entry in data_; OnFill then reads only that
 * cache. The other setters just mark the widget as changed. The atlas is held by pointer, so it
 * has to outlive the sprite.
 */
#include "platform/widgets/Sprite.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace engine {

Sprite::Sprite() : atlas_(&SpriteAtlas::Interface()) {}

void Sprite::SetAtlas(const SpriteAtlas& atlas) {
    if (&atlas == atlas_) return;
    atlas_ = &atlas;
    TextureChanged();
    // data_ still points into the old atlas here, so the name has to be resolved again.
    Lookup();
}

void Sprite::SetSpriteName(std::string_view name) {
    if (name == spriteName_) return;
    spriteName_.assign(name);
    Lookup();
}

void Sprite::Lookup() {
    data_ = spriteName_.empty() ? nullptr : atlas_->GetSprite(spriteName_);
    // Only the latest missing name is remembered, so looking it up again, even in another atlas,
    // stays silent.
    if (!data_ && !spriteName_.empty() && reportedMissing_ != spriteName_) {
        Log::Warning("Sprite: the atlas has no sprite named \"{}\".", spriteName_);
        reportedMissing_ = spriteName_;
    }
    MarkAsChanged();
}

void Sprite::SetType(Type type) {
    if (type == type_) return;
    type_ = type;
    MarkAsChanged();
}

void Sprite::SetFillCenter(bool fill) {
    if (fill == fillCenter_) return;
    fillCenter_ = fill;
    MarkAsChanged();
}

void Sprite::MakePixelPerfect() {
    // Without an atlas entry the widget keeps its size.
    if (data_) SetDimensions(data_->width, data_->height);
}

void Sprite::OnFill(std::vector<WidgetVertex>& out, float alpha) {
    if (!data_) return;
    const SpriteAtlas::SpriteData& s = *data_;
    const float imageWidth = static_cast<float>(atlas_->image().width());
    const float imageHeight = static_cast<float>(atlas_->image().height());
    Color tint = color();
    tint.a = alpha;  // the final alpha already holds the widget's own
    const Color32 color32 = Color32::FromColor(tint);
    const auto corners = localCorners();
    const float x0 = corners[0].x, y0 = corners[0].y, x1 = corners[2].x, y1 = corners[2].y;
    // Texture coordinates are fractions of the atlas: in a 512 pixel wide image, a sprite 64 wide
    // spans 0.125.
    const Rect whole{s.x / imageWidth, s.y / imageHeight, s.width / imageWidth, s.height / imageHeight};

    if (type_ == Type::Simple || !s.hasBorder()) {
        AddQuad(out, x0, y0, x1, y1, whole, color32);
        return;
    }
    // Borders in UI units, shrunk together when the widget is smaller than both borders.
    float left = static_cast<float>(s.borderLeft), right = static_cast<float>(s.borderRight);
    float bottom = static_cast<float>(s.borderBottom), top = static_cast<float>(s.borderTop);
    const float w = x1 - x0, h = y1 - y0;
    // Borders of 20 and 20 in a width of 30 give k = 0.75, so each becomes 15 and the middle
    // column vanishes. The sum test avoids dividing by zero.
    if (left + right > w && left + right > 0) {
        const float k = w / (left + right);
        left *= k, right *= k;
    }
    if (bottom + top > h && bottom + top > 0) {
        const float k = h / (bottom + top);
        bottom *= k, top *= k;
    }
    const float xs[4] = {x0, x0 + left, x1 - right, x1};
    const float ys[4] = {y0, y0 + bottom, y1 - top, y1};
    // Atlas columns left to right and rows bottom to top, at the sprite's own borders.
    const float us[4] = {whole.x, (s.x + s.borderLeft) / imageWidth,
                         (s.x + s.width - s.borderRight) / imageWidth, whole.x + whole.width};
    // These use the unshrunk borders, so a shrunk corner shows its whole image squeezed, not
    // cropped.
    const float vs[4] = {whole.y, (s.y + s.borderBottom) / imageHeight,
                         (s.y + s.height - s.borderTop) / imageHeight, whole.y + whole.height};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1 && !fillCenter_) continue;
            // Cells without area, such as those of a zero border, add no vertices.
            if (xs[column + 1] <= xs[column] || ys[row + 1] <= ys[row]) continue;
            const Rect uv{us[column], vs[row], us[column + 1] - us[column], vs[row + 1] - vs[row]};
            AddQuad(out, xs[column], ys[row], xs[column + 1], ys[row + 1], uv, color32);
        }
    }
}

}  // namespace engine
