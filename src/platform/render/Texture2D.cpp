/*
 * Holds a texture's pixels in one array, row by row from the bottom, and edits, loads, encodes or
 * fills them from the rendered frame. The index y * width_ + x relies on pixels_ holding width_ *
 * height_ entries, so a change of size replaces the array in the same call. Reinitialize() and
 * LoadImage() take a new version themselves, while the pixel setters and ReadPixels() do not, so
 * their changes wait for Apply().
 */
#include "platform/render/Texture2D.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/render/PngCodec.h"
#include "platform/render/RenderSystem.h"

namespace engine {

Texture2D::Texture2D(int width, int height, Format format, bool mipChain)
    : width_(std::max(1, width)), height_(std::max(1, height)), format_(format), mipChain_(mipChain) {
    // Sizes below 1 were raised to 1 above, so there is at least one pixel and the clamping in
    // GetPixel() has a valid range. The size_t cast makes the product 64-bit on 64-bit builds
    // instead of an int.
    pixels_.assign(size_t(width_) * height_,
                   Color32{0, 0, 0, format == Format::RGB24 ? uint8_t(255) : uint8_t(0)});
}

Color32 Texture2D::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return pixels_[size_t(y) * width_ + x];
}

void Texture2D::SetPixel(int x, int y, Color32 color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Alpha is forced on every write path, so readers of an RGB24 texture need no format check.
    if (format_ == Format::RGB24) color.a = 255;
    pixels_[size_t(y) * width_ + x] = color;
}

bool Texture2D::SetPixels32(std::span<const Color32> pixels) {
    if (pixels.size() != pixels_.size()) {
        Log::Error("Texture '{}' has {} pixels; {} were given.", name, pixels_.size(), pixels.size());
        return false;
    }
    std::copy(pixels.begin(), pixels.end(), pixels_.begin());
    if (format_ == Format::RGB24)
        for (Color32& p : pixels_) p.a = 255;
    return true;
}

void Texture2D::Reinitialize(int width, int height, Format format) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    format_ = format;
    pixels_.assign(size_t(width_) * height_,
                   Color32{0, 0, 0, format == Format::RGB24 ? uint8_t(255) : uint8_t(0)});
    compressed_ = false;
    version_ = NextResourceVersion();
}

bool Texture2D::LoadImage(std::span<const uint8_t> bytes, std::string* error) {
    PngCodec::Image image;
    // Decoding goes into a local image, so a failure returns before any member has changed.
    if (!PngCodec::Decode(bytes, image, error)) return false;
    width_ = image.width;
    height_ = image.height;
    format_ = Format::RGBA32;
    pixels_ = std::move(image.pixels);
    compressed_ = false;
    version_ = NextResourceVersion();
    return true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    return PngCodec::Encode(pixels_, width_, height_,
                            format_ == Format::RGB24 ? PngCodec::Channels::RGB : PngCodec::Channels::RGBA);
}

void Texture2D::Compress(bool /*highQuality*/) {
    compressed_ = true;
}

bool Texture2D::ReadPixels(const Rect& source, int destX, int destY) {
    RenderSystem* renderer = RenderSystem::Current();
    if (!renderer) {
        Log::Warning("Texture '{}': ReadPixels without a renderer; nothing was read.", name);
        return false;
    }
    // Clip the source to the frame, then to the part that lands inside this texture.
    int x0 = static_cast<int>(std::lround(source.xMin())), y0 = static_cast<int>(std::lround(source.yMin()));
    int x1 = static_cast<int>(std::lround(source.xMax())), y1 = static_cast<int>(std::lround(source.yMax()));
    const int offsetX = destX - x0, offsetY = destY - y0;  // texture coordinate = frame coordinate + offset
    // Example: a source from x = -10 to 50 with destX 80 in a texture 100 wide has offsetX 90. x0
    // becomes max(-10, 0, -90) = 0 and x1 at most 100 - 90 = 10, so frame columns 0 to 9 land in
    // texture columns 90 to 99.
    x0 = std::max({x0, 0, -offsetX});
    y0 = std::max({y0, 0, -offsetY});
    x1 = std::min({x1, renderer->frameWidth(), width_ - offsetX});
    y1 = std::min({y1, renderer->frameHeight(), height_ - offsetY});
    if (x1 <= x0 || y1 <= y0) return true;  // nothing overlaps: nothing to copy
    const int w = x1 - x0, h = y1 - y0;
    std::vector<Color32> block(size_t(w) * h);
    // The frame is read into a tightly packed block first, because its rows are w pixels apart
    // while the texture's are width_ apart.
    if (!renderer->ReadFrame(x0, y0, w, h, block)) return false;
    for (int row = 0; row < h; ++row) {
        Color32* to = &pixels_[size_t(row + y0 + offsetY) * width_ + (x0 + offsetX)];
        std::copy_n(&block[size_t(row) * w], w, to);
        if (format_ == Format::RGB24)
            for (int i = 0; i < w; ++i) to[i].a = 255;
    }
    return true;
}

}  // namespace engine
