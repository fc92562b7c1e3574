/*
 * Forwards a click to the vehicle manager, if one exists.
 */
#include "vehicle/CustomiseItemHandler.h"

#include "vehicle/VehicleManager.h"

void CustomiseItemHandler::OnClick() {
    if (VehicleManager::Instance) VehicleManager::Instance->OnCustomisationItemClicked(itemId);
}
