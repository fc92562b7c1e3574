// The on-screen joystick: dragging on its touch area moves the knob within a circle of radius
// MoveDistance and writes the knob's offset, as a share of that radius, to the virtual axes
// "Horizontal" and "Vertical"; letting go centres it.
//
// The component sits on the joystick's touchable widget (its touch area); JoystickObject is the knob,
// a child whose local position is the offset. A MoveDistance of 0 or less is refused: the joystick
// then stays centred and says so in the log.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Vector.h"
#include "platform/widgets/PointerHandler.h"

namespace engine {
class Sprite;
}

class Joystick_Fenra : public engine::Component, public engine::PointerHandler {
public:
    // A later duplicate warns and destroys itself.
    static inline Joystick_Fenra* Instance = nullptr;

    // ---- scene data
    // The knob.
    engine::Handle<engine::GameObject> JoystickObject;
    // The knob's travel radius, in the knob's local units.
    float MoveDistance = 0;
    // The knob does not go below the centre line.
    bool isStalled = false;

    // ---- state
    // The knob's sprite, found on the knob at creation.
    engine::Handle<engine::Sprite> JoystickSprite;
    // The dragged offset since the drag began (may lie outside the circle).
    engine::Vector2 CurPos;
    // The knob's offset as a share of MoveDistance.
    engine::Vector2 PercentMovement;
    bool isEnabled = true;

    // Turns the joystick on or off and shows or hides the knob.
    void ToggleJoystickControl(bool active);
    // A drag step of Movement screen pixels on the touch area.
    void OnDrag(engine::Vector2 Movement) override;
    void OnDragEnd() override;
    void ResetPosition();
    // Places the knob at Position (knob units, or a share of MoveDistance when isPercentage).
    void SetPosition(engine::Vector2 Position, bool isPercentage);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool HasTravel() const { return MoveDistance > 0; }
    // Knob units per screen pixel: the interface root's pixel size adjustment.
    float UnitsPerPixel() const;
    // Moves the knob to `offset` and writes PercentMovement to the axes.
    void ApplyOffset(engine::Vector2 offset);
};
