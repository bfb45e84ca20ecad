#pragma once
#include "platform/math/vector3.h"

namespace engine {

// A rotation as a unit quaternion (x, y, z imaginary, w real). Rotations follow the left-handed,
// y-up frame: a positive angle about +y turns +z towards +x, about +x turns +z towards -y.
// Euler angles are degrees applied z first, then x, then y (q = qy * qx * qz).
// == treats q and -q as the same rotation: |dot| > 1 - 1e-6, i.e. within about 0.16 degrees.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    // Degrees about z, then x, then y.
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& degrees) {
        return Euler(degrees.x, degrees.y, degrees.z);
    }
    // Euler angles in degrees, each in [0, 360), such that Euler(eulerAngles()) is this rotation.
    // At +-90 degrees pitch, where y and z turn about the same axis, z is reported as 0.
    Vector3 eulerAngles() const;

    // Rotation of degrees about axis (any length); identity for a zero axis.
    static Quaternion AngleAxis(float degrees, const Vector3& axis);
    // Angle in degrees, in [0, 360], and unit axis; the axis is +x for the identity.
    void ToAngleAxis(float& degrees, Vector3& axis) const;
    // Points +z along forward and +y as close to up as possible. Identity for a zero forward;
    // when forward is parallel to up, the shortest turn from +z to forward.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
    // Shortest rotation taking direction from onto direction to; identity if either is zero.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);

    static float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Unit quaternion; identity for a (near) zero quaternion.
    static Quaternion Normalize(const Quaternion& q);
    Quaternion normalized() const { return Normalize(*this); }
    // The opposite rotation.
    static Quaternion Inverse(const Quaternion& q);
    // Angle in degrees, in [0, 180], of the rotation taking a to b.
    static float Angle(const Quaternion& a, const Quaternion& b);

    // Component-wise blend along the shorter arc, renormalised; t is clamped to [0, 1].
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Constant-speed blend along the shorter arc; t is clamped to [0, 1].
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Turns from towards to by at most maxDegrees without overshooting.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);

    // Applies b first, then this.
    Quaternion operator*(const Quaternion& b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
                w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    // Rotates v; assumes a unit quaternion.
    Vector3 operator*(const Vector3& v) const {
        Vector3 u{x, y, z};
        Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }
    bool operator==(const Quaternion& o) const { return std::fabs(Dot(*this, o)) > 1.0f - 1e-6f; }
    bool operator!=(const Quaternion& o) const { return !(*this == o); }
};

}  // namespace engine
