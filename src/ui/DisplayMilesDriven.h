// The miles driven in all runs and in this one, written whenever the label shows.
#pragma once

#include "platform/engine/Component.h"

namespace engine {
class Label;
}

class DisplayMilesDriven : public engine::Component {
public:
    DisplayMilesDriven() { receivesFrameCallbacks_ = false; }

    engine::Handle<engine::Label> SelfUILabel;

protected:
    void Awake() override;
    void OnEnable() override;
};
