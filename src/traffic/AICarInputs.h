// An AI car's control state for the current frame.
#pragma once

class AICarInputs {
public:
    float InputAcceleration = 0;  // -1..1
    float InputBrake = 0;         // 0..1
    float InputHorizontal = 0;    // -1..1
    float InputVertical = 0;
    float InputNitro = 0;
    bool IsHandbrakeActive = false;
    float Speed = 0;         // miles per hour along the car's forward axis
    float SpeedPercent = 0;  // 0..1 of MaxSpeed
    float WantedRPM = 0;     // drive torque
    float RPMPercent = 0;    // 0..1
    bool WantToReverse = false;
    float WantToReverseTimer = 0;  // seconds
    float StuckTimer = 0;
};
