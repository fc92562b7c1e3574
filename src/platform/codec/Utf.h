// Conversions between UTF-8, the engine's text encoding, and UTF-16, which formats that count code
// units need. Both directions replace what does not convert (an invalid or truncated UTF-8 sequence, a
// lone surrogate) with U+FFFD, one per maximal invalid subsequence, as .NET's encoders do.
#pragma once

#include <string>
#include <string_view>

namespace engine::Utf {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace engine::Utf
