#include "platform/render/PngCodec.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/codec/PngChunks.h"
#include "platform/engine/Log.h"

namespace engine {

namespace {

// Writing uses libpng's simplified interface: it owns the error handling, so no long jumps cross our frames.
struct ImageGuard {
    png_image image;
    ImageGuard() {
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
    }
    ~ImageGuard() { png_image_free(&image); }
};

bool Fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

}  // namespace

namespace {

// libpng reports errors by long jump; this holds what the jump needs and the message it leaves.
struct ReadState {
    std::span<const uint8_t> bytes;
    size_t at = 0;
    char message[192] = {};
};

void OnError(png_structp png, png_const_charp message) {
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep out, png_size_t count) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    if (count > state->bytes.size() - state->at) png_error(png, "the file ends early");
    std::memcpy(out, state->bytes.data() + state->at, count);
    state->at += count;
}

}  // namespace

bool PngCodec::Decode(std::span<const uint8_t> bytes, Image& out, std::string* error) {
    // Chunk lengths are checked against the file before libpng sees it: libpng caps the image's
    // sides, but would allocate whatever a chunk's length claims.
    if (const auto chunks = PngChunks::Check(bytes); !chunks) return Fail(error, chunks.error());
    // Everything with a destructor exists before the jump target, so a long jump skips none.
    ReadState state;
    state.bytes = bytes;
    std::vector<Color32> pixels;
    std::vector<png_bytep> rows;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Fail(error, "out of memory");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Fail(error, std::string("unreadable PNG: ") + state.message);
    }
    png_set_read_fn(png, &state, OnRead);
    png_set_user_limits(png, MaxSide, MaxSide);
    png_set_chunk_malloc_max(png, PngChunks::MaxChunkBytes);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (int64_t(width) * height > MaxPixels) png_error(png, "the image is too large");
    // Whatever the file holds, read 8-bit RGBA: palettes, low depths and tRNS expand, 16 bits scale
    // down, grey becomes RGB and a missing alpha is opaque.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != width * 4) png_error(png, "unexpected row layout");
    pixels.resize(size_t(width) * height);
    rows.resize(height);
    for (png_uint_32 row = 0; row < height; ++row)  // the file's top row goes last: bottom row first
        rows[row] = reinterpret_cast<png_bytep>(&pixels[size_t(height - 1 - row) * width]);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.pixels = std::move(pixels);
    return true;
}

std::vector<uint8_t> PngCodec::Encode(std::span<const Color32> pixels, int width, int height,
                                      Channels channels) {
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) {
        Log::Error("PNG encoding needs {} pixels for {} by {}, got {}.", int64_t(width) * height, width,
                   height, pixels.size());
        return {};
    }
    // Pack to the file's channel count first; libpng reads rows of exactly that layout.
    const int components = channels == Channels::RGBA ? 4 : 3;
    std::vector<uint8_t> packed(pixels.size() * components);
    for (size_t i = 0; i < pixels.size(); ++i) {
        uint8_t* at = &packed[i * components];
        at[0] = pixels[i].r;
        at[1] = pixels[i].g;
        at[2] = pixels[i].b;
        if (components == 4) at[3] = pixels[i].a;
    }
    ImageGuard guard;
    png_image& image = guard.image;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = channels == Channels::RGBA ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const int stride = -width * components;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, packed.data(), stride, nullptr)) {
        Log::Error("PNG encoding failed: {}", image.message);
        return {};
    }
    std::vector<uint8_t> file(size);
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, packed.data(), stride, nullptr)) {
        Log::Error("PNG encoding failed: {}", image.message);
        return {};
    }
    file.resize(size);
    return file;
}

}  // namespace engine
