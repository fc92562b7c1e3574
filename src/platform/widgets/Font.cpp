/*
 * Turns a character, a pixel size and a style into a bitmap inside one shared texture and
 * remembers where it went. A lookup tries the glyph map first; on a miss the bitmap is rendered by
 * FreeType, or painted as a vector symbol, then given a place by a shelf packer and copied in.
 * When the texture is full, it is wiped together with the map and a generation number rises, so
 * callers that hold texture coordinates must compare that number and ask again. Without a regular
 * face, metrics fall back to fixed shares of the size and characters come out empty.
 */
#include "platform/widgets/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/widgets/InterfaceArt.h"
#include "platform/widgets/VectorCanvas.h"

namespace engine {
namespace {

constexpr int kAtlasSize = 1024;
constexpr int kPadding = 1;
constexpr char32_t kCreditSymbol = 0x10FFFF + 1;  // outside Unicode: never a real character
constexpr int kWhiteCell = 4;                     // the solid cell at the atlas origin

// Gives each part its own bit range: style in bits 0 to 3, size in bits 4 to 23, codepoint above.
// 'A' (65) at size 20 in bold gives 65 << 24 | 320 | 1. Callers clamp the size to 512, so the
// 20-bit mask loses nothing.
uint64_t GlyphKey(char32_t codepoint, int size, Font::Style style) {
    return (static_cast<uint64_t>(codepoint) << 24) | (static_cast<uint64_t>(size & 0xFFFFF) << 4) |
           static_cast<uint64_t>(style);
}

}  // namespace

// Owns the FreeType library and its faces. The arrays are indexed by the numeric value of Style,
// so their order and the enum's must agree.
struct Font::Faces {
    FT_Library library = nullptr;
    // Regular, bold, italic, bold italic; a missing style borrows the regular face.
    std::array<FT_Face, 4> face{};
    // True where the entry borrows the regular face: the style must then be imitated, and the
    // entry must not be freed.
    std::array<bool, 4> synthetic{};
    std::array<int, 4> currentSize{};

    // The entry must not be null here, so callers check isLoaded() first.
    FT_Face Select(Style style, int size) {
        const auto index = static_cast<size_t>(style);
        FT_Face chosen = face[index];
        if (currentSize[index] != size) {
            FT_Set_Pixel_Sizes(chosen, 0, static_cast<FT_UInt>(size));
            // Entries that borrow a face also share its size. If only this one were updated,
            // regular text at 20 after synthetic bold at 30 would wrongly take the face to be at
            // 20 still.
            for (size_t i = 0; i < 4; ++i) {
                if (face[i] == chosen) currentSize[i] = size;
            }
        }
        return chosen;
    }

    ~Faces() {
        for (size_t i = 0; i < 4; ++i) {
            // A borrowed entry is the same pointer as entry 0, so releasing it here would free
            // that face twice. Faces go before the library that made them.
            if (face[i] && !(i > 0 && synthetic[i])) FT_Done_Face(face[i]);
        }
        if (library) FT_Done_FreeType(library);
    }
};

Font::Font(const std::string& directory)
    : faces_(std::make_unique<Faces>()), atlas_(kAtlasSize, kAtlasSize, Texture2D::Format::RGBA32, false) {
    atlas_.name = "Glyph atlas";
    atlas_.wrapMode = Texture2D::WrapMode::Clamp;
    static constexpr std::array<const char*, 4> kFiles = {
        "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"};
    if (FT_Init_FreeType(&faces_->library) != 0) {
        Log::Error("Text: FreeType could not start; labels will be empty.");
        faces_->library = nullptr;
    } else {
        for (size_t i = 0; i < kFiles.size(); ++i) {
            const std::string path = directory + "/" + kFiles[i];
            if (FT_New_Face(faces_->library, path.c_str(), 0, &faces_->face[i]) != 0)
                faces_->face[i] = nullptr;
        }
        if (!faces_->face[0])
            Log::Error("Text: no font at {}/{}; labels will be empty.", directory, kFiles[0]);
        for (size_t i = 1; i < 4; ++i) {
            if (!faces_->face[i]) {
                faces_->face[i] = faces_->face[0];
                faces_->synthetic[i] = true;
            }
        }
    }
    // Runs even when no face was opened, so the white cell and the credit symbol still work.
    ResetAtlas();
}

// Defined here because unique_ptr can only destroy Faces where that struct is complete.
Font::~Font() = default;

Font& Font::Default() {
    static Font font("/usr/share/fonts/truetype/dejavu");
    return font;
}

bool Font::isLoaded() const {
    return faces_->face[0] != nullptr;
}

float Font::Ascender(int size) {
    if (!isLoaded()) return static_cast<float>(size) * 0.8f;
    FT_Face face = faces_->Select(Style::Regular, size);
    // FreeType reports 26.6 fixed point, 64 units to the pixel: 1216 becomes 19.
    return static_cast<float>(face->size->metrics.ascender) / 64.0f;
}

float Font::Descender(int size) {
    if (!isLoaded()) return static_cast<float>(size) * 0.2f;
    FT_Face face = faces_->Select(Style::Regular, size);
    // FreeType's descender is negative below the baseline; the sign is turned to give a distance.
    return -static_cast<float>(face->size->metrics.descender) / 64.0f;
}

Rect Font::whiteUv() const {
    const float texel = 1.0f / kAtlasSize;
    // Leaves out the cell's outermost texels, so filtering at the edge of a solid quad cannot mix
    // in a neighbour.
    return {texel, texel, (kWhiteCell - 2) * texel, (kWhiteCell - 2) * texel};
}

void Font::ResetAtlas() {
    atlas_.Reinitialize(kAtlasSize, kAtlasSize, Texture2D::Format::RGBA32);
    // The map has to go with the pixels, because its uvs point at places that will be reused.
    glyphs_.clear();
    for (int y = 0; y < kWhiteCell; ++y) {
        for (int x = 0; x < kWhiteCell; ++x) atlas_.SetPixel(x, y, {255, 255, 255, 255});
    }
    cursorX_ = kWhiteCell + kPadding;
    cursorY_ = 0;
    shelfHeight_ = kWhiteCell;
    atlas_.Apply();
    ++generation_;
}

// Fills shelves from left to right, each as tall as its tallest glyph. With cursorX_ at 1010, a
// glyph 20 wide would need 1031 pixels, so a new shelf opens below; if the last one was 18 tall,
// cursorY_ grows by 19.
bool Font::Pack(int width, int height, int& x, int& y) {
    if (width + kPadding > kAtlasSize || height + kPadding > kAtlasSize) return false;
    if (cursorX_ + width + kPadding > kAtlasSize) {
        cursorX_ = 0;
        cursorY_ += shelfHeight_ + kPadding;
        shelfHeight_ = 0;
    }
    if (cursorY_ + height + kPadding > kAtlasSize) {
        Log::Warning("Text: the glyph atlas is full; it starts again.");
        ResetAtlas();
    }
    x = cursorX_;
    y = cursorY_;
    cursorX_ += width + kPadding;
    shelfHeight_ = std::max(shelfHeight_, height);
    return true;
}

Font::Glyph Font::GetGlyph(char32_t codepoint, int size, Style style) {
    size = std::clamp(size, 1, 512);
    const uint64_t key = GlyphKey(codepoint, size, style);
    if (auto found = glyphs_.find(key); found != glyphs_.end()) return found->second;
    // This may reset the atlas and clear the map, so the entry is added only afterwards. Empty
    // results are stored too, which saves retrying a character that failed.
    const Glyph glyph = Rasterise(codepoint, size, style);
    glyphs_.emplace(key, glyph);
    return glyph;
}

Font::Glyph Font::Rasterise(char32_t codepoint, int size, Style style) {
    Glyph glyph;
    if (!isLoaded()) return glyph;
    FT_Face face = faces_->Select(style, size);
    if (FT_Load_Char(face, codepoint, FT_LOAD_DEFAULT) != 0) return glyph;
    const auto index = static_cast<size_t>(style);
    if (faces_->synthetic[index]) {
        // Both calls reshape the glyph in the slot, so they must come before it is rendered.
        if (style == Style::Bold || style == Style::BoldItalic) FT_GlyphSlot_Embolden(face->glyph);
        if (style == Style::Italic || style == Style::BoldItalic) FT_GlyphSlot_Oblique(face->glyph);
    }
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return glyph;

    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
    glyph.left = static_cast<float>(slot->bitmap_left);
    glyph.top = static_cast<float>(slot->bitmap_top);
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    int x = 0, y = 0;
    // A space has no pixels but keeps its advance, so the pen still moves.
    if (glyph.width == 0 || glyph.height == 0 || !Pack(glyph.width, glyph.height, x, y)) {
        glyph.width = glyph.height = 0;
        return glyph;
    }
    // FreeType's rows run downwards, the atlas's upwards.
    for (int row = 0; row < glyph.height; ++row) {
        const unsigned char* source = bitmap.buffer + row * bitmap.pitch;
        for (int column = 0; column < glyph.width; ++column) {
            // For a glyph 10 rows tall placed at y = 0, source row 0 lands on atlas row 9.
            atlas_.SetPixel(x + column, y + glyph.height - 1 - row, {255, 255, 255, source[column]});
        }
    }
    atlas_.Apply();
    constexpr float texel = 1.0f / kAtlasSize;
    glyph.uv = {x * texel, y * texel, glyph.width * texel, glyph.height * texel};
    return glyph;
}

Font::Glyph Font::GetCreditSymbol(int size) {
    size = std::clamp(size, 1, 512);
    const uint64_t key = GlyphKey(kCreditSymbol, size, Style::Regular);
    if (auto found = glyphs_.find(key); found != glyphs_.end()) return found->second;

    Glyph glyph;
    // At size 20 the symbol is 17 pixels square, starts 1 pixel after the pen and advances it by
    // 19.
    const int side = std::max(1, static_cast<int>(std::lround(size * 0.85f)));
    glyph.width = glyph.height = side;
    glyph.left = size * 0.05f;
    glyph.top = std::round(Ascender(size) * 0.92f);
    glyph.advance = side + size * 0.1f;
    glyph.colored = true;
    int x = 0, y = 0;
    if (Pack(side, side, x, y)) {
        VectorCanvas canvas(atlas_, x, y, side, side);
        PaintCreditSymbol(canvas);
        atlas_.Apply();
        constexpr float texel = 1.0f / kAtlasSize;
        glyph.uv = {x * texel, y * texel, side * texel, side * texel};
    }
    glyphs_.emplace(key, glyph);
    return glyph;
}

}  // namespace engine
