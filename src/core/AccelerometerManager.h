// Tilt steering: the device's accelerometer, smoothed and corrected for a face-down screen, seen
// through a calibration that makes the attitude at the last calibration neutral. While the control
// method is Tilt, the in-game screen shows and no controller is active, its sideways component
// steers (the "Horizontal_TouchInput" virtual axis).
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Vector.h"

class AccelerometerManager : public engine::Component {
public:
    // The last one created.
    static inline AccelerometerManager* Instance = nullptr;

    // Share of the way to the new reading per second of real time.
    float LerpSpeed = 20;
    // The smoothed accelerometer reading.
    engine::Vector3 RawSmoothedAngle;
    // Identity until calibrated.
    engine::Matrix4x4 CalibrationMatrix = engine::Matrix4x4::identity;
    bool debugLogging = false;

    // The calibrated reading; DoInstant jumps to the device's reading instead of easing towards it.
    engine::Vector3 GetAngle(bool DoInstant);
    // The device's current attitude becomes neutral. A reading of no length (no gravity to go by)
    // keeps the calibration there was.
    void SetCalibrationAngle();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool ShouldSteer() const;
    // Tilt wrote the steering axis last frame, so it has a value to take back once tilt stops.
    bool steering_ = false;
};
