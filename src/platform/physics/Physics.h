// The physics facade game code calls: world settings (gravity, the layer collision matrix, trigger
// handling of casts) and ray and sphere casts. Everything here acts on PhysicsWorld::Current();
// without a world, casts find nothing and settings read their defaults.
//
// Casts write into buffers the caller owns and allocate nothing. Hits come nearest first; a cast
// that starts inside a collider does not report that collider; triangle meshes are hit from their
// front faces only.
#pragma once

#include <cstdint>
#include <span>

#include "platform/engine/Layers.h"
#include "platform/engine/Mathf.h"
#include "platform/physics/RaycastHit.h"

namespace engine {

class DebugDraw;

class Physics {
public:
    enum class QueryTriggerInteraction {
        UseGlobal,  // as queriesHitTriggers says (on by default)
        Ignore,
        Collide,
    };
    // Every layer but "Ignore Raycast" (layer 2).
    static constexpr LayerMask DefaultRaycastLayers{~(1u << 2)};
    static constexpr LayerMask AllLayers{0xFFFFFFFFu};

    // ---- settings
    static Vector3 gravity();  // (0, -9.81, 0) unless changed
    static void SetGravity(Vector3 gravity);
    // Layers ignore each other symmetrically; a layer may ignore itself.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    // On: every cast first synchronises transforms moved by hand (off by default: the world does it
    // before each step, and the game calls SyncTransforms where it needs it sooner).
    static bool autoSyncTransforms();
    static void SetAutoSyncTransforms(bool sync);
    static void SyncTransforms();
    // Casts, contacts and wheel hits are drawn to the sink while one is set.
    static void SetDebugDraw(DebugDraw* sink);

    // ---- casts; directions need not be unit length
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                        LayerMask layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                        float maxDistance = Mathf::Infinity, LayerMask layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Up to results.size() hits; returns how many were written.
    static int RaycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> results,
                               float maxDistance = Mathf::Infinity,
                               LayerMask layerMask = DefaultRaycastLayers,
                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                           float maxDistance = Mathf::Infinity, LayerMask layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int SphereCastNonAlloc(Vector3 origin, float radius, Vector3 direction,
                                  std::span<RaycastHit> results, float maxDistance = Mathf::Infinity,
                                  LayerMask layerMask = DefaultRaycastLayers,
                                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
};

}  // namespace engine
