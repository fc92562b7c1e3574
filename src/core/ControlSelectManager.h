// The two-step control chooser: first the control method (on-screen buttons or tilt), then the hand
// the on-screen controls are laid out for. It ends on the pause screen.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

class ControlSelectManager : public engine::Component {
public:
    static inline ControlSelectManager* instance = nullptr;

    // ---- scene data
    // The two steps of the chooser.
    engine::Handle<engine::GameObject> controlMethodStepContainer;
    engine::Handle<engine::GameObject> handedModeStepContainer;
    // Shown in the hand step only for on-screen steering.
    std::vector<engine::Handle<engine::GameObject>> steeringControlButtons;

    // Opens the chooser at its first step.
    void ShowControlSelection();
    void AskControlType();
    void SelectButtonControls();
    void SelectTiltControls();
    void AskHandedModeForActiveControlType();
    void SelectLeftHandedControls();
    void SelectRightHandedControls();
    // Records that the player chose, and goes to the pause screen.
    void HideControlSelection();

protected:
    void Awake() override;
    void OnDestroy() override;
};
