/*
 * Tracks entries and exits of colliders tagged WaterTag in a single flag; colliders with other
 * tags leave it as it is.
 */
#include "vehicle/MainCameraWaterDetectionHandler.h"

#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"

void MainCameraWaterDetectionHandler::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag(WaterTag)) IsInWater = true;
}

void MainCameraWaterDetectionHandler::OnTriggerExit(engine::Collider& other) {
    if (other.gameObject().CompareTag(WaterTag)) IsInWater = false;
}
