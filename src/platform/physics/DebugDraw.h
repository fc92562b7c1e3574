// Debug drawing: the physics and navigation layers describe what they do (casts, contacts, wheel
// hits, collider outlines, navigation-mesh edges) as coloured lines to a sink the renderer provides.
// Nothing is drawn unless a sink is installed; each category can be switched off on the sink.
#pragma once

#include <cstdint>

#include "platform/engine/Color.h"
#include "platform/engine/Vector.h"

namespace engine {

class DebugDraw {
public:
    enum Category : uint32_t {
        Casts = 1u << 0,      // rays and sphere sweeps, with their hits
        Contacts = 1u << 1,   // contact points and normals after each step
        WheelHits = 1u << 2,  // suspension rays, ground hits and tyre forces
        Colliders = 1u << 3,  // collider outlines (drawn on request)
        NavEdges = 1u << 4,   // navigation-mesh outlines (drawn on request)
        All = 0xFFFFFFFFu,
    };

    virtual ~DebugDraw() = default;
    virtual void Line(Vector3 from, Vector3 to, Color color) = 0;

    // Shapes made of lines.
    void Cross(Vector3 at, float size, Color color);
    void WireSphere(Vector3 center, float radius, Color color);

    bool Wants(Category category) const { return (categories & category) != 0; }
    uint32_t categories = All;
};

}  // namespace engine
