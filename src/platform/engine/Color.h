// Colours: `Color` holds linear float channels 0..1, `Color32` the 8-bit form textures and markup
// use. Hex texts are "RRGGBB" or "RRGGBBAA" (no '#'), the form of the widget toolkit's colour markup.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Mathf.h"

namespace engine {

struct Color32;

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r, float g, float b, float a = 1) : r(r), g(g), b(b), a(a) {}

    static const Color white, black, red, green, blue, yellow, cyan, magenta, grey, gray, clear;

    static constexpr Color LerpUnclamped(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    static constexpr Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
};

inline constexpr Color Color::white{1, 1, 1, 1};
inline constexpr Color Color::black{0, 0, 0, 1};
inline constexpr Color Color::red{1, 0, 0, 1};
inline constexpr Color Color::green{0, 1, 0, 1};
inline constexpr Color Color::blue{0, 0, 1, 1};
// The engine's yellow is slightly warm, not pure (1, 1, 0).
inline constexpr Color Color::yellow{1, 0.92156863f, 0.015686275f, 1};
inline constexpr Color Color::cyan{0, 1, 1, 1};
inline constexpr Color Color::magenta{1, 0, 1, 1};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1};
inline constexpr Color Color::clear{0, 0, 0, 0};

constexpr Color operator+(Color x, Color y) {
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
constexpr Color operator-(Color x, Color y) {
    return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
}
// Channel-wise product (tinting).
constexpr Color operator*(Color x, Color y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}
constexpr Color operator*(Color x, float d) {
    return {x.r * d, x.g * d, x.b * d, x.a * d};
}
constexpr Color operator*(float d, Color x) {
    return x * d;
}
constexpr Color operator/(Color x, float d) {
    return {x.r / d, x.g / d, x.b / d, x.a / d};
}
// Tolerant: channels closer than 1e-5 in total are equal.
constexpr bool operator==(Color x, Color y) {
    const Color d = x - y;
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f;
}

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;

    constexpr bool operator==(const Color32&) const = default;

    // Channels clamped to 0..1 and rounded to the nearest step.
    static Color32 FromColor(Color c);
    constexpr Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

// "RRGGBB" (opaque) or "RRGGBBAA", hex digits in either case; nothing for any other text.
std::optional<Color> ColorFromHex(std::string_view hex);
// Upper-case "RRGGBB" (alpha is left out).
std::string ToHex(Color color);

}  // namespace engine
