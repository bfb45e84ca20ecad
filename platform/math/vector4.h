/*
 * Implements four-component float arithmetic as a small value type held entirely in this header.
 * The binary operators build new values, and the compound ones assign those results back, so each
 * formula exists once. Length, normalisation, distance and equality all go through sqrMagnitude(),
 * which counts w like any other component. The zero-length threshold is shared with Vector3.
 */
#pragma once
#include <cassert>
#include <cmath>

#include "platform/math/mathf.h"
#include "platform/math/vector3.h"

namespace engine {

// Four floats: homogeneous points (w = 1), directions (w = 0) and matrix columns. Comparisons
// with == are approximate (squared distance below 1e-10).
struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    // Defaults to 0, so a default-constructed value equals zero() and is a direction rather than a
    // point.
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    constexpr Vector4(const Vector3& v, float w) : x(v.x), y(v.y), z(v.z), w(w) {}

    static constexpr Vector4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Vector4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

    // Drops w.
    constexpr Vector3 xyz() const { return {x, y, z}; }

    // Components by index: 0 = x ... 3 = w.
    float& operator[](int i) {
        assert(i >= 0 && i < 4);
        // Yields a reference, so v[3] = 1.0f writes w.
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }
    float operator[](int i) const {
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }

    float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit vector in the same direction, or zero when the length is 0.00001 or less.
    Vector4 normalized() const {
        float m = magnitude();
        // Keeps the division away from tiny lengths; a NaN length also fails this test and gives
        // zero. Since w counts, (0, 3, 0, 4) has length 5 and becomes (0, 0.6, 0, 0.8).
        if (m > Vector3::kNormalizeEpsilon)
            return *this / m;
        return zero();
    }
    void Normalize() { *this = normalized(); }

    constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vector4 operator+(const Vector4& o) const {
        return {x + o.x, y + o.y, z + o.z, w + o.w};
    }
    constexpr Vector4 operator-(const Vector4& o) const {
        return {x - o.x, y - o.y, z - o.z, w - o.w};
    }
    constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Vector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    Vector4& operator+=(const Vector4& o) { return *this = *this + o; }
    Vector4& operator-=(const Vector4& o) { return *this = *this - o; }
    Vector4& operator*=(float s) { return *this = *this * s; }
    Vector4& operator/=(float s) { return *this = *this / s; }
    // Not transitive: x values 0, 0.000008 and 0.000016 match their neighbours, but the outer two
    // differ. NaN never compares equal.
    bool operator==(const Vector4& o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
    bool operator!=(const Vector4& o) const { return !(*this == o); }

    static float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Distance(const Vector4& a, const Vector4& b) { return (a - b).magnitude(); }
    static Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
        // Extrapolates outside [0, 1]: from 2 to 6 with t = 1.5 gives 8.
        return a + (b - a) * t;
    }
    // t is clamped to [0, 1].
    static Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
};

// Lets the scalar stand on the left, which a member operator cannot.
constexpr Vector4 operator*(float s, const Vector4& v) {
    return v * s;
}

}  // namespace engine
