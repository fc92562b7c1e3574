// The welcome line of the consent screen, with the game's name.
#pragma once

#include "platform/engine/Component.h"

namespace engine {
class Label;
}

class WelcomeGameLabelHandler : public engine::Component {
public:
    WelcomeGameLabelHandler() { receivesFrameCallbacks_ = false; }

    engine::Handle<engine::Label> selfLabel;

protected:
    void Awake() override;
};
