#include "core/AccelerometerManager.h"

#include "core/GameManager.h"
#include "core/InputManager.h"
#include "core/ManagerInstance.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "ui/ScreenManager.h"

using engine::Vector3;

namespace {
// Pointing straight out of the back of a device lying flat, face up.
constexpr Vector3 NeutralGravity{0, 0, -1};
}  // namespace

void AccelerometerManager::Awake() {
    Instance = this;
}

void AccelerometerManager::OnDestroy() {
    core::ReleaseInstance(Instance, this);
}

Vector3 AccelerometerManager::GetAngle(bool DoInstant) {
    const float t = DoInstant ? 1.0f : engine::Mathf::Clamp01(LerpSpeed * engine::Time::unscaledDeltaTime());
    RawSmoothedAngle = Vector3::Lerp(RawSmoothedAngle, engine::Input::acceleration(), t);
    if (RawSmoothedAngle.z > 0) {
        // Screen facing down: push y past the upright range so the reading stays on one side.
        RawSmoothedAngle.y = RawSmoothedAngle.y >= 0 ? 2 * RawSmoothedAngle.y + 1 : -1;
    }
    return CalibrationMatrix.MultiplyVector(RawSmoothedAngle);
}

void AccelerometerManager::SetCalibrationAngle() {
    GetAngle(true);
    if (RawSmoothedAngle.sqrMagnitude() < 1e-10f) {
        engine::Log::Debug(debugLogging, "AccelerometerManager: no gravity reading; calibration kept");
        return;
    }
    const engine::Quaternion attitude = engine::Quaternion::FromToRotation(NeutralGravity, RawSmoothedAngle);
    CalibrationMatrix = engine::Matrix4x4::TRS(Vector3::zero, attitude, Vector3::one).inverse();
}

bool AccelerometerManager::ShouldSteer() const {
    const GameManager* game = GameManager::Instance;
    const InputManager* input = InputManager::Instance;
    return game && input && game->SelectedControlMethod == GameManager::ControlMethods::Tilt &&
           ScreenManager::instance && ScreenManager::instance->IsIngame() && !input->IsControllerActive;
}

void AccelerometerManager::Update() {
    InputManager* input = InputManager::Instance;
    if (ShouldSteer()) {
        input->SetAxis("Horizontal_TouchInput", GetAngle(false).x);
        steering_ = true;
    } else if (steering_) {
        // Tilt steering stopped (paused, another control method, a controller): let go of the wheel.
        if (input) input->SetAxis("Horizontal_TouchInput", 0);
        steering_ = false;
    }
}
