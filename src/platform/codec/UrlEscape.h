// URL escaping of text for storage, over its UTF-8 bytes.
// Escape: a space becomes "+"; every byte below 32 or above 126, and each of
//   @ & ; : < > = ? " ' / \ ! # % + $ , { } | ^ [ ] `
// becomes "%" and two lower-case hexadecimal digits; all other bytes stay as they are.
// Unescape reverses it: "+" is a space, "%" with two hexadecimal digits of either case is that byte.
#pragma once

#include <string>
#include <string_view>

#include "platform/codec/CodecResult.h"

namespace engine::UrlEscape {

std::string Escape(std::string_view bytes);
// Fails on a "%" that is not followed by two hexadecimal digits.
CodecResult<std::string> Unescape(std::string_view text);

}  // namespace engine::UrlEscape
