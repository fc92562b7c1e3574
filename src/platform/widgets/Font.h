// Text faces for labels: DejaVu Sans through FreeType in regular, bold, italic and bold italic (a
// missing style file is synthesised from the regular face). Glyphs are rasterised on first use into
// one glyph atlas, white with coverage as alpha so labels can tint them; the atlas also holds the
// credit symbol (drawn in its own colours) and a white cell for underlines and strike-throughs.
// Sizes are in UI units, rasterised one unit to one atlas pixel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/engine/Rect.h"
#include "platform/render/Texture2D.h"

namespace engine {

class Font {
public:
    enum class Style : uint8_t { Regular, Bold, Italic, BoldItalic };

    struct Glyph {
        float advance = 0;  // pen movement to the next glyph
        float left = 0;     // bitmap's left edge from the pen
        float top = 0;      // bitmap's top edge above the baseline
        int width = 0, height = 0;
        Rect uv;               // in the atlas, 0..1 from its bottom-left
        bool colored = false;  // the credit symbol: keeps its own colours, only its alpha is tinted
    };

    // Loads the four faces from `directory` ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf", ...).
    explicit Font(const std::string& directory);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The interface font from the system's DejaVu directory; loaded on first use.
    static Font& Default();

    // False when not even the regular face could be opened; text then lays out as empty.
    bool isLoaded() const;

    // Metrics of a pixel size: distance from the baseline up to the top of the tallest glyphs, and
    // down to the bottom of the lowest.
    float Ascender(int size);
    float Descender(int size);

    Glyph GetGlyph(char32_t codepoint, int size, Style style);
    Glyph GetCreditSymbol(int size);
    // A fully white area of the atlas, for solid quads (underlines, strike-throughs).
    Rect whiteUv() const;

    const Texture2D& atlas() const { return atlas_; }
    // Bumped whenever the atlas had to be cleared (it was full): every earlier uv is then stale.
    uint32_t atlasGeneration() const { return generation_; }

private:
    struct Faces;
    bool Pack(int width, int height, int& x, int& y);
    void ResetAtlas();
    Glyph Rasterise(char32_t codepoint, int size, Style style);

    std::unique_ptr<Faces> faces_;
    Texture2D atlas_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    int cursorX_ = 0, cursorY_ = 0, shelfHeight_ = 0;
    uint32_t generation_ = 1;
};

}  // namespace engine
