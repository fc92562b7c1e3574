/*
 * Keeps the light in RenderRegistry's light list between OnEnable and OnDisable; the destructor
 * removes it too, through the same listPosition_.
 */
#include "platform/render/Light.h"

#include "platform/render/RenderRegistry.h"

namespace engine {

Light::Light() {
    receivesFrameCallbacks_ = false;
}
Light::~Light() {
    RenderRegistry::lights().Remove(listPosition_);
}
void Light::OnEnable() {
    RenderRegistry::lights().Add(this, listPosition_);
}
void Light::OnDisable() {
    RenderRegistry::lights().Remove(listPosition_);
}

}  // namespace engine
