/*
 * Answers each query from the current InputSystem, which holds all keys, axes, touches and
 * controllers; this layer stores no input state. The system is looked up anew on each call and may
 * be absent, so every function has a neutral answer for that case. Key names are first turned into
 * codes and then take the same path as queries by code.
 */
#include "platform/input/Input.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/input/InputSystem.h"

namespace engine {
namespace {

// Resolves a key name, logging each unknown name once.
int CodeOf(std::string_view name) {
    const int code = KeyCode::FromName(name);
    if (code == KeyCode::None) {
        // The list lasts for the whole run, so a misspelt name polled every frame gives one log
        // line and not one per frame.
        static std::vector<std::string> reported;
        if (std::find(reported.begin(), reported.end(), name) == reported.end()) {
            Log::Error("Input: there is no key named '{}'.", name);
            reported.emplace_back(name);
        }
    }
    return code;
}

// Returns a pointer to const, so queries cannot change input state; the functions that do change
// something fetch the system themselves.
const InputSystem* System() {
    return InputSystem::Current();
}

}  // namespace

bool Input::GetKey(int keyCode) {
    // The null check comes first and short-circuits, so keys() is reached only when a system
    // exists.
    return System() && System()->keys().Held(keyCode);
}
bool Input::GetKeyDown(int keyCode) {
    return System() && System()->keys().Down(keyCode);
}
bool Input::GetKeyUp(int keyCode) {
    return System() && System()->keys().Up(keyCode);
}
bool Input::GetKey(std::string_view name) {
    return GetKey(CodeOf(name));
}
bool Input::GetKeyDown(std::string_view name) {
    return GetKeyDown(CodeOf(name));
}
bool Input::GetKeyUp(std::string_view name) {
    return GetKeyUp(CodeOf(name));
}
bool Input::anyKey() {
    return System() && System()->keys().anyHeld();
}
bool Input::anyKeyDown() {
    return System() && System()->keys().anyDown();
}

float Input::GetAxis(std::string_view name) {
    return System() ? System()->axes().Get(name) : 0.0f;
}
float Input::GetAxisRaw(std::string_view name) {
    return System() ? System()->axes().GetRaw(name) : 0.0f;
}
bool Input::HasAxis(std::string_view name) {
    return System() && System()->axes().Has(name);
}

void Input::SetAxis(std::string_view name, float value) {
    if (InputSystem* system = InputSystem::Current()) system->axes().SetValue(name, value);
}

bool Input::GetButton(std::string_view axisName) {
    // The axes know which keys belong to a name but not their state, so the key state is passed
    // in.
    return System() && System()->axes().ButtonHeld(axisName, System()->keys());
}
bool Input::GetButtonDown(std::string_view axisName) {
    return System() && System()->axes().ButtonDown(axisName, System()->keys());
}
bool Input::GetButtonUp(std::string_view axisName) {
    return System() && System()->axes().ButtonUp(axisName, System()->keys());
}

void Input::ResetInputAxes() {
    if (InputSystem* system = InputSystem::Current()) system->ResetInputAxes();
}

int Input::touchCount() {
    return System() ? System()->touches().count() : 0;
}

const Touch& Input::GetTouch(int index) {
    // Static, because the function returns a reference that must outlive the call.
    static const Touch none{};
    // touchCount() is 0 without a system, so this test also guarantees that System() is not null
    // at the last return.
    if (index < 0 || index >= touchCount()) {
        Log::Error("Input: GetTouch({}) asked for a touch that does not exist ({} now).", index,
                   touchCount());
        return none;
    }
    return System()->touches().Get(index);
}

Vector3 Input::mousePosition() {
    // The screen position has two components; z is 0.
    return System() ? ToVector3(System()->mousePosition()) : Vector3::zero;
}
Vector2 Input::mouseScrollDelta() {
    return System() ? System()->mouseScrollDelta() : Vector2::zero;
}

bool Input::GetMouseButton(int button) {
    // Mouse buttons are consecutive key codes from Mouse0. Without the range check a wrong number
    // would read some other key's state.
    return button >= 0 && button < KeyCode::kMouseButtons && GetKey(KeyCode::Mouse0 + button);
}
bool Input::GetMouseButtonDown(int button) {
    return button >= 0 && button < KeyCode::kMouseButtons && GetKeyDown(KeyCode::Mouse0 + button);
}
bool Input::GetMouseButtonUp(int button) {
    return button >= 0 && button < KeyCode::kMouseButtons && GetKeyUp(KeyCode::Mouse0 + button);
}

const std::vector<std::string>& Input::GetJoystickNames() {
    // Gives callers a valid reference to an empty list when no system is running.
    static const std::vector<std::string> none;
    return System() ? System()->controllers().names() : none;
}

bool Input::RumbleController(int slot, float lowFrequency, float highFrequency, float seconds) {
    InputSystem* system = InputSystem::Current();
    // False without a system; otherwise the system's own answer is passed on.
    return system && system->Rumble(slot, lowFrequency, highFrequency, seconds);
}

Vector3 Input::acceleration() {
    // The fallback is the reading of a device at rest, not zero, which would mean free fall.
    return System() ? System()->acceleration() : Vector3{0, 0, -1};
}

}  // namespace engine
