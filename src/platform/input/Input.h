// What game code reads of the player's input, frame by frame: keys by code or name, named axes,
// touches, the mouse, controllers and the accelerometer. Everything is sampled at the start of the
// frame, so every reader in a frame sees the same values. With no input system running every query
// answers "nothing": false, 0, no touches, no controllers, a device lying flat.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Vector.h"
#include "platform/input/KeyCode.h"
#include "platform/input/Touch.h"

namespace engine {

class Input {
public:
    // ---- keys and buttons, by key code (see KeyCode.h) or by name. An unknown name reads false and
    // is logged once.
    static bool GetKey(int keyCode);
    static bool GetKeyDown(int keyCode);  // only in the frame the key went down
    static bool GetKeyUp(int keyCode);    // only in the frame it came up
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);
    static bool anyKey();
    static bool anyKeyDown();

    // ---- named axes (content/axes.json). A name without a definition reads 0.
    static float GetAxis(std::string_view name);     // smoothed
    static float GetAxisRaw(std::string_view name);  // as the keys and sticks are now
    static bool HasAxis(std::string_view name);
    // Puts a value on an axis from game code; it stays until set again or the axes are reset.
    static void SetAxis(std::string_view name, float value);
    // An axis's positive keys read as a button.
    static bool GetButton(std::string_view axisName);
    static bool GetButtonDown(std::string_view axisName);
    static bool GetButtonUp(std::string_view axisName);
    // Releases every key, cancels every touch and returns every axis to rest.
    static void ResetInputAxes();

    // ---- pointer. Positions are in pixels from the bottom left of the screen.
    static int touchCount();
    // In the order the touches began; an index out of range reads an empty touch (and is logged).
    static const Touch& GetTouch(int index);
    // Where the mouse (or the latest touch) is.
    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    // ---- controllers. One name per slot as the platform reports it; "" for an empty slot or a
    // device without a name.
    static const std::vector<std::string>& GetJoystickNames();
    // Runs the rumble motors (0..1) of the controller in `slot`, or of every controller for -1.
    static bool RumbleController(int slot, float lowFrequency, float highFrequency, float seconds);

    // ---- motion: the accelerometer in g in the device frame; lying flat face up reads (0, 0, -1).
    static Vector3 acceleration();
};

}  // namespace engine
