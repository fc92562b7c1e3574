/*
 * Generates the city's textures in code and wraps them in materials, one slot per chunk layer plus
 * one for props. Each texture function hands a texel formula to Paint, which evaluates it over a
 * square; the formulas combine per-texel hashes with wrapping noise, so the patterns repeat
 * without a seam. Nothing here draws on a clock or a random generator, so each construction
 * computes the same texels. The constructor fills the layer table with concrete first and then
 * replaces the layers that have their own look.
 */
#include "world/CityMaterials.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/Mathf.h"

using engine::Color32;
using engine::Material;
using engine::Texture2D;
using Layer = CityChunkGrid::Layer;

namespace {

// Unsigned arithmetic wraps by definition, so the large products are well defined and the same
// inputs give the same bits. Each pattern in this file passes its own seed; reusing one would make
// two patterns line up.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}
float Random01(uint32_t x, uint32_t y, uint32_t seed) {
    return static_cast<float>(Hash(x, y, seed) & 0xffffu) / 65535.0f;
}

// Smooth noise in 0..1 on a lattice of `cells` per side that wraps at the texture's edge.
float TiledNoise(float u, float v, int cells, uint32_t seed) {
    const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // Wraps lattice indices into 0..cells-1, so the last cell blends back into the first: with 6
    // cells, u = 0.99 gives x0 = 5, and its right neighbour 6 becomes 0. Adding `cells` before the
    // second modulo also handles negative indices.
    auto at = [&](int i, int j) {
        return Random01(static_cast<uint32_t>((i % cells + cells) % cells),
                        static_cast<uint32_t>((j % cells + cells) % cells), seed);
    };
    // Smoothstep weights have zero slope at the lattice points, which hides the creases that
    // straight blending would leave. For example, fx = 0.25 becomes about 0.156.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Clamping comes before the cast because several formulas overshoot 1, and an unclamped value
// would wrap to a dark byte. 0.5 becomes 128 and 1.2 becomes 255.
uint8_t Byte(float value) {
    return static_cast<uint8_t>(std::lround(engine::Mathf::Clamp01(value) * 255));
}
Color32 Grey(float value, float alpha = 1) {
    return {Byte(value), Byte(value), Byte(value), Byte(alpha)};
}

// A square texture of `size` texels filled by `texel(u, v)` with u, v in 0..1.
std::shared_ptr<Texture2D> Paint(const std::string& name, int size,
                                 const std::function<Color32(float, float)>& texel) {
    auto texture = std::make_shared<Texture2D>(size, size, Texture2D::Format::RGBA32, true);
    texture->name = name;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Sampling at texel centres keeps u and v strictly between 0 and 1. A formula that
            // multiplies by its own texture size and truncates therefore gets the texel index
            // back: x = 3 of 128 gives 3.5, then 3. That factor must change along with the size
            // passed to Paint.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            texture->SetPixel(x, y, texel(u, v));
        }
    }
    texture->Apply();
    return texture;
}

// Fine grain with lighter stones and darker patches of wear.
std::shared_ptr<Texture2D> Asphalt() {
    return Paint("Asphalt", 256, [](float u, float v) {
        const uint32_t x = static_cast<uint32_t>(u * 256), y = static_cast<uint32_t>(v * 256);
        const float grain = Random01(x, y, 1) * 0.16f - 0.08f;
        // About 3 texels in 100 pass the threshold and become a light stone.
        const float stone = Random01(x, y, 2) > 0.97f ? 0.14f : 0;
        const float wear = (TiledNoise(u, v, 6, 3) - 0.5f) * 0.16f + (TiledNoise(u, v, 24, 4) - 0.5f) * 0.08f;
        return Grey(0.9f + grain + stone + wear);
    });
}

// Two slabs each way, with dark joints and a slightly different tone per slab.
std::shared_ptr<Texture2D> Slabs() {
    return Paint("Slabs", 128, [](float u, float v) {
        const float su = u * 2, sv = v * 2;
        const float fu = su - std::floor(su), fv = sv - std::floor(sv);
        // With 64 texels per slab, this marks two texels along each slab edge. Neighbouring edges
        // together make a joint four texels wide, also across the texture's border.
        const bool joint = fu < 0.03f || fu > 0.97f || fv < 0.03f || fv > 0.97f;
        const float tone = Random01(static_cast<uint32_t>(su), static_cast<uint32_t>(sv), 5) * 0.1f;
        const float grain =
            Random01(static_cast<uint32_t>(u * 128), static_cast<uint32_t>(v * 128), 6) * 0.08f;
        // The sum belongs to the slab branch alone, so joints stay a flat 0.62 without tone or
        // grain.
        return Grey(joint ? 0.62f : 0.9f + tone + grain - 0.04f);
    });
}

std::shared_ptr<Texture2D> Grass() {
    return Paint("Grass", 128, [](float u, float v) {
        const float blades =
            Random01(static_cast<uint32_t>(u * 128), static_cast<uint32_t>(v * 128), 7) * 0.22f;
        const float patches = (TiledNoise(u, v, 5, 8) - 0.5f) * 0.3f;
        const float light = 0.92f + blades - 0.11f + patches;
        // Drier patches go a little yellow.
        const float dry = std::max(0.0f, TiledNoise(u, v, 3, 9) - 0.6f);
        // Dryness starts once the noise passes 0.6 and reaches at most 0.4, which raises red by up
        // to 0.2 and lowers blue by up to 0.16.
        return Color32{Byte(light + dry * 0.5f), Byte(light), Byte(light - dry * 0.4f), 255};
    });
}

// Wind ripples across the sand, broken up by noise.
std::shared_ptr<Texture2D> Sand() {
    return Paint("Sand", 128, [](float u, float v) {
        const float warp = TiledNoise(u, v, 4, 10) * 2;
        // Ten whole cycles over v make the ripples meet at the top and bottom edges; a fractional
        // count would show a seam. The warp shifts them by up to two cycles and wraps as well.
        const float ripple = std::sin((v * 10 + warp) * 2 * engine::Mathf::PI) * 0.05f;
        const float grain =
            Random01(static_cast<uint32_t>(u * 128), static_cast<uint32_t>(v * 128), 11) * 0.1f;
        return Grey(0.93f + ripple + grain - 0.05f);
    });
}

std::shared_ptr<Texture2D> Concrete() {
    return Paint("Concrete", 128, [](float u, float v) {
        const float grain =
            Random01(static_cast<uint32_t>(u * 128), static_cast<uint32_t>(v * 128), 12) * 0.08f;
        const float stains = (TiledNoise(u, v, 4, 13) - 0.5f) * 0.12f;
        return Grey(0.93f + grain - 0.04f + stains);
    });
}

// Four bays by four floors of windows (one texture unit is four windows): a frame and sill round
// each pane, panes dark with a sky reflection towards the top, some with curtains or blinds, a few lit.
// The wall keeps alpha 1 (painted by the facade colour); the glass has alpha 0 (keeps its own colour).
std::shared_ptr<Texture2D> Windows() {
    return Paint("Windows", 256, [](float u, float v) {
        const float cu = u * 4, cv = v * 4;
        const uint32_t bay = static_cast<uint32_t>(cu), floor = static_cast<uint32_t>(cv);
        const float fu = cu - std::floor(cu), fv = cv - std::floor(cv);
        // Fractions of one window cell. The frame reaches 0.035 beyond the pane, so it spans 0.125
        // to 0.875 across and 0.185 to 0.895 up; the sill sits directly below it.
        constexpr float left = 0.16f, right = 0.84f, bottom = 0.22f, top = 0.86f, frame = 0.035f;
        const bool inFrame =
            fu > left - frame && fu < right + frame && fv > bottom - frame && fv < top + frame;
        const bool inPane = fu > left && fu < right && fv > bottom && fv < top;
        if (!inFrame) {
            const bool sill =
                fv > bottom - 0.08f && fv < bottom - frame && fu > left - 0.06f && fu < right + 0.06f;
            return Grey(sill ? 0.8f : 0.96f);
        }
        if (!inPane) return Grey(0.72f);
        // Hashed from the bay and floor rather than the texel, so a whole pane shares one kind:
        // above 0.82 it is lit, from there down to 0.62 it has blinds, and otherwise it shows
        // plain glass. Below the blinds, the pane falls through to the sky colour.
        const float kind = Random01(bay, floor, 14);
        const float height = (fv - bottom) / (top - bottom);
        const bool mullion = std::fabs(fu - 0.5f) < 0.015f;
        if (mullion) return Grey(0.72f);
        if (kind > 0.82f) {  // lit from inside
            const float glow = 0.85f + 0.15f * height;
            return Color32{Byte(0.98f * glow), Byte(0.86f * glow), Byte(0.58f * glow), 0};
        }
        if (kind > 0.62f && height > 0.55f)
            return Color32{Byte(0.62f), Byte(0.58f), Byte(0.52f), 0};  // blinds half down
        const float sky = 0.16f + 0.22f * height * height;
        return Color32{Byte(sky * 0.9f), Byte(sky * 1.05f), Byte(sky * 1.3f + 0.04f), 0};
    });
}

// Slow interfering ripples, lighter on their crests.
std::shared_ptr<Texture2D> Ripples() {
    return Paint("Ripples", 128, [](float u, float v) {
        const float a = TiledNoise(u, v, 8, 15), b = TiledNoise(u + 0.37f, v + 0.11f, 13, 16);
        // Crests form where the two noises sum to nearly 1 and vanish once the sum is a third away
        // from it. Cubing narrows them: a sum of 1.1 gives 0.7, then 0.343, for a grey of about
        // 0.97.
        const float crest = std::pow(std::max(0.0f, 1 - std::fabs(a + b - 1) * 3), 3.0f);
        return Grey(0.85f + crest * 0.35f, 1);
    });
}

std::shared_ptr<Material> Make(Material::Shader shader, const std::string& name,
                               std::shared_ptr<Texture2D> texture) {
    auto material = std::make_shared<Material>(shader, name);
    material->SetMainTexture(std::move(texture));
    return material;
}

}  // namespace

CityMaterials::CityMaterials() {
    const auto concrete = Concrete();
    auto city = [&](const std::string& name, std::shared_ptr<Texture2D> texture) {
        return Make(Material::Shader::Lit, "City " + name, std::move(texture));
    };
    const auto concreteMaterial = city("Concrete", concrete);
    const auto grass = city("Grass", Grass());
    // Must come before the assignments below, which overwrite single slots. A layer without its
    // own assignment keeps concrete, so For does not return an empty pointer for it.
    byLayer_.fill(concreteMaterial);
    byLayer_[static_cast<size_t>(Layer::Street)] = city("Asphalt", Asphalt());
    byLayer_[static_cast<size_t>(Layer::Pavement)] = city("Pavement", Slabs());
    byLayer_[static_cast<size_t>(Layer::Grass)] = grass;
    // Dirt shares the grass material object, so changing a property on one changes both.
    byLayer_[static_cast<size_t>(Layer::Dirt)] = grass;
    byLayer_[static_cast<size_t>(Layer::Sand)] = city("Sand", Sand());
    auto facades = city("Facades", Windows());
    facades->textureAlphaMasksTint = true;
    facades->smoothness = 0.55f;
    byLayer_[static_cast<size_t>(Layer::Facades)] = facades;
    auto water = Make(Material::Shader::Transparent, "Water", Ripples());
    water->textureScroll = {0.012f, 0.007f};
    byLayer_[static_cast<size_t>(Layer::Water)] = water;
    // Props share the concrete texture but have a separate material, so their settings can differ
    // from the concrete layers.
    props_ = city("Props", concrete);
}
