#pragma once
#include "platform/math/math.h"

namespace engine {

// An axis-aligned rectangle: x, y of the lower-left corner and its width and height (>= 0).
// Screen rectangles are in pixels from the bottom-left corner; texture rectangles in 0..1.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height)
        : x(x), y(y), width(width), height(height) {}

    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 size() const { return {width, height}; }
    // Edges included.
    bool Contains(const Vector2& point) const {
        return point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height;
    }
};

}  // namespace engine
