/*
 * Converts colours between floats, bytes and hex text; both text directions pass through Color32,
 * so hex output carries 8 bits per channel.
 */
#include "platform/engine/Color.h"

#include <fmt/format.h>

namespace engine {
namespace {

uint8_t ToByte(float channel) {
    // Clamping first keeps the value within a byte: 1.5 becomes 255 and -0.2 becomes 0.
    return static_cast<uint8_t>(Mathf::RoundToInt(Mathf::Clamp01(channel) * 255.0f));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Color32 Color32::FromColor(Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

std::optional<Color> ColorFromHex(std::string_view hex) {
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    // Alpha starts at 255, so six digits give an opaque colour.
    uint8_t bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i / 2] = static_cast<uint8_t>(high * 16 + low);
    }
    return Color32{bytes[0], bytes[1], bytes[2], bytes[3]}.ToColor();
}

std::string ToHex(Color color) {
    const Color32 c = Color32::FromColor(color);
    return fmt::format("{:02X}{:02X}{:02X}", c.r, c.g, c.b);
}

}  // namespace engine
