// A button that only iOS shows (the platform's own restore or settings entry); hidden elsewhere.
#pragma once

#include "platform/engine/Component.h"

class EnableButtoniOS : public engine::Component {
public:
    EnableButtoniOS() { receivesFrameCallbacks_ = false; }

    engine::Handle<engine::GameObject> targetButton;

protected:
    void Awake() override;
};
