/*
 * The flag is no overlap count: whichever Water-tagged enter or exit came last decides it.
 */
#include "vehicle/WaterDetectionHandler.h"

#include "platform/physics/Collider.h"

void WaterDetectionHandler::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag("Water")) IsInWater = true;
}

void WaterDetectionHandler::OnTriggerExit(engine::Collider& other) {
    if (other.gameObject().CompareTag("Water")) IsInWater = false;
}
