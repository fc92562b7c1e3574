// The showroom camera drag area (bike select, workshop, rider select): drags turn the orbit round the
// bike or rider and raise it, pinches and the wheel move it nearer or further, a double tap resets it.
// Every dragging touch takes part in a pinch, wherever it is now.
#pragma once

#include "vehicle/CameraDragArea.h"
#include "vehicle/CameraManager.h"

class DragGarageCameraHandler : public CameraDragArea {
public:
    DragGarageCameraHandler()
        : CameraDragArea({&CameraManager::MoveAngleDeltaGarage, &CameraManager::MoveZoomDeltaGarage,
                          &CameraManager::MoveHeightDeltaGarage, false}) {}
};
