// Sprites: widgets that draw a named sprite of an atlas (the interface atlas unless told otherwise).
// A sprite with nine-slice borders keeps its corners at their size and stretches the edges and the
// centre (type Sliced, the default); type Simple stretches the whole image. An unknown name draws
// nothing and is logged once per name.
#pragma once

#include <string>
#include <string_view>

#include "platform/widgets/SpriteAtlas.h"
#include "platform/widgets/Widget.h"

namespace engine {

class Sprite : public Widget {
public:
    enum class Type { Simple, Sliced };

    Sprite();

    const SpriteAtlas& atlas() const { return *atlas_; }
    void SetAtlas(const SpriteAtlas& atlas);
    const std::string& spriteName() const { return spriteName_; }
    void SetSpriteName(std::string_view name);
    // The atlas entry of the current name; nullptr when the atlas has none.
    const SpriteAtlas::SpriteData* GetAtlasSprite() const { return data_; }
    Type type() const { return type_; }
    void SetType(Type type);
    // Sliced sprites only: draw the centre cell (off leaves a frame).
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool fill);
    // Sizes the widget to the sprite's pixels.
    void MakePixelPerfect();

protected:
    void OnFill(std::vector<WidgetVertex>& out, float alpha) override;
    const Texture2D* texture() const override { return &atlas_->image(); }

private:
    void Lookup();

    const SpriteAtlas* atlas_;
    std::string spriteName_;
    const SpriteAtlas::SpriteData* data_ = nullptr;
    std::string reportedMissing_;
    Type type_ = Type::Sliced;
    bool fillCenter_ = true;
};

}  // namespace engine
