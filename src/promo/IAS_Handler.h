// One cross-promotion advert view: its image, impressions and clicks.
// A placeholder until the advert views land: the operations the game already calls do nothing yet.
#pragma once

#include "platform/engine/Component.h"

class IAS_Handler : public engine::Component {
public:
    IAS_Handler() { receivesFrameCallbacks_ = false; }

    // The confirm press on a highlighted advert: opens it as a click would.
    void OnControllerSelect();
};
