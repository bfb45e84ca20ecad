/*
 * Stores a box as centre and half-extents and works out its corners on demand for growing, overlap
 * and nearest-point tests. Both Encapsulate overloads go through SetMinMax, which turns corners
 * back into the stored form. The tests rely on extents not being negative.
 */
#pragma once
#include <algorithm>

#include "platform/math/math.h"

namespace engine {

// An axis-aligned box in metres: centre and half-extents (extents >= 0).
struct Bounds {
    Vector3 center;
    Vector3 extents;

    Bounds() = default;
    // Takes the full size: (2, 4, 6) is stored as extents (1, 2, 3).
    Bounds(const Vector3& centre, const Vector3& size) : center(centre), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void SetMinMax(const Vector3& low, const Vector3& high) {
        center = (low + high) * 0.5f;
        extents = (high - low) * 0.5f;
    }
    // Grows the box to take in the point.
    void Encapsulate(const Vector3& point) {
        SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point));
    }
    void Encapsulate(const Bounds& other) {
        SetMinMax(Vector3::Min(min(), other.min()), Vector3::Max(max(), other.max()));
    }
    bool Contains(const Vector3& point) const {
        const Vector3 low = min();
        const Vector3 high = max();
        return point.x >= low.x && point.x <= high.x && point.y >= low.y && point.y <= high.y &&
               point.z >= low.z && point.z <= high.z;
    }
    // Boxes overlap when their ranges meet on all three axes; touching counts, so x ranges 0..1
    // and 1..2 meet.
    bool Intersects(const Bounds& other) const {
        const Vector3 a = min(), b = max(), c = other.min(), d = other.max();
        return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
    }
    // The point of the box nearest to `point` (the point itself when inside).
    Vector3 ClosestPoint(const Vector3& point) const {
        const Vector3 low = min();
        const Vector3 high = max();
        // std::clamp is undefined when low exceeds high, hence the need for extents >= 0.
        return Vector3(std::clamp(point.x, low.x, high.x), std::clamp(point.y, low.y, high.y),
                       std::clamp(point.z, low.z, high.z));
    }
};

}  // namespace engine
