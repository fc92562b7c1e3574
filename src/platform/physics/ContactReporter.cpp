/*
 * Turns Bullet's contact manifolds into enter, stay and exit callbacks. Report gathers the current
 * touches, sorts them by collider pair, compares them with the pairs kept from the previous
 * report, and then raises the resulting events. Callbacks may disable or destroy colliders while
 * this runs, so dropped pairs are nulled in place and erased only at the end, which keeps the
 * indices held by the events valid. The exit methods can also be called between reports and work
 * on the same lists.
 */
#include "platform/physics/ContactReporter.h"

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/DebugDraw.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace engine {
namespace {

// Solid surfaces closer than this count as touching (resting contacts hover around zero); triggers
// need a real overlap.
constexpr float kTouchDistance = 0.01f;
// Bits of Pair::entered, which records the sides that have been sent their Enter.
constexpr uint8_t kSideA = 1, kSideB = 2;

}  // namespace

// Enabled components of an active object; while an object deactivates (its components are still
// enabled, but it no longer counts as active) its own components hear their exits too.
template <typename Call>
void ContactReporter::DeliverTo(GameObject& object, Call&& call) {
    // A callback may destroy the object; the handle is tested before its component list is touched
    // again.
    Handle<GameObject> alive(&object);
    const bool leaving = leaving_ && object.transform().IsChildOf(*leaving_);
    if (!leaving && !object.activeInHierarchy()) return;
    const auto& components = object.components();
    // The size is read afresh each time round, as a callback may change the list.
    for (size_t i = 0; alive && i < components.size(); ++i) {
        Component& component = *components[i];
        if (!component.enabled()) continue;
        // An exception stops here, so one failing component does not keep the others, or later
        // pairs, from their events.
        try {
            call(component);
        } catch (const std::exception& error) {
            Log::Error("A contact callback on '{}' threw: {}", object.name, error.what());
        } catch (...) {
            Log::Error("A contact callback on '{}' threw an unknown exception", object.name);
        }
    }
}

// The collider's own object, then its body's object when that is a different one.
template <typename Call>
void ContactReporter::Deliver(Collider& collider, Call&& call) {
    Handle<Collider> alive(&collider);
    GameObject& own = collider.gameObject();
    DeliverTo(own, call);
    // The callbacks on its own object may have destroyed the collider, and the body is looked up
    // through it.
    if (!alive) return;
    if (Rigidbody* body = collider.attachedRigidbody(); body && &body->gameObject() != &own) {
        DeliverTo(body->gameObject(), call);
    }
}

// Clearing a vector keeps its capacity, so steps within these sizes allocate nothing; larger ones
// still grow the lists.
ContactReporter::ContactReporter() {
    pairs_.reserve(256);
    next_.reserve(256);
    ended_.reserve(64);
    touches_.reserve(256);
    points_.reserve(1024);
    events_.reserve(256);
}

void ContactReporter::Report(btDispatcher& dispatcher, DebugDraw* draw) {
    Collect(dispatcher);
    Diff();
    if (draw && draw->Wants(DebugDraw::Contacts)) Draw(*draw);

    for (const PendingEvent& pending : events_) {
        // Exits index ended_, the others pairs_, which by now holds the current pairs because Diff
        // has swapped them in.
        Pair& live = pending.event == Event::Exit ? ended_[pending.pair] : pairs_[pending.pair];
        if (!live.a) continue;  // dropped by an earlier callback
        Raise(pending.event, live, pending.firstTouch, pending.touchCount);
    }
    Compact();
}

// Leaves touches_ sorted by key, with each touch naming its run of points in points_. The points
// themselves stay in manifold order, since the touches refer to them by index.
void ContactReporter::Collect(btDispatcher& dispatcher) {
    touches_.clear();
    points_.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const int count = manifold->getNumContacts();
        for (int i = 0; i < count; ++i) {
            const btManifoldPoint& point = manifold->getContactPoint(i);
            // The collider is looked up for each point, because a body's compound shape can hold
            // several and the point's index tells which one was hit.
            Collider* a = PhysicsWorld::ColliderOf(manifold->getBody0(), point.m_index0);
            Collider* b = PhysicsWorld::ColliderOf(manifold->getBody1(), point.m_index1);
            if (!a || !b || a == b) continue;
            const bool trigger = a->isTrigger() || b->isTrigger();
            // A gap of 0.005 is a touch between two solids but not for a trigger, which needs a
            // negative distance.
            if (point.getDistance() >= (trigger ? 0.0f : kTouchDistance)) continue;
            Vector3 normal = FromBullet(point.m_normalWorldOnB);  // from body 1 towards body 0
            // The smaller id becomes a, so a pair has one key whichever way round Bullet reports
            // it. The normal flips with the swap and so points from b towards a.
            if (a->id_ > b->id_) {
                std::swap(a, b);
                normal = -normal;
            }
            // Ids 2 and 5 give 2 in the upper half and 5 in the lower, so keys sort by a's id and
            // then by b's.
            const uint64_t key = static_cast<uint64_t>(a->id_) << 32 | b->id_;
            // Only neighbouring points are merged; a pair met again later gets a second touch,
            // which the sort places beside the first.
            if (touches_.empty() || touches_.back().key != key) {
                touches_.push_back({key, a, b, trigger, static_cast<int>(points_.size()), 0});
            }
            // A trigger pair keeps its touch with no points, which is enough for the events.
            if (trigger) continue;
            const Vector3 position =
                (FromBullet(point.getPositionWorldOnA()) + FromBullet(point.getPositionWorldOnB())) * 0.5f;
            points_.push_back({position, normal, normal * point.getAppliedImpulse(), point.getDistance()});
            ++touches_.back().pointCount;
        }
    }
    std::sort(touches_.begin(), touches_.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });
}

// Walks two key-sorted lists side by side. With old pairs 3 and 7 and touches 7 and 9, it yields
// Exit for 3, Stay for 7 and Enter for 9. next_ is filled in key order, so pairs_ is sorted again
// for the next report.
void ContactReporter::Diff() {
    next_.clear();
    ended_.clear();
    events_.clear();
    // Stands for an exhausted list. No real key equals it, as that would need two equal ids.
    constexpr uint64_t kNone = ~uint64_t{0};
    size_t t = 0, p = 0;
    while (t < touches_.size() || p < pairs_.size()) {
        // Dropped since the last report. Skipping it means that a pair still touching counts as
        // new and gets Enter.
        if (p < pairs_.size() && !pairs_[p].a) {
            ++p;
            continue;
        }
        const uint64_t touchKey = t < touches_.size() ? touches_[t].key : kNone;
        const uint64_t pairKey = p < pairs_.size() ? pairs_[p].key : kNone;
        if (pairKey < touchKey) {
            ended_.push_back(pairs_[p++]);
            events_.push_back({Event::Exit, static_cast<int>(ended_.size()) - 1, 0, 0});
            continue;
        }
        // Takes all touches of the same pair together, so that it gets one event: keys 5, 5, 9
        // from t = 0 stop at run = 2.
        size_t run = t;
        while (run < touches_.size() && touches_[run].key == touchKey) ++run;
        const Touch& touch = touches_[t];
        if (touchKey < pairKey) {
            next_.push_back({touchKey, touch.a, touch.b, touch.trigger, 0});
            events_.push_back({Event::Enter, static_cast<int>(next_.size()) - 1, static_cast<int>(t),
                               static_cast<int>(run - t)});
        } else {
            // Copying the old pair carries its entered bits over, which Stay and Exit depend on.
            next_.push_back(pairs_[p++]);
            events_.push_back({Event::Stay, static_cast<int>(next_.size()) - 1, static_cast<int>(t),
                               static_cast<int>(run - t)});
        }
        t = run;
    }
    pairs_.swap(next_);
}

void ContactReporter::Raise(Event event, Pair& pair, int firstTouch, int touchCount) {
    // The pair may be dropped by the callbacks of its first side; the second side then hears nothing
    // more (or its Exit, raised by whoever dropped the pair).
    for (const uint8_t side : {kSideA, kSideB}) {
        if (!pair.a) return;
        if (event == Event::Enter) {
            // Set before the callback: if that callback drops the pair, this side is owed an Exit
            // while the other, not yet told, is not.
            pair.entered |= side;
        } else if (!(pair.entered & side)) {
            continue;
        }
        Collider& self = side == kSideA ? *pair.a : *pair.b;
        Collider& other = side == kSideA ? *pair.b : *pair.a;
        if (pair.trigger) {
            Deliver(self, [&](Component& component) {
                switch (event) {
                    case Event::Enter:
                        component.OnTriggerEnter(other);
                        break;
                    case Event::Stay:
                        component.OnTriggerStay(other);
                        break;
                    case Event::Exit:
                        component.OnTriggerExit(other);
                        break;
                }
            });
        } else {
            RaiseCollision(event, self, other, side == kSideA, firstTouch, touchCount);
        }
    }
}

void ContactReporter::RaiseCollision(Event event, Collider& self, Collider& other, bool selfIsA,
                                     int firstTouch, int touchCount) {
    Collision collision;
    collision.collider = &other;
    collision.rigidbody = other.attachedRigidbody();
    collision.gameObject = &other.gameObject();
    collision.transform = &other.transform();
    const Rigidbody* selfBody = self.attachedRigidbody();
    // A side without a body counts as standing still.
    const Vector3 selfVelocity = selfBody ? selfBody->velocityBeforeStep_ : Vector3::zero;
    const Vector3 otherVelocity =
        collision.rigidbody ? collision.rigidbody->velocityBeforeStep_ : Vector3::zero;
    collision.relativeVelocity = otherVelocity - selfVelocity;
    // Points are stored as seen from a, so side b gets normals and impulses reversed.
    const float sign = selfIsA ? 1.0f : -1.0f;
    for (int t = firstTouch; t < firstTouch + touchCount; ++t) {
        const Touch& touch = touches_[t];
        for (int i = touch.firstPoint; i < touch.firstPoint + touch.pointCount; ++i) {
            const Point& point = points_[i];
            // Summed before the limit is tested: with 20 points the impulse covers all 20, though
            // only 16 are listed.
            collision.impulse += point.impulse * sign;
            if (collision.contactCount == Collision::kMaxContacts) continue;
            collision.contactPoints[collision.contactCount++] = {point.position, point.normal * sign,
                                                                 point.separation, &self, &other};
        }
    }
    Deliver(self, [&](Component& component) {
        switch (event) {
            case Event::Enter:
                component.OnCollisionEnter(collision);
                break;
            case Event::Stay:
                component.OnCollisionStay(collision);
                break;
            case Event::Exit:
                component.OnCollisionExit(collision);
                break;
        }
    });
}

// Ends the pairs that have a collider at or below the object. leaving_ lets DeliverTo reach
// objects there that no longer count as active, and the outer value is restored because a callback
// may start another such exit.
void ContactReporter::ExitPairsWithin(const GameObject& object) {
    const Transform& root = object.transform();
    const Transform* outer = std::exchange(leaving_, &root);
    for (std::vector<Pair>* list : {&pairs_, &ended_}) {
        for (size_t i = 0; i < list->size(); ++i) {
            Pair& pair = (*list)[i];
            if (!pair.a) continue;
            if (!pair.a->transform().IsChildOf(root) && !pair.b->transform().IsChildOf(root)) continue;
            // The stored pair is nulled before the callbacks run, so a nested call cannot find it
            // again; the copy keeps the colliders and entered bits that Raise needs.
            Pair exiting = pair;
            pair.a = pair.b = nullptr;
            Raise(Event::Exit, exiting, 0, 0);
        }
    }
    leaving_ = outer;
}

void ContactReporter::ExitPairsOf(const Collider& collider) {
    for (std::vector<Pair>* list : {&pairs_, &ended_}) {
        for (size_t i = 0; i < list->size(); ++i) {
            Pair& pair = (*list)[i];
            if (pair.a != &collider && pair.b != &collider) continue;
            Pair exiting = pair;
            pair.a = pair.b = nullptr;
            Raise(Event::Exit, exiting, 0, 0);
        }
    }
}

// Drops the collider's pairs without raising any callback, unlike ExitPairsOf.
void ContactReporter::Forget(const Collider& collider) {
    for (std::vector<Pair>* list : {&pairs_, &ended_}) {
        for (Pair& pair : *list) {
            if (pair.a == &collider || pair.b == &collider) pair.a = pair.b = nullptr;
        }
    }
}

// Runs after the last event, since erasing sooner would shift the indices. erase_if keeps the
// order Diff relies on, and emptying ended_ stops later exit calls from finding these pairs again.
void ContactReporter::Compact() {
    std::erase_if(pairs_, [](const Pair& pair) { return !pair.a; });
    ended_.clear();
}

void ContactReporter::Draw(DebugDraw& draw) const {
    static const Color kPoint{1, 0.5f, 0};
    for (const Point& point : points_) {
        draw.Cross(point.position, 0.1f, kPoint);
        draw.Line(point.position, point.position + point.normal * 0.5f, Color::yellow);
    }
}

}  // namespace engine
