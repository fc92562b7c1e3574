// The game's input: the bike's abstract values (acceleration with braking, steering, lean), its buttons
// (handbrake, nitro) and the menus' navigation, confirm and back, produced from four sources: virtual
// axes written by the on-screen controls and the tilt, the platform's own axes and keys, and game
// controllers read through a mapping table (ButtonMap) with one column per controller family.
// It also detects controllers by name as they come and go, and switches the game between touch use
// and controller use. Controller readings are cached for the frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"

class InputManager : public engine::Component {
public:
    enum class ButtonMapType : int32_t { Xbox = 0, Sony = 1, Amazon = 2, Keyboard = 3, Default = 4 };
    enum class InputType : int32_t { Key = 0, Axis = 1 };
    // Which sources a bike reading combines: the platform's axes (Rotation), the on-screen controls
    // (Movement), or both with the controller.
    enum class MovementType : int32_t { Rotation = 0, Movement = 1, Both = 2 };

    // A virtual axis.
    struct InputData {
        std::string InputName;
        float Value = 0;
        InputData() = default;
        InputData(std::string name, float value) : InputName(std::move(name)), Value(value) {}
    };

    struct ControllerData {
        ButtonMapType Type = ButtonMapType::Default;
        // The controller's name in lower case.
        std::string RefName;
        bool IsTriggersFlipped = false;
        bool IsDS3 = false;
        ControllerData() = default;
        ControllerData(ButtonMapType type, std::string name, bool triggersFlipped, bool ds3)
            : Type(type), RefName(std::move(name)), IsTriggersFlipped(triggersFlipped), IsDS3(ds3) {}
    };

    // One row of the mapping table: for each controller family, whether the abstract button is read
    // from keys (1 while held) or from platform axes, and which ones.
    struct ButtonMapping {
        std::string RefName;
        InputType KeyboardInputType = InputType::Key;
        std::vector<int> KeyboardKeyName;
        std::vector<std::string> KeyboardAxisName;
        InputType XboxInputType = InputType::Key;
        std::vector<int> XboxKeyName;
        std::vector<std::string> XboxAxisName;
        InputType SonyInputType = InputType::Key;
        std::vector<int> SonyKeyName;
        std::vector<std::string> SonyAxisName;
        InputType Sony_DS3InputType = InputType::Key;
        std::vector<int> Sony_DS3KeyName;
        std::vector<std::string> Sony_DS3AxisName;
        InputType AmazonInputType = InputType::Key;
        std::vector<int> AmazonKeyName;
        std::vector<std::string> AmazonAxisName;
        InputType DefaultInputType = InputType::Key;
        std::vector<int> DefaultKeyName;
        std::vector<std::string> DefaultAxisName;
    };

    // A controller reading of this frame.
    struct CachedReading {
        std::string ButtonName;
        float Value = 0;
        int64_t Frame = -1;
    };

    // The help popup's key ("h").
    static constexpr int KeyboardHelpKeyCode = 104;
    // A TV remote's centre key, which confirms in menus.
    static constexpr int RemoteCenterKeyCode = 10;
    static constexpr int ToastSeconds = 5;

    static inline InputManager* Instance = nullptr;

    // ---- scene data
    // The mapping table (content/ButtonMap.json, read by the scene builder).
    std::vector<ButtonMapping> ButtonMap;
    bool debugLogging = false;

    // ---- state
    std::vector<InputData> InputExtra;
    // A controller with a name is connected.
    bool IsControllerAvailable = false;
    // The game is in controller mode.
    bool IsControllerActive = false;
    // The first named connected controller.
    ControllerData MainController;
    // One per platform controller name.
    std::vector<ControllerData> ConnectedControllers;
    // The television build's no-controller warning was shown this run.
    bool HasGaveControllerWarning = false;
    // Controller readings of this frame by button name; stale entries are ignored.
    std::vector<CachedReading> ControllerInputCache;
    float LastMenuNavigation = 0;
    bool LastMenuConfirm = false;
    bool LastBackscreenKey = false;
    bool LastTopButton = false;
    bool LastRightButton = false;
    bool LastBottomButton = false;
    bool LastLeftButton = false;
    bool LastLeftBumperButton = false;
    bool LastRightBumperButton = false;

    // ---- the bike
    // Throttle (+) and brake (-), -1 .. 1.
    float GetAcceleration(MovementType type);
    // Steering, right positive, -1 .. 1.
    float GetHorizontalTurn(MovementType type);
    float GetWheelie();
    float GetHandbrake();
    float GetNitro();

    // ---- menus: a step per change of direction, and presses that are true only in the frame the
    // button goes down
    // 1 = next, -1 = previous, 0 = no new step.
    float GetMenuNavigation();
    bool GetMenuConfirm();
    bool GetBackscreenKey();
    bool GetTopButton();
    bool GetRightButton();
    bool GetBottomButton();
    bool GetLeftButton();
    bool GetLeftBumperButton();
    bool GetRightBumperButton();

    // ---- readings
    // The controller reading of one abstract button (the keyboard's column with no controller).
    float GetControllerInputValue(std::string_view ButtonName);
    // Writes a virtual axis.
    void SetAxis(std::string_view AxisName, float Value);
    // The platform axis plus the virtual axis of the same name, clamped to -1 .. 1.
    float GetAxis(std::string_view AxisName) const;
    float GetAxisRaw(std::string_view AxisName) const;
    // The virtual axis alone; 0 if never written.
    float GetExtraAxisVal(std::string_view AxisName) const;

    // ---- controllers and input modes
    void RefreshControllers();
    void SetControllerActiveState(bool active);
    // Television builds always; otherwise whether the controller gives any reading (triggers, start
    // and select aside).
    bool IsControllerInUse();
    void ShowKeyboardControlHelpPopup();

    // ---- controller classification by the name in lower case
    static ButtonMapType GetControllerType(std::string_view name);
    static bool AreTriggersFlipped(std::string_view name);
    static bool IsControllerDS3(std::string_view name);

    // ---- direct platform queries
    bool GetKey(int keyCode) const;
    bool GetKeyDown(int keyCode) const;
    bool GetButton(std::string_view buttonName) const;
    bool GetButtonDown(std::string_view buttonName) const;

    // Runs before every other component, so that this frame's detection and mode switch come first.
    int ExecutionOrder() const override { return -1000; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    // One family's column of a mapping row.
    struct Column {
        InputType type;
        const std::vector<int>* keys;
        const std::vector<std::string>* axes;
    };

    const ButtonMapping* FindRow(std::string_view name) const;
    Column ColumnFor(const ButtonMapping& row) const;
    // The row's column for the connected controller (the keyboard's without one).
    float ReadRow(const ButtonMapping& row) const;
    // The touch part of a bike reading: the platform axis, the on-screen axis, or both.
    float ReadTouchPart(MovementType type, std::string_view platformAxis, std::string_view touchAxis) const;
    // The pad's two opposite directions added to `value`: both held add the first.
    static float AddPad(float value, float first, float second);
    // Edge detection: true only in the call where the button becomes pressed.
    static bool PressedNow(bool pressed, bool& last);
    bool IsPressed(std::string_view name) { return GetControllerInputValue(name) > 0; }
    void DetectControllers();
    void SwitchInputMode();
    bool ControllerNamesChanged() const;
};
