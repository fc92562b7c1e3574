// A headless runtime with a scripted input source and the game's input mapping table, for the input
// tests: the platform axes the table names are defined here as the content defines them, except that
// key axes reach their value within one frame and sticks have almost no dead zone.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/InputButtonMapFile.h"
#include "core/InputManager.h"
#include "platform/engine/Runtime.h"
#include "platform/input/ControllerSlots.h"
#include "platform/input/InputAxes.h"
#include "platform/input/InputSystem.h"
#include "platform/input/KeyCode.h"
#include "platform/input/ScriptedInputSource.h"

namespace input_test {

inline constexpr float kFrame = 1.0f / 60;

inline engine::InputAxes::Definition KeyAxis(std::string name, const char* negative, const char* positive) {
    engine::InputAxes::Definition axis;
    axis.name = std::move(name);
    axis.negative = engine::KeyCode::FromName(negative);
    axis.positive = engine::KeyCode::FromName(positive);
    axis.sensitivity = 1000;
    axis.gravity = 1000;
    axis.snap = true;
    return axis;
}

inline engine::InputAxes::Definition PadAxis(std::string name, int axisNumber) {
    engine::InputAxes::Definition axis;
    axis.name = std::move(name);
    axis.type = engine::InputAxes::Definition::Type::JoystickAxis;
    axis.axis = axisNumber;
    axis.sensitivity = 1;  // sticks and triggers read as they are
    return axis;
}

inline engine::InputAxes TestAxes() {
    using engine::ControllerSlots;
    return engine::InputAxes({KeyAxis("Vertical_Extra", "s", "w"), KeyAxis("Horizontal_Extra", "a", "d"),
                              KeyAxis("Arrows_Vertical", "up", "down"),
                              PadAxis("Controller_LeftStickX", ControllerSlots::kLeftStickX),
                              PadAxis("Controller_LeftStickY", ControllerSlots::kLeftStickY),
                              PadAxis("Controller_RightStickX", ControllerSlots::kRightStickX),
                              PadAxis("Controller_RightStickY", ControllerSlots::kRightStickY),
                              PadAxis("Controller_LeftTrigger", ControllerSlots::kLeftTrigger),
                              PadAxis("Controller_RightTrigger", ControllerSlots::kRightTrigger)});
}

inline std::string ButtonMapPath() {
    return std::string(DRIVORA_CONTENT_DIR) + "/ButtonMap.json";
}

// The runtime, the scripted source and an input manager with the shipped mapping table.
class InputRig : public ::testing::Test {
protected:
    InputRig() {
        auto scripted = std::make_unique<engine::ScriptedInputSource>();
        source = scripted.get();
        system = std::make_unique<engine::InputSystem>(std::move(scripted), TestAxes());
        auto table = InputButtonMapFile::Load(ButtonMapPath());
        EXPECT_TRUE(table.ok()) << table.error();
        input = engine::GameObject::Create("input")->AddComponent<InputManager>();
        if (table.ok()) input->ButtonMap = std::move(*table);
    }

    void Frame() { runtime.Frame(kFrame); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }

    engine::Runtime runtime;
    engine::ScriptedInputSource* source = nullptr;
    std::unique_ptr<engine::InputSystem> system;
    InputManager* input = nullptr;
};

}  // namespace input_test
