// The digit mask shared by the game and the server-time service: each masked character of the input
// becomes the first decimal digit of (its first UTF-8 byte XOR the first UTF-8 byte of the key
// character at the same position, the key repeating). Texts below 500 characters are masked
// whole; from 500 on only every s-th character, s = floor(length / 500). Positions count UTF-16
// code units, as the peer does.
#pragma once

#include <string>

namespace engine::XorText {

// An empty input or an empty key gives the input unchanged.
std::string Mask(const std::string& input, const std::string& key);

}  // namespace engine::XorText
