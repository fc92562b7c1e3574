// Fuel: a tank measured in miles that the bike drains while it moves. An empty tank pauses the game on
// the out-of-fuel screen, with the tank already refilled for the ride that follows. Television builds
// have no fuel.
#pragma once

#include "platform/engine/Component.h"

namespace engine {
class Widget;
}

class FuelManager : public engine::Component {
public:
    // A later duplicate destroys itself at creation.
    static inline FuelManager* Instance = nullptr;

    // Tank capacity, in miles.
    float MaxFuel = 5;
    // Fuel left, in miles; every run starts with a full tank.
    float RemainingFuel = MaxFuel;

    // ---- scene data
    // The fuel bar: its right anchor shows the fill.
    engine::Handle<engine::Widget> FuelbarForeground;
    engine::Handle<engine::GameObject> FuelContainer;

    // Uses |DrainAmount| miles of fuel; called each frame with the miles just driven.
    void DrainFuel(float DrainAmount);
    void SetFuel(float Value);
    // Raises the fuel to a quarter of the tank if it is below (level enter).
    void SetMinFuel();
    void ResetFuel();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void RunOutOfFuel();
};
