// The frozen props of one map, under the manager's object. The props are built hidden; showing them
// when their map opens is what lets the visibility step bring the ones in view into the physics
// simulation.
#pragma once

#include <vector>

#include "platform/engine/Component.h"

class UnfreezeOnCollision;

class UnfreezeManager : public engine::Component {
public:
    // The manager created last.
    static inline UnfreezeManager* Instance = nullptr;

    std::vector<engine::Handle<UnfreezeOnCollision>> UnfreezeRigidbodies;

    // Collects every prop below the manager's object.
    void PopulateList();
    void HideAllPhysicalObjects();
    void ShowAllPhysicalObjects();

protected:
    void Awake() override;
    // The map opened for the first time (its props have woken, hidden): they show, and join the
    // simulation once a camera sees them.
    void Start() override;
    void OnDestroy() override;
};
