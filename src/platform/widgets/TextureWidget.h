// Texture widgets: an image on a widget (a downloaded advert, a decoded animation frame). The widget
// shares the texture, so it stays alive while shown; after changing its pixels, Apply() it and call
// MarkAsChanged. Without a texture the widget draws nothing.
#pragma once

#include <memory>

#include "platform/engine/Rect.h"
#include "platform/render/Texture2D.h"
#include "platform/widgets/Widget.h"

namespace engine {

class TextureWidget : public Widget {
public:
    const std::shared_ptr<const Texture2D>& mainTexture() const { return texture_; }
    void SetTexture(std::shared_ptr<const Texture2D> texture);
    // The part of the texture shown, 0..1 from its bottom-left (the whole texture by default).
    Rect uvRect() const { return uvRect_; }
    void SetUvRect(Rect uv);
    // Sizes the widget to the texture's pixels.
    void MakePixelPerfect();

protected:
    void OnFill(std::vector<WidgetVertex>& out, float alpha) override;
    const Texture2D* texture() const override { return texture_.get(); }

private:
    std::shared_ptr<const Texture2D> texture_;
    Rect uvRect_{0, 0, 1, 1};
};

}  // namespace engine
