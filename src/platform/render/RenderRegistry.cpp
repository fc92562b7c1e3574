/*
 * Keeps one shared list for each kind of rendering component. Each is a function-local static,
 * built on the first call, so code running during static initialisation can use a list without
 * depending on the order in which source files are initialised.
 */
#include "platform/render/RenderRegistry.h"

namespace engine {

ComponentList<Renderer>& RenderRegistry::renderers() {
    static ComponentList<Renderer> list;
    return list;
}
ComponentList<Renderer>& RenderRegistry::enabledRenderers() {
    static ComponentList<Renderer> list;
    return list;
}
ComponentList<Camera>& RenderRegistry::cameras() {
    static ComponentList<Camera> list;
    return list;
}
ComponentList<Light>& RenderRegistry::lights() {
    static ComponentList<Light> list;
    return list;
}
ComponentList<LensFlare>& RenderRegistry::flares() {
    static ComponentList<LensFlare> list;
    return list;
}
ComponentList<ParticleSystem>& RenderRegistry::particleSystems() {
    static ComponentList<ParticleSystem> list;
    return list;
}

ComponentList<Renderer>& RenderRegistry::visibleRenderers() {
    static ComponentList<Renderer> list;
    return list;
}

}  // namespace engine
