// A menu or in-game button's action.
// A placeholder until the button actions land: a controller select (the confirm press on a highlighted
// button) acts as a click on the touch handlers of the button's own object, so menus built with plain
// click handlers already work with a controller or a TV remote.
#pragma once

#include "platform/engine/Component.h"

class ButtonHandler : public engine::Component {
public:
    ButtonHandler() { receivesFrameCallbacks_ = false; }

    // Fires the button's action whatever input usually fires it.
    void OnControllerSelect();
};
