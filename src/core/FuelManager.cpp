/*
 * Holds the fuel level and mirrors it in the bar, with SetFuel as the path for each change after
 * construction. DrainFuel lowers the level and, once it reaches 0, hands over to RunOutOfFuel,
 * which pauses through GameManager and refills at once. GameManager calls SetMinFuel while a level
 * is being entered.
 */
#include "core/FuelManager.h"

#include <array>
#include <cmath>

#include "core/GameManager.h"
#include "core/InputManager.h"
#include "core/ManagerInstance.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Widget.h"
#include "ui/ScreenManager.h"

namespace {

constexpr float MinFuelFraction = 0.25f;
// The bar's fill stops this many UI units short of its frame's right edge.
constexpr int FuelBarInset = -5;

}  // namespace

void FuelManager::Awake() {
    if (!core::ClaimInstance(Instance, this)) {
        engine::Destroy(&gameObject());
        return;
    }
    if (!(MaxFuel > 0))
        engine::Log::Error("FuelManager: MaxFuel is {}; it must be above 0. The fuel bar shows empty.",
                           MaxFuel);
    SetFuel(MaxFuel);
}

void FuelManager::OnDestroy() {
    core::ReleaseInstance(Instance, this);
}

void FuelManager::Start() {
    // A duplicate turned away in Awake may still get here before its object is gone.
    if (Instance != this) return;
    if (GameManager::Instance && GameManager::Instance->IsAndroidTVBuild && FuelContainer)
        FuelContainer->SetActive(false);
}

void FuelManager::DrainFuel(float DrainAmount) {
    // With a MaxFuel of 0 or less a refill leaves the tank empty; this return then keeps
    // RunOutOfFuel from firing on each call.
    if (RemainingFuel <= 0) return;
    // The absolute value makes reversing use fuel too: -0.1 miles costs 0.1.
    SetFuel(RemainingFuel - std::fabs(DrainAmount));
    if (RemainingFuel <= 0) RunOutOfFuel();
}

void FuelManager::RunOutOfFuel() {
    engine::Time::SetTimeScale(0);
    if (GameManager* game = GameManager::Instance) {
        game->SetPausedState(true);
        ++game->AnalyticsTotalRefuels;
    }
    if (ScreenManager::instance)
        ScreenManager::instance->SetScreen(ScreenManager::ScreenType::OutOfFuel, true, true);
    // Controls held at this moment must not stay deflected after the pause.
    if (InputManager* input = InputManager::Instance) {
        for (const char* axis :
             {"Vertical_TouchInput", "Horizontal_TouchInput", "Lean_TouchInput", "Acceleration"})
            input->SetAxis(axis, 0);
    }
    // Refilled now, so the ride goes on with a full tank once the refuel screen is passed.
    SetFuel(MaxFuel);
}

void FuelManager::SetFuel(float Value) {
    RemainingFuel = Value;
    if (!FuelbarForeground) return;
    // 2 of 5 miles give a fill of 0.4. A MaxFuel of 0 shows an empty bar instead of dividing by
    // it.
    const float fill = MaxFuel > 0 ? engine::Mathf::Clamp01(Value / MaxFuel) : 0.0f;
    FuelbarForeground->rightAnchor.Set(fill, FuelBarInset);
}

void FuelManager::SetMinFuel() {
    // With the default 5 miles the floor is 1.25: a level of 0.5 is raised to it, 3 stays.
    const float minimum = MaxFuel * MinFuelFraction;
    if (RemainingFuel < minimum) SetFuel(minimum);
}

void FuelManager::ResetFuel() {
    SetFuel(MaxFuel);
}
