#include "ui/ButtonHandler.h"

#include <vector>

#include "platform/widgets/PointerHandler.h"

void ButtonHandler::OnControllerSelect() {
    std::vector<engine::PointerHandler*> handlers;
    gameObject().GetComponents(handlers);
    for (engine::PointerHandler* handler : handlers) handler->OnClick();
}
