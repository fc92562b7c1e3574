// Turns the contacts of each step into enter, stay and exit callbacks.
//
// Pairs are kept per collider pair. After a step, a pair that touches for the first time raises
// Enter, one that still touches raises Stay and one that stopped touching raises Exit; every Enter
// is matched by exactly one Exit, also when a collider leaves the world while touching (disabled,
// deactivated or destroyed). Each callback reaches the enabled components of the collider's own
// object and, when the collider sits below its body's object, those of the body's object too; the
// side of the collider created first is called first. Module-internal (PhysicsWorld owns one).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Vector.h"

class btDispatcher;

namespace engine {

class Collider;
class DebugDraw;
class GameObject;
class Transform;

class ContactReporter {
public:
    ContactReporter();

    // Reads the contacts Bullet holds after a step and raises the callbacks.
    void Report(btDispatcher& dispatcher, DebugDraw* draw);
    // Raises Exit for the pairs of colliders on `object` or below it (the object is deactivating).
    void ExitPairsWithin(const GameObject& object);
    // Raises Exit for the pairs of one collider (it is being disabled).
    void ExitPairsOf(const Collider& collider);
    // Drops a collider's pairs without callbacks (it leaves the world; its exits were raised).
    void Forget(const Collider& collider);

private:
    enum class Event { Enter, Stay, Exit };
    struct Pair {
        uint64_t key;
        Collider* a;  // the collider created first
        Collider* b;
        bool trigger;
        uint8_t entered;  // the sides Enter reached; a side that never entered hears no Exit
    };
    struct Touch {
        uint64_t key;
        Collider* a;
        Collider* b;
        bool trigger;
        int firstPoint;
        int pointCount;
    };
    struct Point {
        Vector3 position;
        Vector3 normal;   // towards `a`
        Vector3 impulse;  // on `a`
        float separation;
    };
    struct PendingEvent {
        Event event;
        int pair;        // into pairs_ (Enter, Stay) or ended_ (Exit)
        int firstTouch;  // the run of touches_ with the pair's key, for the contact points
        int touchCount;
    };

    void Collect(btDispatcher& dispatcher);
    void Diff();
    void Raise(Event event, Pair& pair, int firstTouch, int touchCount);
    void RaiseCollision(Event event, Collider& self, Collider& other, bool selfIsA, int firstTouch,
                        int touchCount);
    template <typename Call>
    void Deliver(Collider& collider, Call&& call);
    template <typename Call>
    void DeliverTo(GameObject& object, Call&& call);
    void Compact();
    void Draw(DebugDraw& draw) const;

    std::vector<Pair> pairs_;  // touching after the last step, sorted by key
    std::vector<Pair> next_;
    std::vector<Pair> ended_;
    std::vector<Touch> touches_;
    std::vector<Point> points_;
    std::vector<PendingEvent> events_;
    const Transform* leaving_ = nullptr;  // the object whose deactivation raises exits right now
};

}  // namespace engine
