/*
 * Turns axis definitions and the current key and controller state into named readings. Entries
 * parsed from JSON become definitions, which the constructor sorts by name and groups, so that an
 * axis is a range of neighbouring definitions. Update writes one state per definition, at the same
 * index, and the reads look up the name and combine the states in its range. Readings therefore
 * stand still between calls to Update, apart from values set or reset directly, while the button
 * reads ask the key states at once.
 */
#include "platform/input/InputAxes.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/input/ControllerSlots.h"
#include "platform/input/KeyStates.h"

namespace engine {
namespace {

using Definition = InputAxes::Definition;

// Reads one entry of the axes file; false (with the reason) for an entry that cannot be used.
bool ParseDefinition(const nlohmann::json& entry, Definition& out, std::string& problem) {
    if (!entry.is_object()) {
        problem = "is not an object";
        return false;
    }
    out.name = entry.value("name", std::string());
    if (out.name.empty()) {
        problem = "has no name";
        return false;
    }
    const std::string type = entry.value("type", std::string("key"));
    if (type == "key") {
        out.type = Definition::Type::Key;
    } else if (type == "joystickAxis") {
        out.type = Definition::Type::JoystickAxis;
    } else {
        problem = "has the unknown type '" + type + "'";
        return false;
    }
    for (auto [key, field] :
         {std::pair{"negative", &out.negative}, std::pair{"positive", &out.positive},
          std::pair{"altNegative", &out.altNegative}, std::pair{"altPositive", &out.altPositive}}) {
        const std::string keyName = entry.value(key, std::string());
        // An absent or empty key name leaves the field at KeyCode::None and is no error; a name
        // that is given must be known.
        if (keyName.empty()) continue;
        *field = KeyCode::FromName(keyName);
        if (*field == KeyCode::None) {
            problem = "names the unknown key '" + keyName + "'";
            return false;
        }
    }
    // This has to come before "sensitivity" is read, because the field's current value is the
    // fallback there: a stick entry without the field gets 1, a key entry keeps 3.
    if (out.type == Definition::Type::JoystickAxis)
        out.sensitivity = 1;  // sticks read as they are by default
    out.gravity = std::max(0.0f, entry.value("gravity", out.gravity));
    out.sensitivity = std::max(0.0f, entry.value("sensitivity", out.sensitivity));
    // The cap of 0.99 keeps the divisor 1 - dead in OutsideDeadZone above zero.
    out.dead = std::clamp(entry.value("dead", out.dead), 0.0f, 0.99f);
    out.snap = entry.value("snap", out.snap);
    out.invert = entry.value("invert", out.invert);
    out.axis = entry.value("axis", out.axis);
    out.joystick = entry.value("joystick", out.joystick);
    // Checked for key entries too, so a key axis with a bad "axis" number is skipped although
    // Update would not use it.
    if (out.axis < 0 || out.axis >= ControllerSlots::kAxes) {
        problem = "names the controller axis " + std::to_string(out.axis) + ", outside 0..7";
        return false;
    }
    // The upper bound is inclusive because slots are numbered from 1 here; Update subtracts 1
    // before asking for the slot.
    if (out.joystick < 0 || out.joystick > ControllerSlots::kMaxSlots) {
        problem = "names the controller " + std::to_string(out.joystick) + ", outside 0..8";
        return false;
    }
    return true;
}

// Rescales what lies beyond the dead zone so that the reading starts at 0 on its edge and still
// reaches 1. With dead 0.2, a value of -0.6 gives (0.6 - 0.2) / 0.8 = 0.5, returned as -0.5.
float OutsideDeadZone(float value, float dead) {
    const float size = std::abs(value);
    if (size <= dead) return 0;
    return std::copysign((size - dead) / (1 - dead), value);
}

}  // namespace

// Sorting puts definitions of one name side by side, which the first/count ranges depend on. The
// sort is stable, so equal names keep their given order, and Furthest lets the earlier one win a
// tie.
InputAxes::InputAxes(std::vector<Definition> definitions) : definitions_(std::move(definitions)) {
    std::stable_sort(definitions_.begin(), definitions_.end(),
                     [](const Definition& a, const Definition& b) { return a.name < b.name; });
    states_.resize(definitions_.size());
    for (int i = 0; i < static_cast<int>(definitions_.size()); ++i) {
        // Comparing with the last axis is enough once the list is sorted: Fire, Move, Move gives
        // Fire with first 0, count 1 and Move with first 1, count 2.
        if (axes_.empty() || axes_.back().name != definitions_[static_cast<size_t>(i)].name) {
            axes_.push_back({definitions_[static_cast<size_t>(i)].name, i, 0});
        }
        ++axes_.back().count;
    }
}

InputAxes InputAxes::FromJson(std::string_view json) {
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // check catches.
    const auto document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object() || !document.contains("axes") ||
        !document["axes"].is_array()) {
        Log::Error("Input: the axes file is not an object with an \"axes\" list; no axes are defined.");
        return {};
    }
    std::vector<Definition> definitions;
    int index = 0;
    for (const auto& entry : document["axes"]) {
        Definition definition;
        std::string problem;
        // A field of the wrong JSON type makes value() throw. Catching it inside the loop costs
        // that entry alone and keeps the others.
        try {
            if (ParseDefinition(entry, definition, problem)) {
                definitions.push_back(std::move(definition));
            } else {
                Log::Error("Input: axis entry {} {}; it is skipped.", index, problem);
            }
        } catch (const nlohmann::json::exception& error) {
            Log::Error("Input: axis entry {} has a field of the wrong type ({}); it is skipped.", index,
                       error.what());
        }
        // Skipped entries count as well, so the logged number is the position in the list, from 0.
        ++index;
    }
    return InputAxes(std::move(definitions));
}

InputAxes InputAxes::LoadFile(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        Log::Error("Input: cannot read the axes file '{}'; no axes are defined.", path);
        return {};
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return FromJson(text);
}

void InputAxes::Update(float deltaTime, const KeyStates& keys, const ControllerSlots& controllers) {
    const float dt = std::max(0.0f, deltaTime);
    for (size_t i = 0; i < definitions_.size(); ++i) {
        const Definition& definition = definitions_[i];
        State& state = states_[i];
        if (definition.type == Definition::Type::JoystickAxis) {
            const float reading = definition.joystick == 0
                                      ? controllers.AxisOfAny(definition.axis)
                                      : controllers.axis(definition.joystick - 1, definition.axis);
            // The raw reading has the dead zone removed but no sensitivity applied: with
            // sensitivity 2, a raw 0.6 gives a value clamped to 1.
            state.raw = OutsideDeadZone(reading, definition.dead);
            state.value = std::clamp(state.raw * definition.sensitivity, -1.0f, 1.0f);
            continue;
        }
        const bool up = keys.Held(definition.positive) || keys.Held(definition.altPositive);
        const bool down = keys.Held(definition.negative) || keys.Held(definition.altNegative);
        // Opposite keys held together cancel to 0, so the axis then returns to rest at the gravity
        // rate.
        const float target = (up ? 1.0f : 0.0f) - (down ? 1.0f : 0.0f);
        // The product is negative only when value and target have opposite signs. From 0.8 with
        // target -1, the value drops to 0 and moves on towards -1 in this same update.
        if (definition.snap && target * state.value < 0) state.value = 0;
        const float rate = target != 0 ? definition.sensitivity : definition.gravity;
        state.value = Mathf::MoveTowards(state.value, target, rate * dt);
        state.raw = target;
    }
}

// Binary search, valid only while axes_ stays sorted by name. The pointer refers into axes_, so an
// insertion by SetValue can invalidate it.
const InputAxes::Axis* InputAxes::Find(std::string_view name) const {
    const auto it = std::lower_bound(axes_.begin(), axes_.end(), name,
                                     [](const Axis& axis, std::string_view key) { return axis.name < key; });
    return it != axes_.end() && it->name == name ? &*it : nullptr;
}

template <typename Read>
float InputAxes::Furthest(std::string_view name, Read read) const {
    const Axis* axis = Find(name);
    if (!axis) return 0;
    // The set value is the starting candidate and is not inverted. Only a reading strictly further
    // from 0 replaces it: a set 0.5 with readings 0.3 and -0.8 gives -0.8.
    float furthest = axis->setValue;
    for (int i = axis->first; i < axis->first + axis->count; ++i) {
        const Definition& definition = definitions_[static_cast<size_t>(i)];
        const float value =
            read(definition, states_[static_cast<size_t>(i)]) * (definition.invert ? -1.0f : 1.0f);
        if (std::abs(value) > std::abs(furthest)) furthest = value;
    }
    return furthest;
}

float InputAxes::Get(std::string_view name) const {
    return Furthest(name, [](const Definition& definition, const State& state) {
        // Only key axes are cut off here, since Update has already taken the dead zone out of
        // controller readings.
        const bool keyAxis = definition.type == Definition::Type::Key;
        return keyAxis && std::abs(state.value) < definition.dead ? 0.0f : state.value;
    });
}

float InputAxes::GetRaw(std::string_view name) const {
    return Furthest(name, [](const Definition&, const State& state) { return state.raw; });
}

// Negative keys and `invert` play no part, and definitions of either type are asked for their
// positive keys.
template <typename Test>
bool InputAxes::AnyPositiveKey(std::string_view name, Test test) const {
    const Axis* axis = Find(name);
    if (!axis) return false;
    for (int i = axis->first; i < axis->first + axis->count; ++i) {
        const Definition& definition = definitions_[static_cast<size_t>(i)];
        if (test(definition.positive) || test(definition.altPositive)) return true;
    }
    return false;
}

bool InputAxes::ButtonHeld(std::string_view name, const KeyStates& keys) const {
    return AnyPositiveKey(name, [&](int code) { return keys.Held(code); });
}

bool InputAxes::ButtonDown(std::string_view name, const KeyStates& keys) const {
    return AnyPositiveKey(name, [&](int code) { return keys.Down(code); });
}

bool InputAxes::ButtonUp(std::string_view name, const KeyStates& keys) const {
    return AnyPositiveKey(name, [&](int code) { return keys.Up(code); });
}

void InputAxes::SetValue(std::string_view name, float value) {
    // NaN has to be caught separately because clamp passes it through, and in Furthest no reading
    // would ever compare greater than it.
    const float clean = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
    auto it = std::lower_bound(axes_.begin(), axes_.end(), name,
                               [](const Axis& axis, std::string_view key) { return axis.name < key; });
    // Inserting at the lower bound keeps axes_ sorted for Find. The new axis has count 0, so it
    // covers no definitions and reads as its set value alone.
    if (it == axes_.end() || it->name != name) it = axes_.insert(it, Axis{std::string(name), 0, 0});
    it->setValue = clean;
}

// Axes that SetValue created stay defined and read 0. A key still held starts its axis moving from
// 0 again at the next Update.
void InputAxes::Reset() {
    for (State& state : states_) state = {};
    for (Axis& axis : axes_) axis.setValue = 0;
}

}  // namespace engine
