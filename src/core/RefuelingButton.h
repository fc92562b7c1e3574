// The continue button of the out-of-fuel screen: the player waits a few seconds of real time (the game
// is paused), watching a meter and animated dots, before the ride goes on with a full tank.
#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

namespace engine {
class Label;
class Sprite;
class Widget;
}  // namespace engine

class RefuelingButton : public engine::Component {
public:
    // Set at creation; the last one created wins.
    static inline RefuelingButton* Instance = nullptr;

    // ---- scene data
    engine::Handle<engine::Label> FuelingLabel;
    engine::Handle<engine::Sprite> FuelingSprite;
    engine::Color LabelWaitColor = engine::Color::white;
    engine::Color LabelReadyColor = engine::Color::white;
    // The wait's progress bar: its right anchor shows how much of the wait is over.
    engine::Handle<engine::Widget> RefuelMeter;
    float TotalReadyTime = 5;

    // ---- the wait
    float RemainingReadyTime = 5;
    int CurWaitDots = 0;
    float TimeSinceLastLabelUpdate = 0;

    // Rides on, once the wait is over; does nothing before.
    void RefuelButtonClick();
    bool IsReady() const { return RemainingReadyTime <= 0; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ShowWaiting();
    void ShowReady();
    void SetMeter(float fraction);
};
