/*
 * Pins the numeric key codes: names to codes and back, controller button codes, and the
 * translation from SDL keys. Each check compares plain functions with fixed numbers, so no runtime
 * or input system is needed.
 */
#include <gtest/gtest.h>

#include "platform/input/KeyCode.h"
#include "platform/input/SdlInputSource.h"

namespace KeyCode = engine::KeyCode;

TEST(KeyCode, NamesAndCodesFollowTheEngineNumbering) {
    // Case does not matter in names, and an unknown or empty name gives 0. Controller buttons
    // follow 330 + 20 * joystick + button, so joystick 2 button 3 is 373.
    const std::pair<const char*, int> cases[] = {
        {"h", 104},
        {"n", 110},
        {"H", 104},
        {"w", 119},
        {"1", 49},
        {"dpad center", 10},
        {"return", 13},
        {"escape", 27},
        {"space", 32},
        {"[4]", 260},
        {"enter", 271},
        {"up", 273},
        {"left", 276},
        {"f1", 282},
        {"f15", 296},
        {"left shift", 304},
        {"mouse 0", 323},
        {"joystick button 0", 330},
        {"joystick button 19", 349},
        {"joystick 1 button 0", 350},
        {"Joystick 2 Button 3", 373},
        {"joystick 8 button 19", 509},
        {"nonsense", 0},
        {"", 0},
        {"joystick 9 button 0", 0},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(KeyCode::FromName(name), code) << name;

    // Also catches a name given to two codes, since it could lead back to only one of them.
    for (int code = 0; code < KeyCode::kCount; ++code) {
        const std::string_view name = KeyCode::Name(code);
        if (!name.empty()) {
            EXPECT_EQ(KeyCode::FromName(name), code) << name;
        }
    }
    EXPECT_EQ(KeyCode::JoystickButton(1, 5), 355);
    // Joysticks above 8 and buttons above 19 would run into other codes, so they give None.
    EXPECT_EQ(KeyCode::JoystickButton(9, 0), KeyCode::None);
    EXPECT_EQ(KeyCode::JoystickButton(0, 20), KeyCode::None);
}

TEST(KeyCode, SdlKeysTranslateToEngineCodes) {
    // Two SDL keys may share a code, as Escape and the back key do; a key without a counterpart
    // gives 0.
    const std::pair<SDL_Keycode, int> cases[] = {
        {SDLK_a, 'a'},       {SDLK_h, 104},        {SDLK_1, '1'},      {SDLK_RETURN, 13}, {SDLK_ESCAPE, 27},
        {SDLK_BACKSPACE, 8}, {SDLK_SELECT, 10},    {SDLK_AC_BACK, 27}, {SDLK_UP, 273},    {SDLK_RIGHT, 275},
        {SDLK_KP_4, 260},    {SDLK_KP_ENTER, 271}, {SDLK_F12, 293},    {SDLK_F13, 294},   {SDLK_LSHIFT, 304},
        {SDLK_RCTRL, 305},   {SDLK_MUTE, 0},
    };
    for (const auto& [key, code] : cases) EXPECT_EQ(engine::SdlInputSource::KeyCodeFor(key), code) << key;
}
