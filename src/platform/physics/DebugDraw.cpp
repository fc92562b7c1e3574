/*
 * Breaks crosses and wire spheres into straight segments, each handed to the virtual Line, so a
 * sink need implement only that; neither shape looks at Wants, which is left to the caller.
 */
#include "platform/physics/DebugDraw.h"

#include <cmath>

namespace engine {

void DebugDraw::Cross(Vector3 at, float size, Color color) {
    const float h = size * 0.5f;
    Line(at - Vector3{h, 0, 0}, at + Vector3{h, 0, 0}, color);
    Line(at - Vector3{0, h, 0}, at + Vector3{0, h, 0}, color);
    Line(at - Vector3{0, 0, h}, at + Vector3{0, 0, h}, color);
}

void DebugDraw::WireSphere(Vector3 center, float radius, Color color) {
    constexpr int kSegments = 16;
    // Sixteen steps of 22.5 degrees: the last segment ends at 16 * kStep, a full turn, which
    // closes the circle.
    constexpr float kStep = 2.0f * Mathf::PI / kSegments;
    for (int i = 0; i < kSegments; ++i) {
        const float a = i * kStep, b = (i + 1) * kStep;
        const float ca = std::cos(a) * radius, sa = std::sin(a) * radius;
        const float cb = std::cos(b) * radius, sb = std::sin(b) * radius;
        Line(center + Vector3{ca, sa, 0}, center + Vector3{cb, sb, 0}, color);
        Line(center + Vector3{ca, 0, sa}, center + Vector3{cb, 0, sb}, color);
        Line(center + Vector3{0, ca, sa}, center + Vector3{0, cb, sb}, color);
    }
}

}  // namespace engine
