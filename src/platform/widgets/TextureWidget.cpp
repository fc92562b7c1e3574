/*
 * Draws its texture as a single tinted quad, and marks the widget as changed only when a setter
 * really alters something.
 */
#include "platform/widgets/TextureWidget.h"

namespace engine {

void TextureWidget::SetTexture(std::shared_ptr<const Texture2D> texture) {
    if (texture == texture_) return;
    texture_ = std::move(texture);
    TextureChanged();
}

void TextureWidget::SetUvRect(Rect uv) {
    if (uv == uvRect_) return;
    uvRect_ = uv;
    MarkAsChanged();
}

void TextureWidget::MakePixelPerfect() {
    if (texture_) SetDimensions(texture_->width(), texture_->height());
}

void TextureWidget::OnFill(std::vector<WidgetVertex>& out, float alpha) {
    if (!texture_) return;
    Color tint = color();
    tint.a = alpha;  // the final alpha already holds the widget's own
    // Corners 0 and 2 are opposite each other, so together they span the whole quad.
    const auto corners = localCorners();
    AddQuad(out, corners[0].x, corners[0].y, corners[2].x, corners[2].y, uvRect_, Color32::FromColor(tint));
}

}  // namespace engine
