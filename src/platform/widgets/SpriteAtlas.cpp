/*
 * Packs painted sprites into one texture and finds them by name. Add places cells left to right on
 * shelves, paints the inner rectangle, then has ExtrudeEdges fill the gutter before the image is
 * applied. The shared interface atlas is built by the same route.
 */
#include "platform/widgets/SpriteAtlas.h"

#include <algorithm>

#include "platform/widgets/InterfaceArt.h"
#include "platform/widgets/VectorCanvas.h"

namespace engine {
namespace {
constexpr int kPadding = 2;  // transparent-free gutter around each cell, filled by ExtrudeEdges
}  // namespace

SpriteAtlas::SpriteAtlas(int width, int height) : image_(width, height, Texture2D::Format::RGBA32, false) {
    image_.name = "Sprite atlas";
    image_.wrapMode = Texture2D::WrapMode::Clamp;
}

const SpriteAtlas& SpriteAtlas::Interface() {
    static SpriteAtlas atlas(512, 512);
    // Initialising a local static runs once, so the comma expression paints the atlas on the first
    // call only.
    static const bool painted = (PaintInterfaceAtlas(atlas), true);
    (void)painted;
    return atlas;
}

const SpriteAtlas::SpriteData* SpriteAtlas::Add(std::string name, int width, int height, int border,
                                                const Painter& paint) {
    if (width < 1 || height < 1 || GetSprite(name)) return nullptr;
    const int cellWidth = width + 2 * kPadding, cellHeight = height + 2 * kPadding;
    // A sprite 60 wide takes 64 with its padding, so eight fit in a width of 512 and the ninth
    // opens a new shelf, above the tallest cell of the last.
    if (cursorX_ + cellWidth > image_.width()) {
        cursorX_ = 0;
        cursorY_ += shelfHeight_;
        shelfHeight_ = 0;
    }
    if (cellWidth > image_.width() || cursorY_ + cellHeight > image_.height()) return nullptr;

    SpriteData sprite;
    sprite.name = std::move(name);
    sprite.x = cursorX_ + kPadding;
    sprite.y = cursorY_ + kPadding;
    sprite.width = width;
    sprite.height = height;
    sprite.borderLeft = sprite.borderBottom = sprite.borderRight = sprite.borderTop = std::max(0, border);
    cursorX_ += cellWidth;
    shelfHeight_ = std::max(shelfHeight_, cellHeight);

    VectorCanvas canvas(image_, sprite.x, sprite.y, width, height);
    if (paint) paint(canvas);
    // Has to follow the painting, since it copies finished pixels.
    ExtrudeEdges(sprite);
    image_.Apply();
    sprites_.push_back(std::move(sprite));
    return &sprites_.back();
}

const SpriteAtlas::SpriteData* SpriteAtlas::GetSprite(std::string_view name) const {
    for (const SpriteData& sprite : sprites_) {
        if (sprite.name == name) return &sprite;
    }
    return nullptr;
}

void SpriteAtlas::ExtrudeEdges(const SpriteData& s) {
    for (int y = s.y - kPadding; y < s.y + s.height + kPadding; ++y) {
        for (int x = s.x - kPadding; x < s.x + s.width + kPadding; ++x) {
            const int sourceX = std::clamp(x, s.x, s.x + s.width - 1);
            // For a sprite at x = 2 with width 60, columns 0 and 1 read column 2, and columns 62
            // and 63 read column 61. Corners clamp on both axes.
            const int sourceY = std::clamp(y, s.y, s.y + s.height - 1);
            if (sourceX != x || sourceY != y) image_.SetPixel(x, y, image_.GetPixel(sourceX, sourceY));
        }
    }
}

}  // namespace engine
