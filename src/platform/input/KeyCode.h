// Key codes: one integer per key, mouse button and controller button, with a name for each.
//
//   printable keys      their lower-case character code: "a" is 97, "h" is 104, "n" is 110, "1" is 49
//   8 backspace, 9 tab, 10 the remote's centre key ("dpad center"), 13 return, 19 pause, 27 escape
//   (also the remote's back key), 32 space, 127 delete
//   256..272            keypad: "[0]".."[9]", "[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals"
//   273..281            "up", "down", "right", "left", "insert", "home", "end", "page up", "page down"
//   282..296            "f1".."f15"
//   300..319            lock and modifier keys ("left shift", "right ctrl", ...), "print screen", "menu"
//   323..329            "mouse 0".."mouse 6"
//   330 + b             "joystick button b": button b (0..19) of any controller
//   330 + 20 n + b      "joystick n button b": button b of the controller in slot n (1..8)
//
// Controller buttons follow the standard pad layout: 0 bottom face (A / cross), 1 right face, 2 left
// face, 3 top face, 4 back/select, 5 guide, 6 start, 7 left stick press, 8 right stick press, 9 left
// bumper, 10 right bumper, 11 pad up, 12 pad down, 13 pad left, 14 pad right, 15 misc, 16..19 paddles.
#pragma once

#include <string>
#include <string_view>

namespace engine::KeyCode {

inline constexpr int None = 0;
inline constexpr int Backspace = 8;
inline constexpr int Tab = 9;
inline constexpr int DpadCenter = 10;
inline constexpr int Return = 13;
inline constexpr int Pause = 19;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int Delete = 127;
inline constexpr int Keypad0 = 256;  // .. Keypad9 = 265
inline constexpr int KeypadPeriod = 266;
inline constexpr int KeypadDivide = 267;
inline constexpr int KeypadMultiply = 268;
inline constexpr int KeypadMinus = 269;
inline constexpr int KeypadPlus = 270;
inline constexpr int KeypadEnter = 271;
inline constexpr int KeypadEquals = 272;
inline constexpr int UpArrow = 273;
inline constexpr int DownArrow = 274;
inline constexpr int RightArrow = 275;
inline constexpr int LeftArrow = 276;
inline constexpr int Insert = 277;
inline constexpr int Home = 278;
inline constexpr int End = 279;
inline constexpr int PageUp = 280;
inline constexpr int PageDown = 281;
inline constexpr int F1 = 282;  // .. F15 = 296
inline constexpr int Numlock = 300;
inline constexpr int CapsLock = 301;
inline constexpr int ScrollLock = 302;
inline constexpr int RightShift = 303;
inline constexpr int LeftShift = 304;
inline constexpr int RightControl = 305;
inline constexpr int LeftControl = 306;
inline constexpr int RightAlt = 307;
inline constexpr int LeftAlt = 308;
inline constexpr int LeftSuper = 311;
inline constexpr int RightSuper = 312;
inline constexpr int Print = 316;
inline constexpr int Menu = 319;
inline constexpr int Mouse0 = 323;  // .. Mouse6 = 329
inline constexpr int JoystickButton0 = 330;

inline constexpr int kButtonsPerJoystick = 20;
inline constexpr int kMaxJoysticks = 8;
inline constexpr int kMouseButtons = 7;
// Every code is below this.
inline constexpr int kCount = JoystickButton0 + kButtonsPerJoystick * (kMaxJoysticks + 1);

constexpr int Alpha(char lowerCase) {
    return static_cast<unsigned char>(lowerCase);
}
// Button `button` of the controller in slot `joystick` (1..8), or of any controller for 0. None when
// either is out of range.
constexpr int JoystickButton(int joystick, int button) {
    if (joystick < 0 || joystick > kMaxJoysticks || button < 0 || button >= kButtonsPerJoystick) return None;
    return JoystickButton0 + kButtonsPerJoystick * joystick + button;
}

// The code of a key name (case is ignored), None for an unknown name.
int FromName(std::string_view name);
// The name of a code, empty for a code without one.
std::string_view Name(int code);

// ---- names in input scripts, where a word cannot hold a space: "_" inside a name stands for a space
// ("left_shift"), a lone "_" is the underscore key, and a number that is no key's name is a code.
// None for a word that is neither.
int FromScriptName(std::string_view word);
// The script word of a code: its name with spaces as "_", or its number when it has no name.
std::string ScriptName(int code);

}  // namespace engine::KeyCode
