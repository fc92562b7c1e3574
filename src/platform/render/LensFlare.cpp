/*
 * Keeps the flare in RenderRegistry's flare list between OnEnable and OnDisable; listPosition_
 * tracks its entry, and the destructor removes it too.
 */
#include "platform/render/LensFlare.h"

#include "platform/render/RenderRegistry.h"

namespace engine {

LensFlare::LensFlare() {
    receivesFrameCallbacks_ = false;
}
LensFlare::~LensFlare() {
    RenderRegistry::flares().Remove(listPosition_);
}
void LensFlare::OnEnable() {
    RenderRegistry::flares().Add(this, listPosition_);
}
void LensFlare::OnDisable() {
    RenderRegistry::flares().Remove(listPosition_);
}

}  // namespace engine
