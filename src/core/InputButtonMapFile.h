// Reads the input mapping table (content/ButtonMap.json) into InputManager::ButtonMap rows.
//
// File: {"buttons": [{"name": "btn_select", "Keyboard": COLUMN, "Xbox": COLUMN, "Sony": COLUMN,
// "Sony_DS3": COLUMN, "Amazon": COLUMN, "Default": COLUMN}, ...]}, each COLUMN
// {"type": "Key" | "Axis", "keys": ["escape", "joystick button 4"], "axes": ["Controller_LeftStickX"]}, with
// keys by their names (see platform/input/KeyCode.h) and axes by the names of the platform's axis
// definitions. Every row names every column, so a family is never left without a button by accident.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/InputManager.h"
#include "platform/codec/CodecResult.h"

class InputButtonMapFile {
public:
    using Rows = std::vector<InputManager::ButtonMapping>;

    // The rows of a mapping table, or what is wrong with it (row, column and entry named).
    static engine::CodecResult<Rows> Parse(std::string_view json);
    static engine::CodecResult<Rows> Load(const std::string& path);
};
