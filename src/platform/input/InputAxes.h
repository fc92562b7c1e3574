// Named input axes, defined in content (content/axes.json): keys pulling a value towards -1 or +1, or a
// controller axis. The smoothed read moves a key axis towards its target at `sensitivity` units per
// second and back to rest at `gravity` units per second (jumping to 0 first on a reversal when `snap`
// is set); the raw read is the target itself. Controller axes are read as they are, with values inside
// the dead zone read as 0 and the rest rescaled to reach 1. Several definitions may share a name: the
// reading furthest from rest wins, and so does a value game code set on the axis.
//
// File: {"axes": [{"name": "...", "type": "key" | "joystickAxis", "negative": "a", "positive": "d",
// "altNegative": "left", "altPositive": "right", "gravity": 3, "sensitivity": 3, "dead": 0.001,
// "snap": true, "invert": false, "axis": 0, "joystick": 0}]}; "joystick" 0 reads any controller, 1..8
// one slot.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/input/KeyCode.h"

namespace engine {

class ControllerSlots;
class KeyStates;

class InputAxes {
public:
    struct Definition {
        enum class Type { Key, JoystickAxis };

        std::string name;
        Type type = Type::Key;
        int negative = KeyCode::None;
        int positive = KeyCode::None;
        int altNegative = KeyCode::None;
        int altPositive = KeyCode::None;
        float gravity = 3;
        float sensitivity = 3;
        float dead = 0.001f;
        bool snap = false;
        bool invert = false;
        int axis = 0;      // controller axis number (see ControllerSlots)
        int joystick = 0;  // 0: any controller, 1..8: that slot
    };

    InputAxes() = default;
    explicit InputAxes(std::vector<Definition> definitions);
    // Faulty entries are logged and skipped; a file that cannot be read gives no axes.
    static InputAxes FromJson(std::string_view json);
    static InputAxes LoadFile(const std::string& path);

    // Once per frame, after the frame's input events.
    void Update(float deltaTime, const KeyStates& keys, const ControllerSlots& controllers);

    // 0 for a name with no definition.
    float Get(std::string_view name) const;
    float GetRaw(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    // An axis's positive keys as a button.
    bool ButtonHeld(std::string_view name, const KeyStates& keys) const;
    bool ButtonDown(std::string_view name, const KeyStates& keys) const;
    bool ButtonUp(std::string_view name, const KeyStates& keys) const;

    // A value game code puts on an axis (defining it if needed); it stays until set again or reset.
    void SetValue(std::string_view name, float value);
    // Every smoothed and set value back to 0.
    void Reset();

    const std::vector<Definition>& definitions() const { return definitions_; }

private:
    struct Axis {
        std::string name;
        int first = 0;  // its definitions are definitions_[first, first + count)
        int count = 0;
        float setValue = 0;
    };
    struct State {
        float value = 0;
        float raw = 0;
    };
    const Axis* Find(std::string_view name) const;
    template <typename Read>
    float Furthest(std::string_view name, Read read) const;
    template <typename Test>
    bool AnyPositiveKey(std::string_view name, Test test) const;

    std::vector<Definition> definitions_;  // sorted by name
    std::vector<State> states_;            // one per definition
    std::vector<Axis> axes_;               // sorted by name
};

}  // namespace engine
