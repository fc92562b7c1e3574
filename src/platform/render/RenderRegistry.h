// The live rendering components, listed by kind so a frame walks only what it draws. Components add
// themselves when enabled (renderers stay listed until destroyed, so a renderer that is switched off
// while seen still reports that it became invisible; the culler walks the enabled ones only, so a
// city's hidden props cost nothing a frame).
#pragma once

#include <cstdint>

#include "platform/render/ComponentList.h"

namespace engine {

class Renderer;
class Camera;
class Light;
class LensFlare;
class ParticleSystem;

class RenderRegistry {
public:
    static ComponentList<Renderer>& renderers();
    // The renderers between their OnEnable and OnDisable: enabled, on active objects.
    static ComponentList<Renderer>& enabledRenderers();
    static ComponentList<Camera>& cameras();
    static ComponentList<Light>& lights();
    static ComponentList<LensFlare>& flares();
    static ComponentList<ParticleSystem>& particleSystems();
    // The renderers that some camera saw in the last culled frame.
    static ComponentList<Renderer>& visibleRenderers();

    // Bumped whenever the set of static renderers changes, so the culler rebuilds its grid.
    static uint64_t staticGeneration() { return staticGeneration_; }
    static void StaticSetChanged() { ++staticGeneration_; }

private:
    static inline uint64_t staticGeneration_ = 0;
};

}  // namespace engine
