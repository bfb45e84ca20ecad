#pragma once
#include <cassert>
#include <cmath>

#include "platform/math/mathf.h"
#include "platform/math/vector3.h"

namespace engine {

// A point or direction in the plane (metres on screen-like or ground layouts): +x right, +y up.
// Comparisons with == are approximate (squared distance below 1e-10).
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x, float y) : x(x), y(y) {}

    static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 one() { return {1.0f, 1.0f}; }
    static constexpr Vector2 up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 right() { return {1.0f, 0.0f}; }

    // Drops z.
    static constexpr Vector2 FromXY(const Vector3& v) { return {v.x, v.y}; }
    // z = 0.
    constexpr Vector3 ToVector3() const { return {x, y, 0.0f}; }

    // Components by index: 0 = x, 1 = y.
    float& operator[](int i) {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }
    float operator[](int i) const {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }

    float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit vector in the same direction, or zero when the length is 0.00001 or less.
    Vector2 normalized() const {
        float m = magnitude();
        if (m > Vector3::kNormalizeEpsilon)
            return {x / m, y / m};
        return zero();
    }
    void Normalize() { *this = normalized(); }
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y); }

    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(const Vector2& o) { return *this = *this + o; }
    Vector2& operator-=(const Vector2& o) { return *this = *this - o; }
    Vector2& operator*=(float s) { return *this = *this * s; }
    Vector2& operator/=(float s) { return *this = *this / s; }
    bool operator==(const Vector2& o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
    bool operator!=(const Vector2& o) const { return !(*this == o); }

    static float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static float Distance(const Vector2& a, const Vector2& b) { return (a - b).magnitude(); }
    static Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    static Vector2 Min(const Vector2& a, const Vector2& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
    }
    static Vector2 Max(const Vector2& a, const Vector2& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
    }
    static Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
        return a + (b - a) * t;
    }
    // t is clamped to [0, 1].
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // Steps current towards target by at most maxDelta without overshooting.
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDelta) {
        Vector2 delta = target - current;
        float distance = delta.magnitude();
        if (distance == 0.0f || (maxDelta >= 0.0f && distance <= maxDelta))
            return target;
        return current + delta / distance * maxDelta;
    }
    // v shortened to maxLength if longer.
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
        float sqr = v.sqrMagnitude();
        if (sqr <= maxLength * maxLength)
            return v;
        return v * (maxLength / std::sqrt(sqr));
    }
    // Unsigned angle in degrees, in [0, 180]; 0 if either vector is zero.
    static float Angle(const Vector2& from, const Vector2& to) {
        float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (denominator < 1e-15f)
            return 0.0f;
        float cosine = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
        return std::acos(cosine) * Mathf::Rad2Deg;
    }
    // Angle in degrees, positive counter-clockwise (right towards up), in [-180, 180].
    static float SignedAngle(const Vector2& from, const Vector2& to) {
        float cross = from.x * to.y - from.y * to.x;
        return Angle(from, to) * (cross >= 0.0f ? 1.0f : -1.0f);
    }
};

constexpr Vector2 operator*(float s, const Vector2& v) {
    return v * s;
}

}  // namespace engine
