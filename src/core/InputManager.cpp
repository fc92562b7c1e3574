/*
 * Turns platform input into bike values, menu steps and one-shot presses. Update first detects
 * controllers and then chooses touch or controller mode, so later readings in the frame use the
 * right column of the mapping table. A named reading goes through GetControllerInputValue, which
 * answers from the frame's cache or finds the row, picks the column for MainController and reads
 * its keys or axes. Acceleration, steering and lean let a nonzero touch axis override that
 * reading, while the menu getters compare it with the state left by their previous call.
 */
#include "core/InputManager.h"

#include <algorithm>
#include <cctype>

#include "core/GameManager.h"
#include "core/ManagerInstance.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "services/VanticCore.h"
#include "ui/MessagePopupManager.h"
#include "ui/ScreenManager.h"

using engine::Mathf::Approximately;
using engine::Mathf::Clamp;

namespace {

bool IsTelevisionBuild() {
    return GameManager::Instance && GameManager::Instance->IsAndroidTVBuild;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](std::string_view part) { return Contains(text, part); });
}

std::string ToLower(std::string_view text) {
    std::string lower(text);
    // std::tolower takes only unsigned char values or EOF, so a negative char has to be cast
    // first.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Compares a platform name with a stored lower-case name without building a copy.
bool EqualsLowerCased(std::string_view platformName, std::string_view lowerName) {
    if (platformName.size() != lowerName.size()) return false;
    for (size_t i = 0; i < platformName.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(platformName[i])) != lowerName[i]) return false;
    }
    return true;
}

float Clamp11(float value) {
    return Clamp(value, -1.0f, 1.0f);
}

}  // namespace

void InputManager::Awake() {
    core::ClaimInstance(Instance, this);
}

void InputManager::OnDestroy() {
    core::ReleaseInstance(Instance, this);
}

// ---- virtual and platform axes --------------------------------------------------------------------

void InputManager::SetAxis(std::string_view AxisName, float Value) {
    // A name gets one entry, overwritten in place. The value stays until the next write, so a
    // control that is let go has to write 0 itself.
    for (InputData& axis : InputExtra) {
        if (axis.InputName == AxisName) {
            axis.Value = Value;
            return;
        }
    }
    InputExtra.emplace_back(std::string(AxisName), Value);
}

float InputManager::GetExtraAxisVal(std::string_view AxisName) const {
    for (const InputData& axis : InputExtra) {
        if (axis.InputName == AxisName) return axis.Value;
    }
    return 0;
}

float InputManager::GetAxis(std::string_view AxisName) const {
    // Both sources add up, so opposite ones cancel: 0.7 from the platform and 0.6 from the virtual
    // axis give 1.3, returned as 1, while 0.7 and -0.7 give 0.
    return Clamp11(engine::Input::GetAxis(AxisName) + GetExtraAxisVal(AxisName));
}

float InputManager::GetAxisRaw(std::string_view AxisName) const {
    return Clamp11(engine::Input::GetAxisRaw(AxisName) + GetExtraAxisVal(AxisName));
}

// ---- the mapping table ----------------------------------------------------------------------------

const InputManager::ButtonMapping* InputManager::FindRow(std::string_view name) const {
    // The first row wins when names repeat. The result points into ButtonMap, so it must not be
    // kept across a change to that vector.
    for (const ButtonMapping& row : ButtonMap) {
        if (row.RefName == name) return &row;
    }
    return nullptr;
}

InputManager::Column InputManager::ColumnFor(const ButtonMapping& row) const {
    // The Keyboard column serves only while no named controller is connected. The returned Column
    // borrows the row's vectors and must not outlive the row.
    if (!IsControllerAvailable) return {row.KeyboardInputType, &row.KeyboardKeyName, &row.KeyboardAxisName};
    switch (MainController.Type) {
        case ButtonMapType::Xbox:
            return {row.XboxInputType, &row.XboxKeyName, &row.XboxAxisName};
        case ButtonMapType::Sony:
            if (MainController.IsDS3)
                return {row.Sony_DS3InputType, &row.Sony_DS3KeyName, &row.Sony_DS3AxisName};
            return {row.SonyInputType, &row.SonyKeyName, &row.SonyAxisName};
        case ButtonMapType::Amazon:
            return {row.AmazonInputType, &row.AmazonKeyName, &row.AmazonAxisName};
        default:
            // A controller classified as Keyboard has no case above, so it reads the Default
            // column too.
            return {row.DefaultInputType, &row.DefaultKeyName, &row.DefaultAxisName};
    }
}

float InputManager::ReadRow(const ButtonMapping& row) const {
    const Column column = ColumnFor(row);
    // The largest of the listed readings; 0 when nothing is listed.
    bool any = false;
    float largest = 0;
    auto take = [&](float value) {
        // The first reading is taken as it is, not compared with the initial 0, so a lone axis at
        // -0.8 yields -0.8. With a second axis at 0.3 the result is 0.3.
        largest = any ? std::max(largest, value) : value;
        any = true;
    };
    if (column.type == InputType::Key) {
        for (int key : *column.keys) take(engine::Input::GetKey(key) ? 1.0f : 0.0f);
    } else {
        for (const std::string& axis : *column.axes) take(GetAxis(axis));
    }
    return largest;
}

float InputManager::GetControllerInputValue(std::string_view ButtonName) {
    const int64_t frame = engine::Time::frameCount();
    for (const CachedReading& cached : ControllerInputCache) {
        // Later calls in a frame get the first value, even if SetAxis has changed an axis of the
        // row since then.
        if (cached.Frame == frame && cached.ButtonName == ButtonName) return cached.Value;
    }
    const ButtonMapping* row = FindRow(ButtonName);
    const float value = row ? ReadRow(*row) : 0.0f;
    // Entries of earlier frames are reused, so the cache stops allocating once every button was read.
    auto slot = std::find_if(ControllerInputCache.begin(), ControllerInputCache.end(),
                             [&](const CachedReading& cached) { return cached.Frame != frame; });
    // Inserting may reallocate the vector, so slot has to take the iterator that insert returns.
    if (slot == ControllerInputCache.end()) slot = ControllerInputCache.insert(slot, CachedReading{});
    slot->ButtonName.assign(ButtonName);
    slot->Value = value;
    slot->Frame = frame;
    return value;
}

// ---- the bike -------------------------------------------------------------------------------------

float InputManager::ReadTouchPart(MovementType type, std::string_view platformAxis,
                                  std::string_view touchAxis) const {
    // Each axis goes through GetAxis, so either may be fed by the platform, by SetAxis or by both.
    switch (type) {
        case MovementType::Rotation:
            return GetAxis(platformAxis);
        case MovementType::Movement:
            return GetAxis(touchAxis);
        default:
            return Clamp11(GetAxis(platformAxis) + GetAxis(touchAxis));
    }
}

float InputManager::AddPad(float value, float first, float second) {
    // Two idle directions also end here and leave value unchanged. From a value of 0.3, first
    // alone at 1 gives -0.7 and second alone at 1 gives 1.3, so callers must clamp the result or
    // reduce it to a sign.
    if (first == second) return value + first;
    if (first > 0) return value - first;
    if (second > 0) return value + second;
    return value;
}

float InputManager::GetAcceleration(MovementType type) {
    float throttle = 0;
    float brake = 0;
    // Movement reads the controller as well; only Rotation leaves it out.
    if (type != MovementType::Rotation) {
        // The 0 in the list is a floor: should all three read negative, throttle is still 0 and
        // cannot act as brake in the subtraction below.
        throttle = std::max({GetControllerInputValue("right_trigger"), GetControllerInputValue("btn_bottom"),
                             GetControllerInputValue("dpad_up"), 0.0f});
        brake = std::max({GetControllerInputValue("left_trigger"), GetControllerInputValue("btn_left"),
                          GetControllerInputValue("dpad_down"), 0.0f});
    }
    const float touch = ReadTouchPart(type, "Vertical_Extra", "Vertical_TouchInput");
    // A nonzero touch value replaces the controller instead of adding to it. Without one, throttle
    // 1 and brake 0.4 give 0.6.
    if (!Approximately(touch, 0)) return touch;
    return Clamp11(throttle - brake);
}

float InputManager::GetHorizontalTurn(MovementType type) {
    float controller = 0;
    if (type != MovementType::Rotation) {
        controller = AddPad(GetControllerInputValue("left_analog_horizontal"),
                            GetControllerInputValue("dpad_left"), GetControllerInputValue("dpad_right"));
    }
    const float touch = ReadTouchPart(type, "Horizontal_Extra", "Horizontal_TouchInput");
    if (!Approximately(touch, 0)) return touch;
    return Clamp11(controller);
}

float InputManager::GetWheelie() {
    const float touch = GetAxis("Lean_TouchInput");
    if (!Approximately(touch, 0)) return touch;
    return GetControllerInputValue("left_analog_vertical");
}

float InputManager::GetHandbrake() {
    return GetControllerInputValue("left_bumper");
}

float InputManager::GetNitro() {
    return GetControllerInputValue("right_bumper");
}

// ---- menus ----------------------------------------------------------------------------------------

bool InputManager::PressedNow(bool pressed, bool& last) {
    // The release has to be seen too: calls with up, down, down, up, down return true for the
    // second and the last, but if the up between them is not polled, the new press looks like the
    // old one still held. A second call in the same frame returns false.
    if (pressed == last) return false;
    last = pressed;
    return pressed;
}

float InputManager::GetMenuNavigation() {
    const float horizontal = GetControllerInputValue("left_analog_horizontal");
    const float vertical = GetControllerInputValue("left_analog_vertical");
    float navigation = AddPad(0, GetControllerInputValue("dpad_left"), GetControllerInputValue("dpad_right"));
    // Up is the previous entry, down the next.
    navigation = AddPad(navigation, GetControllerInputValue("dpad_up"), GetControllerInputValue("dpad_down"));
    // Horizontal counts only while vertical is about 0, so a slanted push cannot mix two opposing
    // directions.
    if (!Approximately(vertical, 0)) {
        navigation += vertical;
    } else if (!Approximately(horizontal, 0)) {
        navigation += horizontal;
    }
    // Only the direction counts: a stick travelling towards its end is one step, not one per frame.
    navigation = Approximately(navigation, 0) ? 0.0f : engine::Mathf::Sign(navigation);
    // Centring the stick stores 0, which arms the next step: readings of 0.2, 0.9, 0 and 0.5
    // return 1, 0, 0 and 1. Going straight from 1 to -1 is also a step.
    if (navigation == LastMenuNavigation) return 0;
    LastMenuNavigation = navigation;
    return navigation;
}

bool InputManager::GetMenuConfirm() {
    // The three inputs share one flag, so pressing a second while the first is held is no new
    // confirm. The remote's key is queried directly, outside the mapping table.
    const bool pressed = IsPressed("btn_start") || IsPressed("btn_bottom") || GetKey(RemoteCenterKeyCode);
    return PressedNow(pressed, LastMenuConfirm);
}

bool InputManager::GetBackscreenKey() {
    return PressedNow(IsPressed("btn_select"), LastBackscreenKey);
}

bool InputManager::GetTopButton() {
    return PressedNow(IsPressed("btn_top"), LastTopButton);
}

bool InputManager::GetRightButton() {
    return PressedNow(IsPressed("btn_right"), LastRightButton);
}

bool InputManager::GetBottomButton() {
    // GetMenuConfirm also reads btn_bottom but keeps its own flag, so one press can be reported
    // once by each.
    return PressedNow(IsPressed("btn_bottom"), LastBottomButton);
}

bool InputManager::GetLeftButton() {
    return PressedNow(IsPressed("btn_left"), LastLeftButton);
}

bool InputManager::GetLeftBumperButton() {
    return PressedNow(IsPressed("left_bumper"), LastLeftBumperButton);
}

bool InputManager::GetRightBumperButton() {
    return PressedNow(IsPressed("right_bumper"), LastRightBumperButton);
}

// ---- each frame -----------------------------------------------------------------------------------

void InputManager::Update() {
    if (engine::Input::GetKeyDown(KeyboardHelpKeyCode)) ShowKeyboardControlHelpPopup();
    // The controller cache holds only readings stamped with this frame, so it starts every frame empty.
    DetectControllers();
    // Must follow detection: IsControllerInUse caches readings for the whole frame, and they have
    // to come from the column of the controller just found.
    SwitchInputMode();
}

bool InputManager::ControllerNamesChanged() const {
    const std::vector<std::string>& names = engine::Input::GetJoystickNames();
    if (names.size() != ConnectedControllers.size()) return true;
    for (size_t i = 0; i < names.size(); ++i) {
        if (!EqualsLowerCased(names[i], ConnectedControllers[i].RefName)) return true;
    }
    return false;
}

void InputManager::DetectControllers() {
    if (ControllerNamesChanged()) RefreshControllers();
    IsControllerAvailable = false;
    for (const ControllerData& controller : ConnectedControllers) {
        // A blank name keeps its place in the list but is no usable controller; the first entry
        // with a name becomes MainController.
        if (controller.RefName.empty()) continue;
        MainController = controller;
        IsControllerAvailable = true;
        break;
    }
    if (ConnectedControllers.empty() && IsTelevisionBuild() && !HasGaveControllerWarning) {
        HasGaveControllerWarning = true;
        if (MessagePopupManager::Instance) {
            MessagePopupManager::Instance->ShowMessage("No Input Device Connected!",
                                                       "This is the android TV version of this game!\nPlease "
                                                       "connect a controller or android remote to "
                                                       "be used as an input device!");
        }
    }
}

void InputManager::SwitchInputMode() {
    const bool touching = engine::Input::touchCount() > 0;
    // Touch wins in a frame where both are used. SetControllerActiveState is called here only when
    // the mode changes, so its toast does not repeat every frame.
    if (IsControllerAvailable && IsControllerActive) {
        if (touching) SetControllerActiveState(false);
    } else if (IsControllerAvailable) {
        if (!touching && IsControllerInUse()) SetControllerActiveState(true);
    } else if (IsControllerActive) {
        SetControllerActiveState(false);
    }
}

// ---- controllers and modes ------------------------------------------------------------------------

void InputManager::RefreshControllers() {
    ConnectedControllers.clear();
    MainController = ControllerData();
    IsControllerAvailable = false;
    bool keyboardFound = false;
    // Each platform name gets an entry in the same order, blanks included, because
    // ControllerNamesChanged compares the two lists by index.
    for (const std::string& platformName : engine::Input::GetJoystickNames()) {
        std::string name = ToLower(platformName);
        keyboardFound = keyboardFound || Contains(name, "keyboard");
        ConnectedControllers.emplace_back(GetControllerType(name), name, AreTriggersFlipped(name),
                                          IsControllerDS3(name));
        engine::Log::Debug(debugLogging, "InputManager: controller '{}' (type {})", name,
                           static_cast<int>(ConnectedControllers.back().Type));
    }
    if (keyboardFound) ShowKeyboardControlHelpPopup();
}

bool InputManager::IsControllerInUse() {
    // On a television build a connected controller therefore takes over as soon as nothing touches
    // the screen, without a button press.
    if (IsTelevisionBuild()) return true;
    for (const ButtonMapping& row : ButtonMap) {
        const std::string_view name = row.RefName;
        if (Contains(name, "trigger") || name == "btn_start" || name == "btn_select") continue;
        if (!Approximately(GetControllerInputValue(name), 0)) return true;
    }
    return false;
}

void InputManager::SetControllerActiveState(bool active) {
    IsControllerActive = active;
    GameManager* game = GameManager::Instance;
    if (active) {
        VanticCore::DisplayToastMessage("Now using " + MainController.RefName + " for game input!",
                                        ToastSeconds);
        if (game) game->SetControllerUIMode();
        ScreenManager* screens = ScreenManager::instance;
        if (screens && screens->IsScreenActive(ScreenManager::ScreenType::ControlSelect)) {
            screens->SetScreen(ScreenManager::ScreenType::Ingame, true, true);
        }
    } else {
        // When SwitchInputMode calls this, detection has already run, so an unavailable controller
        // means it was lost; otherwise a touch caused the switch.
        const std::string prefix = IsControllerAvailable ? "" : "Controller disconnected! ";
        VanticCore::DisplayToastMessage(prefix + "Now using touch for game input!", ToastSeconds);
        if (game) game->SetTouchUIMode();
    }
}

void InputManager::ShowKeyboardControlHelpPopup() {
    if (!MessagePopupManager::Instance) return;
    MessagePopupManager::Instance->ShowMessage(
        "Keyboard Controller Detected",
        "[FFFF00]W[-],[FFFF00]A[-],[FFFF00]S[-],[FFFF00]D[-] or [FFFF00]arrow keys[-] to accelerate and "
        "turn\n[FFFF00]Q[-] and [FFFF00]C[-] to toggle sirens in vehicle or toggle water on foot and toggle "
        "enter/exit vehicle",
        nullptr, "Ok");
}

InputManager::ButtonMapType InputManager::GetControllerType(std::string_view name) {
    // The first match wins, so a name holding both "xbox" and "keyboard" is Xbox. The search is
    // case-sensitive, which is why RefreshControllers lowers the name beforehand.
    if (ContainsAny(name, {"xbox", "x-box", "onlive", "nvidia", "madcatz gamepad"}))
        return ButtonMapType::Xbox;
    if (ContainsAny(name, {"playstation", "motioninjoy"})) return ButtonMapType::Sony;
    if (Contains(name, "amazon")) return ButtonMapType::Amazon;
    if (Contains(name, "keyboard")) return ButtonMapType::Keyboard;
    return ButtonMapType::Default;
}

bool InputManager::AreTriggersFlipped(std::string_view name) {
    // Narrower than the Xbox test: "nvidia controller v01" passes both, while "nvidia gamepad" is
    // Xbox without flipped triggers.
    return ContainsAny(name, {"nvidia controller v01", "x-box", "xbox", "onlive"});
}

bool InputManager::IsControllerDS3(std::string_view name) {
    // These fragments also pass the Sony test, and ColumnFor looks at the flag only for type Sony:
    // "playstation(r)3 controller" ends up in the Sony_DS3 column.
    return ContainsAny(name, {"playstation3", "motioninjoy", "playstation(r)3"});
}

// ---- direct platform queries ----------------------------------------------------------------------

bool InputManager::GetKey(int keyCode) const {
    // This query and the three below bypass the mapping table, the frame cache and the virtual
    // axes, so names such as btn_top are not looked up in ButtonMap here.
    return engine::Input::GetKey(keyCode);
}

bool InputManager::GetKeyDown(int keyCode) const {
    return engine::Input::GetKeyDown(keyCode);
}

bool InputManager::GetButton(std::string_view buttonName) const {
    return engine::Input::GetButton(buttonName);
}

bool InputManager::GetButtonDown(std::string_view buttonName) const {
    return engine::Input::GetButtonDown(buttonName);
}
