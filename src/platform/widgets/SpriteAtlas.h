// Sprite atlases: named rectangles of one texture, each with optional nine-slice borders.
// The interface atlas is painted procedurally the first time it is asked for and is shared by every
// sprite widget for the rest of the run (it never changes afterwards).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Texture2D.h"

namespace engine {

class VectorCanvas;

class SpriteAtlas {
public:
    struct SpriteData {
        std::string name;
        int x = 0, y = 0, width = 0, height = 0;  // atlas pixels from the bottom-left
        // Nine-slice borders in pixels; all zero for a sprite that only stretches.
        int borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
        bool hasBorder() const {
            return borderLeft > 0 || borderBottom > 0 || borderRight > 0 || borderTop > 0;
        }
    };
    using Painter = std::function<void(VectorCanvas&)>;

    SpriteAtlas(int width, int height);

    // The game's interface atlas (buttons, icons, symbols), painted on first use.
    static const SpriteAtlas& Interface();

    // Packs a sprite of width x height pixels with the same nine-slice border on every side and lets
    // `paint` draw it. Returns nullptr, adding nothing, when the name is taken or the atlas is full.
    // Add every sprite before handing the atlas to widgets: adding may move earlier entries.
    const SpriteData* Add(std::string name, int width, int height, int border, const Painter& paint);

    // nullptr when the atlas has no sprite of that name (names are case-sensitive).
    const SpriteData* GetSprite(std::string_view name) const;
    const Texture2D& image() const { return image_; }

private:
    // Copies the cell's outermost pixels into the padding around it so filtering never bleeds.
    void ExtrudeEdges(const SpriteData& sprite);

    Texture2D image_;
    std::vector<SpriteData> sprites_;
    int cursorX_ = 0, cursorY_ = 0, shelfHeight_ = 0;
};

}  // namespace engine
