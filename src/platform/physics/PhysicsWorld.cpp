/*
 * Keeps Bullet's world and the game's objects in step: it registers bodies, colliders and joints,
 * takes over transforms the game moved, runs the step and writes the resulting poses back. Each
 * step goes PrepareStep, Bullet, FinishStep, then contact reports; Animate later blends the last
 * two poses for rendering. Solid colliders of a body become children of its compound, while
 * triggers and bodiless colliders get a static object of their own. Bodies and colliders carry
 * flags that mirror their place in the queues, so flag and list must change together. Bullet holds
 * raw pointers to shapes, bodies and constraints, so each leaves the world before it is freed.
 */
#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/DebugDraw.h"
#include "platform/physics/Joint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsQueries.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/TriangleGrid.h"
#include "platform/physics/TriangleMeshAcceleration.h"
#include "platform/physics/WheelCollider.h"
#include "platform/physics/WheelSolver.h"

namespace engine {
namespace {

// Poses the game sets closer than this to what the world wrote are rounding, not moves.
constexpr float kMoveTolerance = 1e-3f;
// In radians, the rotation half of the same test. SyncBody uses the pair to tell a real move from
// the loss of writing a pose and reading it back.
constexpr float kTurnTolerance = 1e-3f;
// Differences between poses of a kinematic body that only rounding makes (metres, radians).
constexpr float kRoundingTolerance = 1e-5f;
// Contacts sliding slower than this use the static friction coefficient.
constexpr float kStaticFrictionSpeed = 0.1f;
// The count for steps in which no awake dynamic body asks for iterations of its own.
constexpr int kDefaultSolverIterations = 10;

// Shapes are built from sizes without sign, and builtScale_ is compared with this. Mirroring an
// object, say x from 2 to -2, therefore does not rebuild its shape.
Vector3 AbsoluteScale(const Transform& transform) {
    const Vector3 s = transform.lossyScale();
    return {Mathf::Abs(s.x), Mathf::Abs(s.y), Mathf::Abs(s.z)};
}

Pose TransformPose(const Transform& transform) {
    return {transform.position(), transform.rotation()};
}

// Counts the ancestors: a root gives 0, its child 1. Poses are written in rising order of this
// number, so a parent's write cannot displace a child that was already placed.
int Depth(const Transform& transform) {
    int depth = 0;
    for (const Transform* at = transform.parent(); at; at = at->parent()) ++depth;
    return depth;
}

// `written` is the body's lastWritten_. Clearing hasChanged and storing the pose together is what
// lets SyncBody tell the world's own writes from moves by the game.
void WriteTransform(Rigidbody& body, const Pose& pose, Pose& written) {
    Transform& transform = body.transform();
    transform.SetPositionAndRotation(pose.position, pose.rotation);
    transform.hasChanged = false;
    written = pose;
}

// Where a collider's shape sits in the world, from its object's transform.
Pose ShapePose(const Collider& collider, Vector3 shapeCenter) {
    // The centre is scaled with its sign, unlike the shape's size. With scale (-2, 1, 1) a centre
    // of (0.5, 0, 0) lies at (-1, 0, 0) before the object's rotation turns it.
    const Transform& transform = collider.transform();
    return TransformPose(transform) *
           Pose{Vector3::Scale(shapeCenter, transform.lossyScale()), Quaternion::identity};
}

// Per-contact friction, restitution and depenetration speed from the two colliders.
bool OnContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int index0,
                    const btCollisionObjectWrapper* wrap1, int, int index1) {
    const btCollisionObject* object0 = wrap0->getCollisionObject();
    const btCollisionObject* object1 = wrap1->getCollisionObject();
    // The index is the child's place in a body's compound; ColliderOf ignores it for objects that
    // stand for one collider.
    const Collider* a = PhysicsWorld::ColliderOf(object0, index0);
    const Collider* b = PhysicsWorld::ColliderOf(object1, index1);
    // Without both colliders there are no materials to combine, so the point keeps the values it
    // came with.
    if (!a || !b) return false;

    const btRigidBody* body0 = btRigidBody::upcast(object0);
    const btRigidBody* body1 = btRigidBody::upcast(object1);
    const btVector3 at = point.getPositionWorldOnB();
    btVector3 relative(0, 0, 0);
    // Bullet's velocity at a point wants the offset from the centre of mass, not from the object's
    // origin. Spin counts too: a wheel turning on the spot slides at its rim.
    if (body0) relative += body0->getVelocityInLocalPoint(at - body0->getCenterOfMassPosition());
    if (body1) relative -= body1->getVelocityInLocalPoint(at - body1->getCenterOfMassPosition());
    const btVector3& normal = point.m_normalWorldOnB;
    // Taking out the part along the normal leaves the speed along the surface. A crate landing
    // straight down at 5 m/s slides at 0 and gets static friction.
    const float sliding = (relative - normal * relative.dot(normal)).length();

    const PhysicMaterial& ma = a->material();
    const PhysicMaterial& mb = b->material();
    const bool resting = sliding < kStaticFrictionSpeed;
    point.m_combinedFriction =
        PhysicMaterial::CombineValues(resting ? ma.staticFriction : ma.dynamicFriction, ma.frictionCombine,
                                      resting ? mb.staticFriction : mb.dynamicFriction, mb.frictionCombine);
    point.m_combinedRestitution =
        PhysicMaterial::CombineValues(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);

    // 1e30 stands for "no limit" and remains when neither object is a body. With two bodies the
    // stricter limit wins.
    float limit = 1e30f;
    for (const btCollisionObject* object : {object0, object1}) {
        if (object->getUserIndex() != PhysicsWorld::kBodyObject) continue;
        const auto* body = static_cast<const Rigidbody*>(object->getUserPointer());
        limit = Mathf::Min(limit, body->maxDepenetrationVelocity());
    }
    // Bullet's distance is negative while shapes overlap, so depth is positive only for real
    // penetration. That also keeps the division below away from zero.
    const float depth = -point.getDistance();
    if (limit < 1e30f && depth > 0) {
        // The solver closes depth * erp / step per step: cap that speed.
        point.m_contactERP = Mathf::Min(0.2f, limit * Time::fixedDeltaTime() / depth);
        // Bullet reads the point's own ERP only when this flag is set; otherwise it uses the
        // solver's global value.
        point.m_contactPointFlags |= BT_CONTACT_FLAG_HAS_CONTACT_ERP;
    }
    return true;
}

// Bullet's rule for the kinematic bodies in its world, applied to those kept out of it: a body still
// for the deactivation time falls asleep, one that moved stays awake.
void FallAsleepWhenStill(btRigidBody& body, float step) {
    // Adds the step to the body's still time while its speeds are under the sleeping thresholds,
    // and resets that time otherwise. The velocity must already be that of this step, which is why
    // PrepareStep works it out first.
    body.updateDeactivation(step);
    if (body.wantsSleeping()) {
        body.setActivationState(ISLAND_SLEEPING);
    } else if (body.getActivationState() != DISABLE_DEACTIVATION) {
        body.setActivationState(ACTIVE_TAG);
    }
}

// Solid colliders of a body may sit on different layers: each pair of compound children is checked.
bool ChildShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b) {
    // Attach stores the collider in each shape it creates. The broadphase test sees only the union
    // of a body's layers, so a body with children on layers 8 and 9 passes it if just layer 8 may
    // touch the other side; here the child on layer 9 is turned away.
    const auto* ca = static_cast<const Collider*>(a->getUserPointer());
    const auto* cb = static_cast<const Collider*>(b->getUserPointer());
    const PhysicsWorld* world = PhysicsWorld::Current();
    // A shape without a collider, or a moment without a current world, is let through, since no
    // layer rule can be looked up.
    if (!ca || !cb || !world) return true;
    return world->PairAllowed(*ca, *cb);
}

}  // namespace

// ---- Bullet's objects ----------------------------------------------------------------------------

// Decides which pairs of native objects the broadphase hands to the narrowphase.
struct PairFilter final : btOverlapFilterCallback {
    // Set in the world's constructor before any object is added, because adding an object already
    // runs the filter.
    const PhysicsWorld* world = nullptr;

    // What the filter needs to know about one object, whether it stands for a whole body or a
    // single collider. `body` stays null for a collider that belongs to none.
    struct Side {
        const Rigidbody* body = nullptr;
        bool trigger = false;
        bool moving = false;  // a dynamic body
        // Stays true for bodiless colliders, as the switch that turns detection off belongs to the
        // body.
        bool detects = true;
        uint32_t layers = 0;
    };

    static Side Describe(const btCollisionObject* object) {
        Side side;
        if (object->getUserIndex() == PhysicsWorld::kBodyObject) {
            side.body = static_cast<const Rigidbody*>(object->getUserPointer());
            side.layers = side.body->solidLayerMask();
        } else {
            const auto* collider = static_cast<const Collider*>(object->getUserPointer());
            // Triggers are objects of their own even on a body, so the body comes from the
            // collider and not from the object's user pointer.
            side.body = collider->attachedRigidbody();
            side.trigger = collider->isTrigger();
            side.layers = 1u << collider->gameObject().layer();  // a change of layer refreshes the pair
        }
        side.moving = side.body && !side.body->isKinematic();
        side.detects = !side.body || side.body->detectCollisions();
        return side;
    }

    // Goes from the cheap vetoes to the kind of pair. Two solids need a dynamic body between them,
    // two triggers always pair once the vetoes are passed, and a trigger with a solid needs a body
    // on at least one side, kinematic or not.
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
        const Side a = Describe(static_cast<const btCollisionObject*>(proxy0->m_clientObject));
        const Side b = Describe(static_cast<const btCollisionObject*>(proxy1->m_clientObject));
        if (!a.detects || !b.detects) return false;
        // Keeps a body's triggers from reporting the body's own solid colliders or each other. Two
        // bodiless colliders both have null here and must not count as the same body.
        if (a.body && a.body == b.body) return false;
        // Testing one direction is enough because IgnoreLayerCollision writes both halves of the
        // matrix. One allowed combination of layers lets the pair through; ChildShapesMayTouch
        // sorts out the rest.
        if ((world->CollisionMaskOfLayers(a.layers) & b.layers) == 0) return false;
        if (!a.trigger && !b.trigger) return a.moving || b.moving;  // nothing reports static-kinematic
        if (a.trigger && b.trigger) return true;
        return a.body || b.body;  // a static trigger needs something that moves with a body
    }
};

// The order of members matters. The world points to the dispatcher, broadphase, solver and
// configuration, so it is declared after them: it is built later and destroyed earlier than they
// are.
struct PhysicsWorld::Native {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    PairFilter filter;
};

// ---- life ----------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : native_(std::make_unique<Native>()) {
    if (current_) Log::Error("A second physics world was created; the newest one is current.");
    current_ = this;
    // One mask per layer with a bit for each layer it touches. All bits set means everything
    // collides until IgnoreLayerCollision clears some.
    collisionMasks_.fill(0xFFFFFFFFu);

    btDiscreteDynamicsWorld& world = native_->world;
    native_->filter.world = this;
    // With this callback in place Bullet no longer consults its own collision groups and masks, so
    // PairFilter alone decides.
    world.getPairCache()->setOverlapFilterCallback(&native_->filter);
    world.setGravity(ToBullet(gravity_));
    world.setForceUpdateAllAabbs(false);  // static colliders move only when synchronised
    world.getSolverInfo().m_numIterations = kDefaultSolverIterations;
    // These three hooks are globals of Bullet, not members of the world, which is why the
    // functions behind them are free functions that find the world and colliders through user
    // pointers and Current().
    gContactAddedCallback = OnContactAdded;
    gCompoundChildShapePairCallback = ChildShapesMayTouch;
    gCompoundCompoundChildShapePairCallback = ChildShapesMayTouch;

    Runtime& runtime = Runtime::Current();
    runtime.AddSubsystem(this);
    // Bodies first, so that colliders picked up afterwards find them.
    std::vector<Rigidbody*> bodies;
    runtime.FindObjectsOfType(bodies);
    for (Rigidbody* body : bodies) {
        if (body->isActiveAndEnabled()) AddBody(*body);
    }
    std::vector<Collider*> colliders;
    runtime.FindObjectsOfType(colliders);
    for (Collider* collider : colliders) {
        if (collider->isActiveAndEnabled()) AddCollider(*collider);
    }
    // Joints come last because CreateConstraint gives up while a body it needs is not registered.
    std::vector<Joint*> joints;
    runtime.FindObjectsOfType(joints);
    for (Joint* joint : joints) {
        if (joint->isActiveAndEnabled()) AddJoint(*joint);
    }
}

PhysicsWorld::~PhysicsWorld() {
    // At shutdown the runtime may be gone before this world, and Current() must not be asked for
    // then.
    if (Runtime::Exists()) Runtime::Current().RemoveSubsystem(this);
    while (!joints_.empty()) RemoveJoint(*joints_.back());
    while (!standalone_.empty()) RemoveCollider(*standalone_.back());
    // Joints and bodiless colliders have already left, so only what hangs on the bodies remains.
    // The loops take from the back because each removal shortens the list being read.
    while (!bodies_.empty()) {
        Rigidbody& body = *bodies_.back();
        while (!body.children_.empty()) RemoveCollider(*body.children_.back());
        while (!body.triggers_.empty()) RemoveCollider(*body.triggers_.back());
        while (!body.wheels_.empty()) RemoveCollider(*body.wheels_.back());
        // Removing the last solid collider may already have taken a kinematic body out of Bullet's
        // world, hence the check.
        if (body.inNativeWorld_) native_->world.removeRigidBody(&body.native());
        body.transform().RemoveObserver(body);
        // The flags live in the body, which can outlast this world. Were registered_ left set,
        // AddBody of a later world would return at once and ignore the body.
        body.registered_ = body.syncQueued_ = body.maybeAwake_ = body.inNativeWorld_ = false;
        bodies_.pop_back();
    }
    gContactAddedCallback = nullptr;
    gCompoundChildShapePairCallback = nullptr;
    gCompoundCompoundChildShapePairCallback = nullptr;
    if (current_ == this) current_ = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() {
    return current_;
}

btCollisionWorld& PhysicsWorld::collisionWorld() const {
    return native_->world;
}

// ---- settings ------------------------------------------------------------------------------------

void PhysicsWorld::SetGravity(Vector3 gravity) {
    gravity_ = gravity;
    native_->world.setGravity(ToBullet(gravity));
    // Sleeping bodies are not simulated, so without the wake-up a crate at rest would not respond
    // to the new gravity until something touched it.
    for (Rigidbody* body : bodies_) {
        body->UpdateNativeFlags();
        body->WakeUp();
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    // Layers outside the matrix count as not ignored, in line with CollisionMaskOf, which gives
    // them a full mask.
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
    return (collisionMasks_[a] & (1u << b)) == 0;
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) {
        Log::Error("IgnoreLayerCollision: layers must be 0..31 (got {} and {}).", a, b);
        return;
    }
    // Returning when nothing changes matters for cost: the loop at the end refreshes every object
    // in the world.
    if (GetIgnoreLayerCollision(a, b) == ignore) return;
    // Both directions are kept equal. Ignoring 8 and 9 clears bit 9 in mask 8 and bit 8 in mask 9;
    // with a equal to b the same bit is simply written twice.
    for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
        if (ignore) {
            collisionMasks_[from] &= ~(1u << to);
        } else {
            collisionMasks_[from] |= 1u << to;
        }
    }
    // Pairs already found were allowed by the old matrix: find them afresh.
    btCollisionObjectArray& objects = native_->world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) native_->world.refreshBroadphaseProxy(objects[i]);
}

uint32_t PhysicsWorld::CollisionMaskOf(int layer) const {
    return layer >= 0 && layer < 32 ? collisionMasks_[layer] : 0xFFFFFFFFu;
}

// The union of the masks of several layers: whatever at least one of them may touch. No layers
// give 0, so nothing matches.
uint32_t PhysicsWorld::CollisionMaskOfLayers(uint32_t layers) const {
    uint32_t mask = 0;
    // `bits & (bits - 1)` drops the lowest set bit, so the loop runs once per layer. For 0b101 it
    // reads masks 0 and 2, and it ends before the count of trailing zeros would be asked of 0.
    for (uint32_t bits = layers; bits; bits &= bits - 1) mask |= collisionMasks_[__builtin_ctz(bits)];
    return mask;
}

bool PhysicsWorld::PairAllowed(const Collider& a, const Collider& b) const {
    // Uses the layer recorded at the last build or sync, the same one childLayers_ is made from. A
    // layer changed since then counts from the next SyncTransforms on.
    return !GetIgnoreLayerCollision(a.builtLayer_, b.builtLayer_);
}

// The way back from a Bullet object to the game's collider. It relies on children_ and the
// compound having the same order, which Attach and Detach maintain.
Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) {
    if (object->getUserIndex() == kBodyObject) {
        return static_cast<const Rigidbody*>(object->getUserPointer())->ChildCollider(childIndex);
    }
    return static_cast<Collider*>(object->getUserPointer());
}

// ---- registration --------------------------------------------------------------------------------

Rigidbody* PhysicsWorld::NearestBody(const Collider& collider) const {
    // Starts at the collider's own object and goes up, so the closest body wins. Bodies not
    // registered are passed over, and RemoveBody uses that to hand its colliders to the next one
    // up.
    for (const Transform* at = &collider.transform(); at; at = at->parent()) {
        Rigidbody* body = at->gameObject().GetComponent<Rigidbody>();
        if (body && body->registered_) return body;
    }
    return nullptr;
}

void PhysicsWorld::AddCollider(Collider& collider) {
    if (!collider.registered_) Attach(collider);
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
    // Reattach calls Detach alone, so a rebuilt collider keeps its place in the contact records;
    // only a real removal makes them forget it. The records go first, while the collider still
    // knows its body and object.
    contacts_.Forget(collider);
    Detach(collider);
}

void PhysicsWorld::Attach(Collider& collider) {
    Rigidbody* body = NearestBody(collider);
    const Transform& transform = collider.transform();
    // Set before the early returns below. A wheel, or a collider that got no shape, is registered
    // too, so Detach still removes its observer and Reattach can try again later.
    collider.registered_ = true;
    collider.body_ = body;
    collider.transform().AddObserver(collider);
    // The layer, parent and scale the collider was built with. Synchronising compares them with
    // the current ones to choose between moving it, refiltering it and rebuilding it.
    collider.builtLayer_ = collider.gameObject().layer();
    collider.builtParent_ = transform.parent();
    collider.builtScale_ = AbsoluteScale(transform);

    // Wheels have no shape or Bullet object: they are only listed on their body, for WheelSolver
    // to use during the step.
    if (auto* wheel = dynamic_cast<WheelCollider*>(&collider)) {
        if (body) body->wheels_.push_back(wheel);
        return;
    }
    collider.shape_ = collider.CreateShape(collider.builtScale_);
    if (!collider.shape_) return;
    collider.shape_->setUserPointer(&collider);
    const Pose world = ShapePose(collider, collider.shapeCenter());
    // Relative to the body if there is one, otherwise in the world. A body at (10, 0, 0) with a
    // shape at (10, 1, 0), both unrotated, gives (0, 1, 0). Both poses come from transforms, so an
    // interpolated body transform cancels out.
    collider.placement_ = body ? TransformPose(body->transform()).Inverse() * world : world;

    // In Bullet "no contact response" belongs to a whole object, not to a child of a compound. A
    // trigger on a body therefore cannot join the compound and gets its own object, which follows
    // the body.
    if (collider.isTrigger() || !body) {
        collider.object_ = std::make_unique<btCollisionObject>();
        btCollisionObject& object = *collider.object_;
        object.setCollisionShape(collider.shape_.get());
        object.setUserPointer(&collider);
        object.setUserIndex(kColliderObject);
        // The custom material flag is what makes Bullet call OnContactAdded for contacts with this
        // object.
        int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (collider.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        object.setCollisionFlags(flags);
        // Placed from the body's physics pose, not its transform, which may be showing a blend
        // between two steps.
        object.setWorldTransform(body ? (body->ObjectPose() * collider.placement_).ToBullet()
                                      : world.ToBullet());
        // Static solids only meet moving things. Triggers meet each other too: one is awake for the
        // step after it arrives or is moved (and while its body is), so that Bullet looks at its
        // overlaps afresh.
        object.setActivationState(ISLAND_SLEEPING);
        if (collider.isTrigger()) WakeForOneStep(collider);
        native_->world.addCollisionObject(&object);
        if (body) {
            body->triggers_.push_back(&collider);
            return;
        }
        standalone_.push_back(&collider);
        QueueSync(collider);
        const auto* mesh = dynamic_cast<const MeshCollider*>(&collider);
        // Only a bodiless concave mesh gets a grid. The mesh's ready-made grid fits unscaled
        // triangles, so it is shared at scale one; any other scale needs a grid built for this
        // collider.
        if (mesh && !mesh->convex()) {
            const CollisionMesh& triangles = *mesh->mesh();
            collider.grid_ = triangles.acceleration && collider.builtScale_ == Vector3::one
                                 ? triangles.acceleration->grid()
                                 : std::make_shared<const TriangleGrid>(triangles, collider.builtScale_);
        }
        return;
    }

    if (!collider.shape_->isConvex() && !body->isKinematic()) {
        Log::Warning(
            "Mesh collider on '{}' is not convex: it cannot push a moving body against other meshes.",
            collider.gameObject().name);
    }
    // The child enters with the identity transform while its real offset is in placement_.
    // UpdateMassProperties has to follow whenever a placement or the set of children changes.
    body->compound_->addChildShape(btTransform::getIdentity(), collider.shape_.get());
    // Must equal the collider's index in children_, which grows by one on the next line.
    // ColliderOf turns Bullet's child index back into a collider on that basis.
    collider.childIndex_ = body->compound_->getNumChildShapes() - 1;
    body->children_.push_back(&collider);
    // Layers come before membership, because entering Bullet's world runs PairFilter, which asks
    // for the body's layers. Membership in turn needs the collider already in children_: the first
    // solid child brings a kinematic body in.
    RefreshChildLayers(*body);
    body->UpdateMassProperties();
    UpdateNativeMembership(*body);
    if (body->inNativeWorld_) native_->world.updateSingleAabb(&body->native());
    body->WakeUp();
}

void PhysicsWorld::Detach(Collider& collider) {
    if (!collider.registered_) return;
    Rigidbody* body = collider.body_;
    collider.transform().RemoveObserver(collider);
    // Both queues hold plain pointers, so a collider that leaves must be taken out of them, or the
    // next sync or step would touch one that has no object any more.
    if (collider.syncQueued_) {
        std::erase(collidersToSync_, &collider);
        collider.syncQueued_ = false;
    }
    if (collider.awakeForOneStep_) {
        std::erase(awakeForOneStep_, &collider);
        collider.awakeForOneStep_ = false;
    }
    if (auto* wheel = dynamic_cast<WheelCollider*>(&collider)) {
        if (body) std::erase(body->wheels_, wheel);
    } else if (collider.object_) {
        // Bullet's object leaves the world before it is freed, and the shape is released only at
        // the end, after neither an object nor a compound refers to it.
        native_->world.removeCollisionObject(collider.object_.get());
        std::erase(body ? body->triggers_ : standalone_, &collider);
        collider.object_.reset();
        collider.grid_.reset();
    } else if (collider.childIndex_ >= 0) {
        // The compound moves its last child into the freed place.
        const int index = collider.childIndex_;
        body->compound_->removeChildShapeByIndex(index);
        // Repeats Bullet's swap in the list. Removing A from [A, B, C] leaves [C, B], and C takes
        // index 0. When the last child is removed nothing takes its place, and the check on the
        // size skips the update.
        body->children_[index] = body->children_.back();
        body->children_.pop_back();
        if (index < static_cast<int>(body->children_.size())) body->children_[index]->childIndex_ = index;
        RefreshChildLayers(*body);
        body->UpdateMassProperties();
        UpdateNativeMembership(*body);
        if (body->inNativeWorld_) native_->world.updateSingleAabb(&body->native());
        body->WakeUp();
    }
    collider.shape_.reset();
    collider.childIndex_ = -1;
    collider.body_ = nullptr;
    collider.registered_ = false;
}

void PhysicsWorld::Reattach(Collider& collider) {
    Detach(collider);
    Attach(collider);
}

void PhysicsWorld::RefreshChildLayers(Rigidbody& body) {
    // Rebuilt from nothing rather than by clearing a bit, since another child may still be on the
    // layer of the one that left.
    body.childLayers_ = 0;
    for (const Collider* child : body.children_) body.childLayers_ |= 1u << child->builtLayer_;
}

void PhysicsWorld::AddBody(Rigidbody& body) {
    if (body.registered_) return;
    // Must be set before the colliders are reattached below, because NearestBody sees registered
    // bodies only; QueueSync and UpdateNativeMembership also do nothing without it.
    body.registered_ = true;
    const Pose pose = TransformPose(body.transform());
    body.SetObjectPose(pose);
    btRigidBody& native = body.native();
    // A kinematic move is measured from the interpolation transform to the current one. Left at an
    // old pose, it would turn the arrival into a fast move with a velocity to match.
    native.setInterpolationWorldTransform(native.getWorldTransform());
    native.setLinearVelocity(btVector3(0, 0, 0));
    native.setAngularVelocity(btVector3(0, 0, 0));
    // Equal start and end poses mean there is no motion to blend until the first step.
    body.renderFrom_ = body.renderTo_ = body.lastWritten_ = pose;
    body.depth_ = Depth(body.transform());
    bodies_.push_back(&body);
    if (!body.isKinematic()) dynamicBodies_.push_back(&body);
    body.transform().AddObserver(body);
    QueueSync(body);

    // Colliders below that now belong to this body move into its compound.
    scratchColliders_.clear();
    body.gameObject().GetComponentsInChildren(scratchColliders_);
    for (Collider* collider : scratchColliders_) {
        // A collider with a nearer registered body of its own stays there. Only those for which
        // this body has become the closest are rebuilt.
        if (collider->registered_ && collider->body_ != &body && NearestBody(*collider) == &body)
            Reattach(*collider);
    }
    body.UpdateMassProperties();
    UpdateNativeMembership(body);
    body.WakeUp();
    // Joints that could not be built while this body was away get another try. Those still lacking
    // their other body return early again.
    for (Joint* joint : joints_) {
        if (!joint->constraint_) CreateConstraint(*joint);
    }
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
    if (!body.registered_) return;
    // Done while the body is still registered, so that its membership of Bullet's world is still
    // updated as the constraints go. The joints stay in joints_, ready for AddBody to rebuild
    // them.
    DestroyConstraintsOf(body);
    // From here on NearestBody passes this body over, so the Reattach below cannot hand a collider
    // straight back to it.
    body.registered_ = false;
    // The colliders go to the next body up, or become static; those about to be disabled just leave.
    scratchColliders_.assign(body.children_.begin(), body.children_.end());
    // A copy is walked because Detach edits the body's own lists.
    scratchColliders_.insert(scratchColliders_.end(), body.triggers_.begin(), body.triggers_.end());
    scratchColliders_.insert(scratchColliders_.end(), body.wheels_.begin(), body.wheels_.end());
    for (Collider* collider : scratchColliders_) {
        if (collider->isActiveAndEnabled()) {
            Reattach(*collider);
        } else {
            Detach(*collider);
        }
    }
    if (body.inNativeWorld_) native_->world.removeRigidBody(&body.native());
    body.inNativeWorld_ = false;
    body.transform().RemoveObserver(body);
    // Every list of plain pointers has to let go of the body. That includes stepped_, which
    // Animate reads after the step is over.
    std::erase(bodies_, &body);
    std::erase(dynamicBodies_, &body);
    std::erase(stepped_, &body);
    DropSyncQueue(body);
    if (body.maybeAwake_) std::erase(maybeAwake_, &body);
    body.inStep_ = body.settling_ = body.maybeAwake_ = false;
    body.native().setLinearVelocity(btVector3(0, 0, 0));
    body.native().setAngularVelocity(btVector3(0, 0, 0));
}

void PhysicsWorld::RefilterBody(Rigidbody& body) {
    if (!body.registered_) return;
    // The list is searched because the body's kinematic state has already changed by now, and only
    // the list tells which kind it was before.
    const bool listed =
        std::find(dynamicBodies_.begin(), dynamicBodies_.end(), &body) != dynamicBodies_.end();
    if (listed && body.isKinematic()) std::erase(dynamicBodies_, &body);
    if (!listed && !body.isKinematic()) dynamicBodies_.push_back(&body);
    UpdateNativeMembership(body);
    // Pairs found under the old rules are dropped and looked for again. The triggers have proxies
    // of their own and need the same.
    if (body.inNativeWorld_) native_->world.refreshBroadphaseProxy(&body.native());
    for (Collider* trigger : body.triggers_) native_->world.refreshBroadphaseProxy(trigger->object_.get());
}

void PhysicsWorld::QueueSync(Rigidbody& body) {
    if (body.syncQueued_ || !body.registered_) return;
    body.syncQueued_ = true;
    bodiesToSync_.push_back(&body);
}

void PhysicsWorld::QueueSync(Collider& collider) {
    // SyncBody walks all colliders of its body, so one entry for the body covers them. Only
    // bodiless colliders have a queue entry of their own.
    if (collider.body_) {
        QueueSync(*collider.body_);
        return;
    }
    if (collider.syncQueued_ || !collider.object_) return;
    collider.syncQueued_ = true;
    collidersToSync_.push_back(&collider);
}

void PhysicsWorld::DropSyncQueue(Rigidbody& body) {
    if (!body.syncQueued_) return;
    std::erase(bodiesToSync_, &body);
    body.syncQueued_ = false;
}

void PhysicsWorld::NoteMaybeAwake(Rigidbody& body) {
    // The flag mirrors membership of the list, so waking a body many times in a frame adds it
    // once. PrepareStep clears the flag when it drops the body.
    if (body.maybeAwake_ || !body.registered_) return;
    body.maybeAwake_ = true;
    maybeAwake_.push_back(&body);
}

void PhysicsWorld::Teleport(Rigidbody& body, const Pose& pose) {
    // The world's side goes first, then the transform. WriteTransform clears hasChanged and stores
    // the pose, so the next sync does not take the teleport for another move.
    JumpTo(body, pose);
    WriteTransform(body, pose, body.lastWritten_);
}

void PhysicsWorld::JumpTo(Rigidbody& body, const Pose& pose) {
    btRigidBody& native = body.native();
    body.SetObjectPose(pose);
    // Start and end of the move become the same, so a jump of 100 m is not read as 100 m travelled
    // within one step.
    native.setInterpolationWorldTransform(native.getWorldTransform());
    // A kinematic body's velocity is only the trace of its last move and ends with the jump. A
    // dynamic body keeps its velocity through it.
    if (body.isKinematic()) {
        native.setLinearVelocity(btVector3(0, 0, 0));
        native.setAngularVelocity(btVector3(0, 0, 0));
    }
    // Without this a blended frame would draw the body sliding from the old place to the new one.
    body.renderFrom_ = body.renderTo_ = pose;
    // Bullet is told not to refresh all bounds each step, so the box must follow the jump here or
    // queries and pairs would go by the old place.
    if (body.inNativeWorld_) native_->world.updateSingleAabb(&native);
    PlaceAttachedTriggers(body);
    body.WakeUp();
}

// ---- joints --------------------------------------------------------------------------------------

void PhysicsWorld::AddJoint(Joint& joint) {
    if (joint.registered_) return;
    joint.registered_ = true;
    // Listed even if no constraint can be made yet; AddBody goes through this list when a body
    // arrives.
    joints_.push_back(&joint);
    CreateConstraint(joint);
}

void PhysicsWorld::RemoveJoint(Joint& joint) {
    if (!joint.registered_) return;
    DestroyConstraint(joint);
    std::erase(joints_, &joint);
    joint.registered_ = false;
}

void PhysicsWorld::CreateConstraint(Joint& joint) {
    Rigidbody* own = joint.gameObject().GetComponent<Rigidbody>();
    Rigidbody* connected = joint.connectedBody();
    // Needs a registered body on its own object and, if a connected body is named, that one
    // registered too. No connected body means the joint holds to the world. A body cannot be
    // joined to itself.
    if (!own || !own->registered_ || (connected && !connected->registered_) || own == connected) return;

    // The joint's frame on its own body: at the anchor, x along the axis, y along the secondary axis.
    const Vector3 x = joint.axis_.normalized() == Vector3::zero ? Vector3::right : joint.axis_.normalized();
    // Removes from the secondary axis what lies along x, leaving it at a right angle. With x = (1,
    // 0, 0) and secondary (1, 1, 0), y becomes (0, 1, 0).
    Vector3 y = joint.secondaryAxis() - x * Vector3::Dot(joint.secondaryAxis(), x);
    // A secondary axis that is zero or parallel to x leaves nothing, so another direction is
    // taken. Forward replaces up when x itself is nearly vertical, and the next line squares the
    // choice to x.
    if (y.normalized() == Vector3::zero) y = Mathf::Abs(x.y) < 0.9f ? Vector3::up : Vector3::forward;
    y = (y - x * Vector3::Dot(y, x)).normalized();
    const Vector3 z = Vector3::Cross(x, y);
    // Bullet takes the matrix row by row, so the three axes stand in its columns.
    const btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    btQuaternion axes;
    basis.getRotation(axes);
    const Vector3 anchor = Vector3::Scale(joint.anchor_, own->transform().lossyScale());
    const Pose ownFrame{anchor, FromBullet(axes)};  // in the own body's object space

    const Pose ownPose = own->ObjectPose();
    // The frame on the other side is fixed once, from the poses at the first build. A joint
    // rebuilt after a body was away pulls back to that original relation instead of accepting
    // wherever the bodies are now.
    if (!joint.connectedFrameKnown_) {
        const Pose worldFrame = ownPose * ownFrame;
        joint.connectedFrame_ = connected ? connected->ObjectPose().Inverse() * worldFrame : worldFrame;
        joint.connectedFrameKnown_ = true;
    }
    // Bullet measures a body's joint frame from its centre of mass, while ours starts at the
    // object's origin. A frame held in the world needs no such shift.
    auto inCenterOfMassSpace = [](const Rigidbody& body, const Pose& frame) {
        return Pose{frame.position - body.centerOfMass(), frame.rotation}.ToBullet();
    };
    const btTransform connectedFrame =
        connected ? inCenterOfMassSpace(*connected, joint.connectedFrame_) : joint.connectedFrame_.ToBullet();
    joint.constraint_ = joint.CreateConstraint(own->native(), connected ? &connected->native() : nullptr,
                                               inCenterOfMassSpace(*own, ownFrame), connectedFrame);
    if (!joint.constraint_) return;
    // constraint_ is already set, so NeedsNativeWorld counts this joint. Both bodies must be in
    // Bullet's world before the constraint between them is added.
    UpdateNativeMembership(*own);
    if (connected) UpdateNativeMembership(*connected);
    native_->world.addConstraint(joint.constraint_.get(), !joint.enableCollision_);
}

void PhysicsWorld::DestroyConstraint(Joint& joint) {
    if (!joint.constraint_) return;
    native_->world.removeConstraint(joint.constraint_.get());
    btTypedConstraint& constraint = *joint.constraint_;
    // The bodies are read before the constraint is freed. Their membership is checked after it,
    // since NeedsNativeWorld would otherwise still find the joint and keep an idle kinematic body
    // in the world.
    Rigidbody* bodies[2] = {BodyOf(constraint.getRigidBodyA()), BodyOf(constraint.getRigidBodyB())};
    joint.constraint_.reset();
    for (Rigidbody* body : bodies) {
        if (body) UpdateNativeMembership(*body);
    }
}

Rigidbody* PhysicsWorld::BodyOf(const btRigidBody& native) {
    if (native.getUserIndex() != kBodyObject) return nullptr;  // Bullet's fixed body of world joints
    return static_cast<Rigidbody*>(native.getUserPointer());
}

// A kinematic body without solid colliders or joints can touch nothing and no cast can hit it (the
// city's hidden props, a parked car's shell): it stays out of Bullet's world, whose every step walks
// all of its objects, and only keeps its pose and velocity.
bool PhysicsWorld::NeedsNativeWorld(const Rigidbody& body) const {
    // Triggers do not count here: they are separate objects and stay in the world without their
    // body's own object.
    if (!body.isKinematic() || !body.children_.empty()) return true;
    for (const Joint* joint : joints_) {
        const btTypedConstraint* constraint = joint->constraint_.get();
        if (constraint && (&constraint->getRigidBodyA() == &body.native() ||
                           &constraint->getRigidBodyB() == &body.native()))
            return true;
    }
    return false;
}

void PhysicsWorld::UpdateNativeMembership(Rigidbody& body) {
    // RemoveBody clears registered_ before it detaches colliders, so those calls end here and it
    // takes the body out itself.
    if (!body.registered_) return;
    const bool wanted = NeedsNativeWorld(body);
    if (wanted == body.inNativeWorld_) return;
    body.inNativeWorld_ = wanted;
    if (wanted) {
        native_->world.addRigidBody(&body.native());
    } else {
        native_->world.removeRigidBody(&body.native());
    }
}

void PhysicsWorld::DestroyConstraintsOf(const Rigidbody& body) {
    for (Joint* joint : joints_) {
        btTypedConstraint* constraint = joint->constraint_.get();
        if (!constraint) continue;
        if (&constraint->getRigidBodyA() == &body.native() ||
            &constraint->getRigidBodyB() == &body.native()) {
            DestroyConstraint(*joint);
        }
    }
}

// ---- synchronising hand-set transforms -----------------------------------------------------------

void PhysicsWorld::SyncTransforms() {
    // Both passes below collect the colliders to rebuild in here, so nothing in between may use
    // this scratch list for something else.
    scratchColliders_.clear();
    // Only what was moved since the last synchronisation. A body stays marked while it is synchronised,
    // so its own teleport does not queue it again; one it drags along (a child body) joins the list.
    for (size_t i = 0; i < bodiesToSync_.size(); ++i) {
        Rigidbody& body = *bodiesToSync_[i];
        SyncBody(body);
        body.syncQueued_ = false;
    }
    bodiesToSync_.clear();
    for (size_t i = 0; i < collidersToSync_.size(); ++i) {
        Collider& collider = *collidersToSync_[i];
        SyncStandalone(collider);
        collider.syncQueued_ = false;
    }
    collidersToSync_.clear();
    // Colliders whose parent or scale changed are rebuilt once the lists are no longer walked.
    for (size_t i = 0; i < scratchColliders_.size(); ++i) Reattach(*scratchColliders_[i]);
}

void PhysicsWorld::SyncBody(Rigidbody& body) {
    Transform& transform = body.transform();
    // Kept aside because the flag is cleared below, while colliders on the body's own object still
    // need to know whether it moved.
    const bool bodyMoved = transform.hasChanged;
    if (bodyMoved) {
        const Pose pose = TransformPose(transform);
        // Small moves add up, as lastWritten_ stays put when one is skipped. For a resting body,
        // three nudges of 0.4 mm the same way pass as 0.4 and 0.8, and the third, at 1.2 mm, makes
        // it jump.
        if (!pose.Near(body.lastWritten_, kMoveTolerance, kTurnTolerance)) {
            JumpTo(body, pose);  // the transform is already there
            body.lastWritten_ = pose;
        }
        body.depth_ = Depth(transform);
        transform.hasChanged = false;
    }
    bool compoundChanged = false, layersChanged = false;
    for (std::vector<Collider*>* list : {&body.children_, &body.triggers_}) {
        for (Collider* collider : *list) {
            if (collider->gameObject().layer() != collider->builtLayer_) {
                collider->builtLayer_ = collider->gameObject().layer();
                layersChanged = true;
                if (collider->object_) {
                    native_->world.refreshBroadphaseProxy(collider->object_.get());
                    WakeForOneStep(*collider);
                }
            }
            Transform& own = collider->transform();
            const bool moved = &own == &transform ? bodyMoved : own.hasChanged;
            if (!moved) continue;
            own.hasChanged = false;
            // A new parent may mean another body, and a new scale another shape. Both go through
            // Reattach, so updating the placement now would be wasted.
            if (own.parent() != collider->builtParent_ || !(AbsoluteScale(own) == collider->builtScale_)) {
                scratchColliders_.push_back(collider);
                continue;
            }
            const Pose placement =
                TransformPose(transform).Inverse() * ShapePose(*collider, collider->shapeCenter());
            // The placement is relative to the body, so a collider that was merely carried along
            // comes out unchanged and costs no rebuild of mass properties.
            if (placement.Near(collider->placement_, kMoveTolerance, kTurnTolerance)) continue;
            collider->placement_ = placement;
            // Only a solid child alters the compound and so the mass; a trigger has an object of
            // its own and is moved just below.
            compoundChanged |= !collider->object_;
            if (collider->object_) {
                // A trigger moved on its body is placed at once: its body may be asleep.
                collider->object_->setWorldTransform((body.ObjectPose() * placement).ToBullet());
                WakeForOneStep(*collider);
            }
        }
    }
    if (layersChanged) {
        RefreshChildLayers(body);
        if (body.inNativeWorld_) native_->world.refreshBroadphaseProxy(&body.native());
    }
    if (compoundChanged) {
        body.UpdateMassProperties();
        if (body.inNativeWorld_) native_->world.updateSingleAabb(&body.native());
    }
    // Wheels have no shape or placement to refresh, so only a new parent, which may mean another
    // body, calls for a rebuild.
    for (WheelCollider* wheel : body.wheels_) {
        Transform& own = wheel->transform();
        own.hasChanged = false;
        if (own.parent() != wheel->builtParent_) scratchColliders_.push_back(wheel);
    }
}

void PhysicsWorld::SyncStandalone(Collider& collider) {
    btCollisionObject& object = *collider.object_;
    if (collider.gameObject().layer() != collider.builtLayer_) {
        collider.builtLayer_ = collider.gameObject().layer();
        native_->world.refreshBroadphaseProxy(&object);
        if (collider.isTrigger()) WakeForOneStep(collider);
    }
    Transform& transform = collider.transform();
    if (!transform.hasChanged) return;
    transform.hasChanged = false;
    if (collider.isTrigger()) WakeForOneStep(collider);
    // Moving under a parent without a registered body above it keeps the collider static, and it
    // is only placed anew. If a body is found, the collider has to join it through Reattach.
    if (!(AbsoluteScale(transform) == collider.builtScale_) ||
        (transform.parent() != collider.builtParent_ && NearestBody(collider))) {
        scratchColliders_.push_back(&collider);
        return;
    }
    collider.builtParent_ = transform.parent();
    collider.placement_ = ShapePose(collider, collider.shapeCenter());
    object.setWorldTransform(collider.placement_.ToBullet());
    // Resting objects do not get their bounds refreshed during the step, so the box is brought up
    // to date here.
    native_->world.updateSingleAabb(&object);
}

void PhysicsWorld::WakeForOneStep(Collider& trigger) {
    // The state is set before the early return: a trigger already listed may have been put to
    // sleep since, and must be awake for the coming step all the same.
    trigger.object_->setActivationState(ACTIVE_TAG);
    if (trigger.awakeForOneStep_) return;
    trigger.awakeForOneStep_ = true;
    awakeForOneStep_.push_back(&trigger);
}

void PhysicsWorld::PlaceAttachedTriggers(Rigidbody& body) {
    if (body.triggers_.empty()) return;
    // Uses the physics pose, so the triggers stand where the solver has the body and not where a
    // blended transform shows it.
    const Pose pose = body.ObjectPose();
    for (Collider* trigger : body.triggers_) {
        trigger->object_->setWorldTransform((pose * trigger->placement_).ToBullet());
        trigger->object_->setActivationState(ACTIVE_TAG);
    }
}

// The triggers of a body at rest rest with it: Bullet leaves their pairs with other resting things
// alone (their overlaps stand as they were) and still checks them against anything that moves.
void PhysicsWorld::RestAttachedTriggers(Rigidbody& body) {
    for (Collider* trigger : body.triggers_) {
        // A trigger moved on its resting body keeps its one step awake; PhysicsStep puts it to
        // sleep afterwards.
        if (!trigger->awakeForOneStep_) trigger->object_->setActivationState(ISLAND_SLEEPING);
    }
}

// ---- stepping ------------------------------------------------------------------------------------

void PhysicsWorld::PhysicsStep(float step) {
    PrepareStep(step);
    // With zero substeps Bullet takes one step of exactly this length and keeps no time of its
    // own. The runtime alone decides how many fixed steps a frame gets.
    native_->world.stepSimulation(step, 0, step);
    FinishStep(step);
    // Comes after FinishStep, so the transforms already hold the poses of this step when contacts
    // are reported.
    contacts_.Report(native_->dispatcher, debugDraw);
    // Static triggers that were moved rest again; their overlaps stand until something moves.
    for (Collider* trigger : awakeForOneStep_) {
        trigger->object_->setActivationState(ISLAND_SLEEPING);
        trigger->awakeForOneStep_ = false;
    }
    awakeForOneStep_.clear();
    ++stepsSinceAnimate_;
}

void PhysicsWorld::PrepareStep(float step) {
    // Moves made by the game since the last step must reach Bullet first. They also wake bodies,
    // which puts them on the list walked below.
    SyncTransforms();
    stepped_.clear();
    int iterations = 0;
    for (size_t i = 0; i < maybeAwake_.size();) {
        Rigidbody* body = maybeAwake_[i];
        btRigidBody& native = body->native();
        // Asleep and still since its last step (frozen props, parked cars, crates at rest, a bike
        // standing): nothing to prepare, finish or write. Every move, force and teleport wakes the
        // body and puts it back on the list, and so does Bullet when something runs into it. A
        // parked vehicle stays listed: its driver's throttle, brakes or steering wake it.
        if (!native.isActive() && !body->settling_) {
            if (body->wheels_.empty()) {
                RestAttachedTriggers(*body);
                body->maybeAwake_ = false;
                // The last body fills the gap and i stays where it is, so the body moved in is
                // looked at next.
                maybeAwake_[i] = maybeAwake_.back();
                maybeAwake_.pop_back();
                continue;
            }
            if (!WheelSolver::InputsChanged(*body)) {
                RestAttachedTriggers(*body);
                ++i;
                continue;
            }
        }
        ++i;
        // Marks the bodies prepared here, so FinishStep can tell them from sleepers that a contact
        // woke during the step.
        body->inStep_ = true;
        stepped_.push_back(body);
        body->velocityBeforeStep_ = FromBullet(native.getLinearVelocity());
        PlaceAttachedTriggers(*body);
        if (body->isKinematic()) {
            // A kinematic body's move runs from its last pose to the one it was given.
            const Pose start = Pose::FromBullet(native.getInterpolationWorldTransform());
            // The native transform is at the centre of mass, so the offset is taken off to get the
            // object's origin. A centre offset of (0, 0.5, 0) and a native position of (2, 1.5,
            // 0), unrotated, give (2, 1, 0). It is read first because saveKinematicState then
            // overwrites the start pose.
            body->renderFrom_ = {start.position - start.rotation * body->centerOfMass(), start.rotation};
            // Out of Bullet's world, the velocity of the move is worked out here, as Bullet would.
            if (!body->inNativeWorld_ && native.isActive()) native.saveKinematicState(step);
            continue;
        }
        body->renderFrom_ = body->ObjectPose();
        if (native.isActive()) {
            // Dividing rather than multiplying by (1 - drag * step) never reverses the motion,
            // however large the drag. With drag 0.5 and a 0.02 s step, 10 m/s becomes 10 / 1.01,
            // about 9.9 m/s.
            native.setLinearVelocity(native.getLinearVelocity() / (1.0f + body->drag() * step));
            native.setAngularVelocity(native.getAngularVelocity() / (1.0f + body->angularDrag() * step));
        }
        // Runs after drag and before the solver. It also has to precede the test below, which asks
        // again whether the body is awake.
        if (!body->wheels_.empty()) WheelSolver::Step(*body, step, *this);
        if (native.isActive()) {
            // Bullet has one iteration count for the whole world, so the most demanding awake body
            // sets it. Bodies asking for 6 + 1 and 10 + 2 make it 12.
            iterations = std::max(iterations, body->solverIterations() + body->solverVelocityIterations());
        }
    }
    native_->world.getSolverInfo().m_numIterations = iterations > 0 ? iterations : kDefaultSolverIterations;
}

void PhysicsWorld::FinishStep(float step) {
    // Sleepers that a contact woke during the step join the ones that were prepared (only dynamic
    // bodies are woken by contacts).
    for (Rigidbody* body : dynamicBodies_) {
        // Their renderFrom_ was not set in PrepareStep but still holds: a body leaves the list
        // only when its last start and end poses are the same.
        if (body->inStep_ || !body->native().isActive()) continue;
        stepped_.push_back(body);
        NoteMaybeAwake(*body);
    }
    for (Rigidbody* body : stepped_) {
        btRigidBody& native = body->native();
        body->inStep_ = false;
        // Bullet runs its sleep rule only for bodies in its own world, so those kept outside get
        // it here.
        if (!body->inNativeWorld_) FallAsleepWhenStill(native, step);
        if (body->isKinematic()) {
            body->velocityBeforeStep_ = FromBullet(native.getLinearVelocity());  // its velocity in the step
        } else if (native.isActive()) {
            // Comes before the frozen axes and renderTo_, so both work from the shortened motion.
            ClampFastMotion(*body);
            // Partly frozen axes: what the step moved along them is taken back.
            Vector3 axes[3];
            const uint32_t constraints = body->constraints();
            // Acts only if some but not all position axes are frozen. With world y frozen, a move
            // from (1, 2, 3) to (1.5, 2.3, 3) ends at (1.5, 2, 3), and the velocity along y goes
            // to zero as well.
            if ((constraints & Rigidbody::FreezePosition) &&
                (constraints & Rigidbody::FreezePosition) != Rigidbody::FreezePosition) {
                const int count = body->FrozenAxes(Rigidbody::FreezePositionX, axes);
                Pose pose = body->ObjectPose();
                Vector3 moved = pose.position - body->renderFrom_.position;
                Vector3 velocity = body->velocity();
                for (int i = 0; i < count; ++i) {
                    moved -= axes[i] * Vector3::Dot(moved, axes[i]);
                    velocity -= axes[i] * Vector3::Dot(velocity, axes[i]);
                }
                pose.position = body->renderFrom_.position + moved;
                body->SetObjectPose(pose);
                native.setLinearVelocity(ToBullet(velocity));
            }
            if ((constraints & Rigidbody::FreezeRotation) &&
                (constraints & Rigidbody::FreezeRotation) != Rigidbody::FreezeRotation) {
                const int count = body->FrozenAxes(Rigidbody::FreezeRotationX, axes);
                Vector3 spin = body->angularVelocity();
                for (int i = 0; i < count; ++i) spin -= axes[i] * Vector3::Dot(spin, axes[i]);
                native.setAngularVelocity(ToBullet(spin));
            }
        }
        body->renderTo_ = body->ObjectPose();
        // A body that fell asleep during the step still has the step's motion to render; it rests
        // only after a step that left it where it was.
        body->settling_ = native.isActive() || !body->renderTo_.Same(body->renderFrom_);
        // PrepareStep may skip a body that is asleep, so the velocity is brought up to date now
        // instead of keeping the one from before it came to rest.
        if (!native.isActive()) body->velocityBeforeStep_ = FromBullet(native.getLinearVelocity());
    }
    WritePoses();
}

// Continuous detection: a body that moved further than its threshold in the step is swept along
// the way it went and stopped where it would first have touched something.
void PhysicsWorld::ClampFastMotion(Rigidbody& body) {
    btRigidBody& native = body.native();
    const float threshold = native.getCcdMotionThreshold();
    // A threshold of zero or less turns the sweep off for this body. Past this point the distance
    // must exceed a positive number, so the division by it below cannot be by zero.
    if (threshold <= 0) return;
    // The path of the centre of mass is swept, so the start pose, which is that of the object's
    // origin, is shifted by the centre.
    const Vector3 start = body.renderFrom_.TransformPoint(body.nativeCenter_);
    const Vector3 motion = FromBullet(native.getCenterOfMassPosition()) - start;
    const float distance = motion.magnitude();
    if (distance <= threshold) return;
    RaycastHit hit;
    // Looks only for layers the body's own solid children may touch, leaves out triggers, which
    // stop nothing, and passes through the body itself.
    const QueryFilter filter{CollisionMaskOfLayers(body.childLayers_), false, &body};
    if (CastSphere(*this, start, native.getCcdSweptSphereRadius(), motion, distance, filter, {&hit, 1}) == 0)
        return;
    btTransform clamped = native.getWorldTransform();
    // Goes the part of the way that was free: a 4 m move with a hit at 3 m ends at three quarters
    // of it. The velocity is not changed.
    clamped.setOrigin(ToBullet(start + motion * (hit.distance / distance)));
    native.setWorldTransform(clamped);
    native.setInterpolationWorldTransform(clamped);
}

void PhysicsWorld::WritePoses() {
    scratchBodies_.clear();
    for (Rigidbody* body : stepped_) {
        // A kinematic body goes only where the game puts it; the rounding of its centre of mass must
        // not pull back a transform that its parent has just moved (the next sync takes it along).
        const bool unmoved =
            body->isKinematic()
                ? body->renderTo_.Near(body->lastWritten_, kRoundingTolerance, kRoundingTolerance)
                : body->renderTo_.Same(body->lastWritten_);
        // Leaving out unchanged bodies keeps their transforms, and whatever observes them,
        // undisturbed. stepped_ itself is left alone because Animate still needs it.
        if (!unmoved) scratchBodies_.push_back(body);
    }
    // Parents first: writing a parent moves its children.
    std::sort(scratchBodies_.begin(), scratchBodies_.end(),
              [](const Rigidbody* a, const Rigidbody* b) { return a->depth_ < b->depth_; });
    for (Rigidbody* body : scratchBodies_) WriteTransform(*body, body->renderTo_, body->lastWritten_);
}

void PhysicsWorld::Animate(float deltaTime) {
    // The runtime's fixed-step accumulator, shadowed: how far the frame is into the next step.
    const float step = Time::fixedDeltaTime();
    // Adds the frame's time and takes off the steps run since the last call. With a 0.02 s step
    // and frames of 0.016 s, a frame without a step gives 0.016 and a blend of 0.8; the next, with
    // one step, gives 0.012 and 0.6.
    renderAccumulator_ += static_cast<double>(deltaTime) - stepsSinceAnimate_ * static_cast<double>(step);
    stepsSinceAnimate_ = 0;
    // The copy can drift from the runtime's own count, for example when steps ran that the frame
    // time does not cover. It is pulled back into the range from zero to one step, so the blend
    // stays within the last step.
    if (renderAccumulator_ < 0) renderAccumulator_ = 0;
    if (renderAccumulator_ >= step)
        renderAccumulator_ = std::fmod(renderAccumulator_, static_cast<double>(step));
    const float blend = Mathf::Clamp01(static_cast<float>(renderAccumulator_ / step));

    // Only bodies of the last step can be between two poses; the others rest where they were written.
    scratchBodies_.clear();
    for (Rigidbody* body : stepped_) {
        // A transform the game moved since the last write keeps the game's pose.
        if (body->interpolation() != Rigidbody::Interpolation::Interpolate || body->transform().hasChanged)
            continue;
        scratchBodies_.push_back(body);
    }
    // Parents first here too, for the same reason as in WritePoses.
    std::sort(scratchBodies_.begin(), scratchBodies_.end(),
              [](const Rigidbody* a, const Rigidbody* b) { return a->depth_ < b->depth_; });
    for (Rigidbody* body : scratchBodies_) {
        const Pose pose{Vector3::Lerp(body->renderFrom_.position, body->renderTo_.position, blend),
                        Quaternion::Slerp(body->renderFrom_.rotation, body->renderTo_.rotation, blend)};
        // lastWritten_ now holds the blended pose, so SyncBody does not take it for a move by the
        // game. It also differs from the next renderTo_, so WritePoses puts the true pose back
        // after a step.
        if (!pose.Same(body->lastWritten_)) WriteTransform(*body, pose, body->lastWritten_);
    }
}

// ---- trigger and contact exits -------------------------------------------------------------------

void PhysicsWorld::OnObjectDeactivating(GameObject& object) {
    // Called while the object is still being switched off, so the exits of all pairs within it are
    // settled before its colliders leave the world.
    contacts_.ExitPairsWithin(object);
}

void PhysicsWorld::OnComponentDisabling(Component& component) {
    if (auto* collider = dynamic_cast<Collider*>(&component)) contacts_.ExitPairsOf(*collider);
}

// ---- debug drawing -------------------------------------------------------------------------------

namespace {
// Passes Bullet's wireframe lines on to the game's own drawing. Contact points, text and mode
// changes are dropped, and warnings go to the log.
class DebugDrawAdapter final : public btIDebugDraw {
public:
    explicit DebugDrawAdapter(DebugDraw& sink) : sink_(sink) {}
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
        sink_.Line(FromBullet(from), FromBullet(to), Color(color.x(), color.y(), color.z()));
    }
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
    void reportErrorWarning(const char* warning) override { Log::Warning("Bullet: {}", warning); }
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int) override {}
    int getDebugMode() const override { return DBG_DrawWireframe; }

private:
    DebugDraw& sink_;
};
}  // namespace

void PhysicsWorld::DrawColliders(DebugDraw& sink) const {
    if (!sink.Wants(DebugDraw::Colliders)) return;
    DebugDrawAdapter adapter(sink);
    btDiscreteDynamicsWorld& world = native_->world;
    // The adapter lives on the stack of this call, so Bullet must let go of the pointer before it
    // returns.
    world.setDebugDrawer(&adapter);
    world.debugDrawWorld();
    world.setDebugDrawer(nullptr);
}

}  // namespace engine
