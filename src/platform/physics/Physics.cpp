/*
 * Forwards each call to the current PhysicsWorld, looked up anew every time, so nothing is cached
 * here. Setters that find no world warn and drop the value, while getters and casts quietly give a
 * default or no hit. The casts funnel down: the single-hit forms wrap their one RaycastHit in a
 * span and call the NonAlloc forms, which synchronise if asked, build a QueryFilter and pass both
 * to CastRay or CastSphere.
 */
#include "platform/physics/Physics.h"

#include "platform/engine/Log.h"
#include "platform/physics/PhysicsQueries.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {
namespace {

// Used by the setters, where a lost value deserves a warning; `what` is the method name put into
// the message.
PhysicsWorld* WorldFor(const char* what) {
    PhysicsWorld* world = PhysicsWorld::Current();
    if (!world) Log::Warning("Physics::{} has no physics world to act on.", what);
    return world;
}

// The world to cast into, synchronised first when the game asked for that.
const PhysicsWorld* CastWorld() {
    PhysicsWorld* world = PhysicsWorld::Current();
    if (world && world->autoSyncTransforms) world->SyncTransforms();
    return world;
}

QueryFilter Filter(const PhysicsWorld& world, LayerMask layerMask,
                   Physics::QueryTriggerInteraction triggers) {
    // UseGlobal defers to the world's setting. Of the other two only Collide gives true, so Ignore
    // leaves triggers out even when the world's setting is on.
    const bool hitTriggers = triggers == Physics::QueryTriggerInteraction::UseGlobal
                                 ? world.queriesHitTriggers
                                 : triggers == Physics::QueryTriggerInteraction::Collide;
    // The null means that no body is left out of the cast.
    return {layerMask.value, hitTriggers, nullptr};
}

}  // namespace

Vector3 Physics::gravity() {
    const PhysicsWorld* world = PhysicsWorld::Current();
    return world ? world->gravity() : Vector3{0, -9.81f, 0};
}

void Physics::SetGravity(Vector3 gravity) {
    if (PhysicsWorld* world = WorldFor("SetGravity")) world->SetGravity(gravity);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (PhysicsWorld* world = WorldFor("IgnoreLayerCollision"))
        world->IgnoreLayerCollision(layerA, layerB, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    const PhysicsWorld* world = PhysicsWorld::Current();
    return world && world->GetIgnoreLayerCollision(layerA, layerB);
}

bool Physics::queriesHitTriggers() {
    const PhysicsWorld* world = PhysicsWorld::Current();
    // Reads true without a world, matching the documented default; autoSyncTransforms reads false
    // for the same reason.
    return !world || world->queriesHitTriggers;
}

void Physics::SetQueriesHitTriggers(bool hit) {
    if (PhysicsWorld* world = WorldFor("SetQueriesHitTriggers")) world->queriesHitTriggers = hit;
}

bool Physics::autoSyncTransforms() {
    const PhysicsWorld* world = PhysicsWorld::Current();
    return world && world->autoSyncTransforms;
}

void Physics::SetAutoSyncTransforms(bool sync) {
    if (PhysicsWorld* world = WorldFor("SetAutoSyncTransforms")) world->autoSyncTransforms = sync;
}

void Physics::SyncTransforms() {
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->SyncTransforms();
}

void Physics::SetDebugDraw(DebugDraw* sink) {
    if (PhysicsWorld* world = WorldFor("SetDebugDraw")) world->debugDraw = sink;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask layerMask,
                      QueryTriggerInteraction triggers) {
    // Discarded, but still needed: a cast with an empty buffer returns 0 at once, whatever lies in
    // its way.
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                      LayerMask layerMask, QueryTriggerInteraction triggers) {
    // With room for one hit the nearest is kept and the count is 0 or 1. On a miss `hit` keeps
    // what the caller had in it.
    return RaycastNonAlloc(origin, direction, {&hit, 1}, maxDistance, layerMask, triggers) == 1;
}

int Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction, std::span<RaycastHit> results,
                             float maxDistance, LayerMask layerMask, QueryTriggerInteraction triggers) {
    const PhysicsWorld* world = CastWorld();
    // The world must be fetched through CastWorld before the filter is built, since the filter
    // reads the world's trigger setting.
    if (!world) return 0;
    return CastRay(*world, origin, direction, maxDistance, Filter(*world, layerMask, triggers), results);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         LayerMask layerMask, QueryTriggerInteraction triggers) {
    // As with Raycast, a one-element span makes this the nearest hit, and `hit` is untouched on a
    // miss.
    return SphereCastNonAlloc(origin, radius, direction, {&hit, 1}, maxDistance, layerMask, triggers) == 1;
}

int Physics::SphereCastNonAlloc(Vector3 origin, float radius, Vector3 direction,
                                std::span<RaycastHit> results, float maxDistance, LayerMask layerMask,
                                QueryTriggerInteraction triggers) {
    const PhysicsWorld* world = CastWorld();
    if (!world) return 0;
    return CastSphere(*world, origin, radius, direction, maxDistance, Filter(*world, layerMask, triggers),
                      results);
}

}  // namespace engine
