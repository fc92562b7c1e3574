/*
 * Replaces characters of a text with digits derived from a repeating key, working on UTF-16 units
 * and converting back to UTF-8 at the end.
 */
#include "platform/codec/XorText.h"

#include <cmath>
#include <cstdint>

#include "platform/codec/Utf.h"

namespace engine::XorText {
namespace {

// A lone surrogate converts to U+FFFD, so either half of a pair gives 0xEF.
uint8_t FirstUtf8Byte(char16_t unit) {
    return static_cast<uint8_t>(Utf::Utf16ToUtf8(std::u16string_view(&unit, 1))[0]);
}

}  // namespace

std::string Mask(const std::string& input, const std::string& key) {
    const std::u16string text = Utf::Utf8ToUtf16(input);
    const std::u16string mask = Utf::Utf8ToUtf16(key);
    if (text.empty() || mask.empty()) return input;

    const double length = static_cast<double>(text.size());
    // For 1250 units the step is 2 and the count 625, so the last position is 1248, inside the
    // text.
    const size_t step = text.size() < 500 ? 1 : static_cast<size_t>(std::floor(length / 500.0));
    const auto count = static_cast<size_t>(std::ceil(length / static_cast<double>(step)));
    std::u16string output = text;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = i * step;
        const int mixed = FirstUtf8Byte(text[at]) ^ FirstUtf8Byte(mask[at % mask.size()]);
        // 'A' with key 'K' is 0x41 ^ 0x4B = 10, giving '1'.
        output[at] = static_cast<char16_t>(std::to_string(mixed)[0]);
    }
    return Utf::Utf16ToUtf8(output);
}

}  // namespace engine::XorText
