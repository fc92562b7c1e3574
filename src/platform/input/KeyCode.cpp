/*
 * Translates between key codes and names in both directions. A single table, built on first use,
 * is indexed by code for Name and searched by sorted name for FromName. The two script functions
 * build on these, swapping spaces for underscores and falling back to plain numbers.
 */
#include "platform/input/KeyCode.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace engine::KeyCode {
namespace {

// The views in byName point into the strings of byCode, so byCode must be complete before byName
// is filled and must not change afterwards. Copying or moving a table would leave the views
// pointing at the old one.
struct NameTable {
    std::array<std::string, kCount> byCode;
    std::vector<std::pair<std::string_view, int>> byName;  // sorted by name

    NameTable() {
        const std::pair<int, const char*> named[] = {
            {Backspace, "backspace"},
            {Tab, "tab"},
            {DpadCenter, "dpad center"},
            {Return, "return"},
            {Pause, "pause"},
            {Escape, "escape"},
            {Space, "space"},
            {Delete, "delete"},
            {KeypadPeriod, "[.]"},
            {KeypadDivide, "[/]"},
            {KeypadMultiply, "[*]"},
            {KeypadMinus, "[-]"},
            {KeypadPlus, "[+]"},
            {KeypadEnter, "enter"},
            {KeypadEquals, "equals"},
            {UpArrow, "up"},
            {DownArrow, "down"},
            {RightArrow, "right"},
            {LeftArrow, "left"},
            {Insert, "insert"},
            {Home, "home"},
            {End, "end"},
            {PageUp, "page up"},
            {PageDown, "page down"},
            {Numlock, "numlock"},
            {CapsLock, "caps lock"},
            {ScrollLock, "scroll lock"},
            {RightShift, "right shift"},
            {LeftShift, "left shift"},
            {RightControl, "right ctrl"},
            {LeftControl, "left ctrl"},
            {RightAlt, "right alt"},
            {LeftAlt, "left alt"},
            {LeftSuper, "left super"},
            {RightSuper, "right super"},
            {Print, "print screen"},
            {Menu, "menu"},
        };
        for (const auto& [code, name] : named) byCode[static_cast<size_t>(code)] = name;
        for (int c = '!'; c <= '~'; ++c) {
            // Letter keys use their lower-case codes, so 65..90 stay nameless. Space and delete
            // lie just outside this loop and are named above.
            if (c < 'A' || c > 'Z') byCode[static_cast<size_t>(c)] = std::string(1, static_cast<char>(c));
        }
        for (int i = 0; i <= 9; ++i) byCode[static_cast<size_t>(Keypad0 + i)] = fmt::format("[{}]", i);
        for (int i = 0; i < 15; ++i) byCode[static_cast<size_t>(F1 + i)] = fmt::format("f{}", i + 1);
        for (int i = 0; i < kMouseButtons; ++i)
            byCode[static_cast<size_t>(Mouse0 + i)] = fmt::format("mouse {}", i);
        for (int b = 0; b < kButtonsPerJoystick; ++b) {
            byCode[static_cast<size_t>(JoystickButton(0, b))] = fmt::format("joystick button {}", b);
            for (int n = 1; n <= kMaxJoysticks; ++n) {
                // Slot 2, button 3 is 330 + 40 + 3 = 373, "joystick 2 button 3".
                byCode[static_cast<size_t>(JoystickButton(n, b))] =
                    fmt::format("joystick {} button {}", n, b);
            }
        }
        for (int code = 0; code < kCount; ++code) {
            // Codes without a name are left out, so an empty string never matches a key.
            if (!byCode[static_cast<size_t>(code)].empty())
                byName.emplace_back(byCode[static_cast<size_t>(code)], code);
        }
        std::sort(byName.begin(), byName.end());
    }
};

// The static lives until the program exits, so the views that Name returns stay valid after the
// call.
const NameTable& Table() {
    static const NameTable table;
    return table;
}

}  // namespace

int FromName(std::string_view name) {
    // A fixed buffer avoids an allocation per lookup. The longest names, such as "joystick 8
    // button 19", have 20 characters, so anything over 32 cannot match.
    std::array<char, 32> lower{};
    if (name.empty() || name.size() > lower.size()) return None;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const std::string_view key(lower.data(), name.size());
    const auto& byName = Table().byName;
    const auto it = std::lower_bound(byName.begin(), byName.end(), key,
                                     [](const auto& entry, std::string_view k) { return entry.first < k; });
    // lower_bound gives the first entry not less than the key, which may be a different name,
    // hence the comparison.
    return it != byName.end() && it->first == key ? it->second : None;
}

std::string_view Name(int code) {
    if (code < 0 || code >= kCount) return {};
    return Table().byCode[static_cast<size_t>(code)];
}

int FromScriptName(std::string_view word) {
    // Checked first because the replacement below would turn it into a space, which is no key's
    // name.
    if (word == "_") return '_';
    std::string name(word);
    std::replace(name.begin(), name.end(), '_', ' ');
    // Names win over numbers: "1" is the digit key, code 49, while "330" names nothing and is read
    // as a code.
    if (const int code = FromName(name); code != None) return code;
    int code = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), code);
    // The whole word must be a number from 1 to 509; "12x" stops early at the x, and an
    // overflowing number sets the error.
    if (error != std::errc() || end != word.data() + word.size() || code <= None || code >= kCount)
        return None;
    return code;
}

std::string ScriptName(int code) {
    std::string name(Name(code));
    // A code out of range has an empty name too, so it also comes out as its number.
    if (name.empty()) return std::to_string(code);
    if (name != "_") std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

}  // namespace engine::KeyCode
