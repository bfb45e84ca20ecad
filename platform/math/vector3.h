#pragma once
#include <cassert>
#include <cmath>
#include <limits>

#include "platform/math/mathf.h"

namespace engine {

// A point, direction or extent in world units (metres). Left-handed, y up: +x right, +y up,
// +z forward. Comparisons with == are approximate (squared distance below 1e-10).
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // Below this length a vector counts as zero and normalises to zero.
    static constexpr float kNormalizeEpsilon = 0.00001f;

    constexpr Vector3() = default;
    constexpr Vector3(float x, float y, float z) : x(x), y(y), z(z) {}

    static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 back() { return {0.0f, 0.0f, -1.0f}; }
    static constexpr Vector3 positiveInfinity() {
        return {Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
    }
    static constexpr Vector3 negativeInfinity() {
        return {Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity};
    }

    // Components by index: 0 = x, 1 = y, 2 = z.
    float& operator[](int i) {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }
    float operator[](int i) const {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }

    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit vector in the same direction, or zero when the length is 0.00001 or less.
    Vector3 normalized() const {
        float m = magnitude();
        if (m > kNormalizeEpsilon)
            return {x / m, y / m, z / m};
        return zero();
    }
    void Normalize() { *this = normalized(); }
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) { return *this = *this + o; }
    Vector3& operator-=(const Vector3& o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    Vector3& operator/=(float s) { return *this = *this / s; }
    bool operator==(const Vector3& o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
    bool operator!=(const Vector3& o) const { return !(*this == o); }

    static float Dot(const Vector3& a, const Vector3& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    // Component formula: Cross(forward, right) == up.
    static Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
    static Vector3 Normalize(const Vector3& v) { return v.normalized(); }
    static Vector3 Scale(const Vector3& a, const Vector3& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    static Vector3 Min(const Vector3& a, const Vector3& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static Vector3 Max(const Vector3& a, const Vector3& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }

    static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        return a + (b - a) * t;
    }
    // t is clamped to [0, 1].
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // Turns the direction of a towards b by the fraction t of the angle between them while the
    // length goes linearly from |a| to |b|; t is clamped to [0, 1].
    static Vector3 Slerp(const Vector3& a, const Vector3& b, float t);
    // Steps current towards target by at most maxDelta metres without overshooting.
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
        Vector3 delta = target - current;
        float distance = delta.magnitude();
        if (distance == 0.0f || (maxDelta >= 0.0f && distance <= maxDelta))
            return target;
        return current + delta / distance * maxDelta;
    }

    // Unsigned angle between the two directions in degrees, in [0, 180]; 0 if either is zero.
    static float Angle(const Vector3& from, const Vector3& to) {
        float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denominator < 1e-15f)
            return 0.0f;
        float cosine = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
        return std::acos(cosine) * Mathf::Rad2Deg;
    }
    // Angle in degrees, positive when turning from -> to is a positive rotation about axis
    // (so SignedAngle(forward, right, up) == 90), in [-180, 180].
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
        float sign = Dot(axis, Cross(from, to)) >= 0.0f ? 1.0f : -1.0f;
        return Angle(from, to) * sign;
    }

    // Component of v along onNormal (any length); zero if onNormal is zero.
    static Vector3 Project(const Vector3& v, const Vector3& onNormal) {
        float sqr = onNormal.sqrMagnitude();
        if (sqr < 1e-15f)
            return zero();
        return onNormal * (Dot(v, onNormal) / sqr);
    }
    // v with its component along planeNormal removed.
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
        return v - Project(v, planeNormal);
    }
    // Mirrors direction off the plane with the given unit normal.
    static Vector3 Reflect(const Vector3& direction, const Vector3& normal) {
        return direction - normal * (2.0f * Dot(normal, direction));
    }
    // v shortened to maxLength if longer.
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
        float sqr = v.sqrMagnitude();
        if (sqr <= maxLength * maxLength)
            return v;
        return v * (maxLength / std::sqrt(sqr));
    }
};

constexpr Vector3 operator*(float s, const Vector3& v) {
    return v * s;
}

inline Vector3 Vector3::Slerp(const Vector3& a, const Vector3& b, float t) {
    t = Mathf::Clamp01(t);
    float lengthA = a.magnitude();
    float lengthB = b.magnitude();
    if (lengthA <= kNormalizeEpsilon || lengthB <= kNormalizeEpsilon)
        return LerpUnclamped(a, b, t);
    Vector3 from = a / lengthA;
    Vector3 to = b / lengthB;
    float cosine = Mathf::Clamp(Dot(from, to), -1.0f, 1.0f);
    // Unit vector perpendicular to from in the plane of the turn; any perpendicular will do when
    // the two are opposite.
    Vector3 perpendicular = (to - from * cosine).normalized();
    if (perpendicular == zero()) {
        if (cosine > 0.0f)
            return from * Mathf::LerpUnclamped(lengthA, lengthB, t);
        perpendicular = Cross(from, std::fabs(from.x) < 0.9f ? right() : up()).normalized();
    }
    float angle = std::acos(cosine) * t;
    Vector3 direction = from * std::cos(angle) + perpendicular * std::sin(angle);
    return direction * Mathf::LerpUnclamped(lengthA, lengthB, t);
}

}  // namespace engine
