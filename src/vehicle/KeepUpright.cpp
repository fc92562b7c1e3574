/*
 * Reapplies, each LateUpdate, the rotation computed from KeepRot once in Awake.
 */
#include "vehicle/KeepUpright.h"

void KeepUpright::Awake() {
    WantedRot = engine::Quaternion::Euler(KeepRot);
}

void KeepUpright::LateUpdate() {
    transform().SetRotation(WantedRot);
}
