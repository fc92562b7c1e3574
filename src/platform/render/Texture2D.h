// Textures: 8-bit pixels kept on the CPU, copied to the GPU when Apply() marks them changed (the
// filter and wrap modes travel with that copy too). Pixel (0, 0) is the bottom-left corner, as in the
// frame buffer and in screen coordinates. Loading decodes PNG of every colour type; encoding writes
// RGBA or RGB PNG.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Rect.h"
#include "platform/render/GpuResource.h"

namespace engine {

class Texture2D {
public:
    enum class Format { RGBA32, RGB24 };  // RGB24 keeps every alpha at 255
    enum class FilterMode { Point, Bilinear, Trilinear };
    enum class WrapMode { Repeat, Clamp };

    Texture2D(int width, int height, Format format = Format::RGBA32, bool mipChain = true);
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    std::string name;
    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Repeat;

    int width() const { return width_; }
    int height() const { return height_; }
    Format format() const { return format_; }
    bool mipChain() const { return mipChain_; }

    // ---- pixels (coordinates outside the texture are clamped on read, ignored on write)
    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 color);
    // Bottom row first, width * height entries.
    const std::vector<Color32>& GetPixels32() const { return pixels_; }
    // False (and nothing changes) unless exactly width * height pixels are given.
    bool SetPixels32(std::span<const Color32> pixels);
    // Changes size and format; the pixels become transparent black.
    void Reinitialize(int width, int height, Format format);
    // Uploads the pixel changes at the next draw.
    void Apply() { version_ = NextResourceVersion(); }

    // ---- files
    // Decodes a PNG and takes its size; the format becomes RGBA32. On failure the texture is left as it
    // was and `error` says why.
    bool LoadImage(std::span<const uint8_t> bytes, std::string* error = nullptr);
    // RGBA32 textures give an RGBA file, RGB24 textures an RGB file.
    std::vector<uint8_t> EncodeToPNG() const;

    // ---- size and compression
    static bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
    bool hasPowerOfTwoSize() const { return IsPowerOfTwo(width_) && IsPowerOfTwo(height_); }
    // Phones compress textures on the GPU to save memory; desktop GPUs have memory to spare, so the
    // pixels stay as they are. It only records the request.
    void Compress(bool highQuality);
    bool isCompressed() const { return compressed_; }

    // ---- screen capture
    // Copies `source` (pixels, origin at the bottom left) of the frame rendered last, interface
    // included, into this texture at (destX, destY). Parts outside the frame or the texture are
    // skipped. Read at the end of the frame (after rendering): a window's frame is gone once shown.
    // Call Apply() afterwards to use the result on the GPU. False when nothing renders.
    bool ReadPixels(const Rect& source, int destX, int destY);

    uint64_t version() const { return version_; }
    GpuResourceSlot& gpuSlot() const { return gpu_; }

private:
    int width_;
    int height_;
    Format format_;
    bool mipChain_;
    bool compressed_ = false;
    std::vector<Color32> pixels_;
    uint64_t version_ = NextResourceVersion();
    mutable GpuResourceSlot gpu_;
};

}  // namespace engine
