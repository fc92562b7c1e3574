// Axis-aligned 2D rectangles (screen and widget space): position of the min corner and size.
#pragma once

#include "platform/engine/Vector.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    constexpr float xMin() const { return Mathf::Min(x, x + width); }
    constexpr float xMax() const { return Mathf::Max(x, x + width); }
    constexpr float yMin() const { return Mathf::Min(y, y + height); }
    constexpr float yMax() const { return Mathf::Max(y, y + height); }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }

    // Min edges inside, max edges outside, so neighbouring rects never both contain a point.
    constexpr bool Contains(Vector2 point) const {
        return point.x >= xMin() && point.x < xMax() && point.y >= yMin() && point.y < yMax();
    }
    // True when the interiors share some area (touching edges do not overlap).
    constexpr bool Overlaps(const Rect& other) const {
        return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin() &&
               other.yMin() < yMax();
    }

    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace engine
