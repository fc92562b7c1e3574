// Keeps its object alive across scene loads.
#pragma once

#include "platform/engine/Component.h"

class DontDestroy : public engine::Component {
protected:
    void Awake() override;
};
