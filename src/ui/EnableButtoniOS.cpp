/*
 * Sets the target button active on iOS and inactive elsewhere, once at Awake.
 */
#include "ui/EnableButtoniOS.h"

#include "platform/engine/Application.h"

void EnableButtoniOS::Awake() {
    if (engine::GameObject* button = targetButton.get())
        button->SetActive(engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer);
}
