/*
 * Fills a label once, at creation, with a two-line greeting that carries the product name in
 * capitals; without a label it does nothing.
 */
#include "ui/WelcomeGameLabelHandler.h"

#include "platform/engine/Application.h"
#include "platform/engine/Format.h"
#include "platform/widgets/Label.h"

void WelcomeGameLabelHandler::Awake() {
    if (!selfLabel) selfLabel = GetComponent<engine::Label>();
    if (engine::Label* label = selfLabel.get()) {
        label->SetText("WELCOME TO " + engine::Format::ToUpperInvariant(engine::Application::productName()) +
                       "\n[SUP][00000099]MANAGE YOUR PERSONALISATION & LETS GO![/sup]");
    }
}
