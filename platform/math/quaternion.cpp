#include "platform/math/quaternion.h"

#include <cmath>

namespace engine {
namespace {

// Quaternion with the given orthonormal basis as its rotated x, y and z axes.
Quaternion FromBasis(const Vector3& right, const Vector3& up, const Vector3& forward) {
    float trace = right.x + up.y + forward.z;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        return {(up.z - forward.y) / s, (forward.x - right.z) / s, (right.y - up.x) / s, 0.25f * s};
    }
    if (right.x >= up.y && right.x >= forward.z) {
        float s = std::sqrt(1.0f + right.x - up.y - forward.z) * 2.0f;
        return {0.25f * s, (up.x + right.y) / s, (forward.x + right.z) / s, (up.z - forward.y) / s};
    }
    if (up.y >= forward.z) {
        float s = std::sqrt(1.0f + up.y - right.x - forward.z) * 2.0f;
        return {(up.x + right.y) / s, 0.25f * s, (forward.y + up.z) / s, (forward.x - right.z) / s};
    }
    float s = std::sqrt(1.0f + forward.z - right.x - up.y) * 2.0f;
    return {(forward.x + right.z) / s, (forward.y + up.z) / s, 0.25f * s, (right.y - up.x) / s};
}

// Wraps degrees into [0, 360); the final check catches -tiny + 360 rounding up to 360.
float WrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
    float hx = x * Mathf::Deg2Rad * 0.5f;
    float hy = y * Mathf::Deg2Rad * 0.5f;
    float hz = z * Mathf::Deg2Rad * 0.5f;
    Quaternion qx{std::sin(hx), 0.0f, 0.0f, std::cos(hx)};
    Quaternion qy{0.0f, std::sin(hy), 0.0f, std::cos(hy)};
    Quaternion qz{0.0f, 0.0f, std::sin(hz), std::cos(hz)};
    return qy * qx * qz;
}

Vector3 Quaternion::eulerAngles() const {
    Quaternion q = normalized();
    // Rotation matrix entries m<row><col> of R = Ry * Rx * Rz.
    float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    float m01 = 2.0f * (q.x * q.y - q.w * q.z);
    float m10 = 2.0f * (q.x * q.y + q.w * q.z);
    float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    float m12 = 2.0f * (q.y * q.z - q.w * q.x);
    float m20 = 2.0f * (q.x * q.z - q.w * q.y);
    float m21 = 2.0f * (q.y * q.z + q.w * q.x);
    // Row 1 of R is (cos x sin z, cos x cos z, -sin x).
    float cosX = std::sqrt(m10 * m10 + m11 * m11);
    float pitch = std::atan2(-m12, cosX);
    // Near the pole z and y turn about the same axis; z = 0 leaves all of it to y.
    float roll = cosX > 1e-5f ? std::atan2(m10, m11) : 0.0f;
    // Column 0 of R * Rz(-roll) is (cos y, 0, -sin y) whatever the pitch, so y stays
    // well-conditioned and absorbs any error in roll near the pole.
    float c = std::cos(roll);
    float s = std::sin(roll);
    float yaw = std::atan2(-(c * m20 - s * m21), c * m00 - s * m01);
    return {WrapDegrees(pitch * Mathf::Rad2Deg), WrapDegrees(yaw * Mathf::Rad2Deg),
            WrapDegrees(roll * Mathf::Rad2Deg)};
}

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis) {
    Vector3 unit = axis.normalized();
    if (unit == Vector3::zero())
        return identity();
    float half = degrees * Mathf::Deg2Rad * 0.5f;
    Vector3 v = unit * std::sin(half);
    return {v.x, v.y, v.z, std::cos(half)};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
    Quaternion q = normalized();
    float cosHalf = Mathf::Clamp(q.w, -1.0f, 1.0f);
    degrees = 2.0f * std::acos(cosHalf) * Mathf::Rad2Deg;
    axis = Vector3{q.x, q.y, q.z}.normalized();
    if (axis == Vector3::zero())
        axis = Vector3::right();
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = forward.normalized();
    if (f == Vector3::zero())
        return identity();
    Vector3 right = Vector3::Cross(up, f).normalized();
    if (right == Vector3::zero())
        return FromToRotation(Vector3::forward(), f);
    return FromBasis(right, Vector3::Cross(f, right), f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = from.normalized();
    Vector3 b = to.normalized();
    if (a == Vector3::zero() || b == Vector3::zero())
        return identity();
    float cosine = Vector3::Dot(a, b);
    if (cosine < -1.0f + 1e-6f) {
        // Opposite directions: half a turn about any perpendicular axis.
        Vector3 axis = Vector3::Cross(a, std::fabs(a.x) < 0.9f ? Vector3::right() : Vector3::up());
        return AngleAxis(180.0f, axis);
    }
    // Half-angle form: (cross, 1 + cos) normalised is the rotation by the angle between them.
    Vector3 axis = Vector3::Cross(a, b);
    return Normalize({axis.x, axis.y, axis.z, 1.0f + cosine});
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
    float length = std::sqrt(Dot(q, q));
    if (length < Vector3::kNormalizeEpsilon)
        return identity();
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
    float sqr = Dot(q, q);
    if (sqr == 0.0f)
        return identity();
    return {-q.x / sqr, -q.y / sqr, -q.z / sqr, q.w / sqr};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // atan2 of the relative rotation keeps precision for small angles where acos would not.
    Quaternion r = Inverse(a.normalized()) * b.normalized();
    float sinHalf = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return 2.0f * std::atan2(sinHalf, std::fabs(r.w)) * Mathf::Rad2Deg;
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    return Normalize({a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t,
                      a.z + (sign * b.z - a.z) * t, a.w + (sign * b.w - a.w) * t});
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    float cosine = Dot(a, b);
    Quaternion end = b;
    if (cosine < 0.0f) {
        cosine = -cosine;
        end = {-b.x, -b.y, -b.z, -b.w};
    }
    // Nearly equal rotations: sin(angle) is too small to divide by and lerp is exact enough.
    if (cosine > 0.9995f)
        return LerpUnclamped(a, end, t);
    float angle = std::acos(cosine);
    float sinAngle = std::sin(angle);
    float wa = std::sin((1.0f - t) * angle) / sinAngle;
    float wb = std::sin(t * angle) / sinAngle;
    return Normalize({a.x * wa + end.x * wb, a.y * wa + end.y * wb, a.z * wa + end.z * wb,
                      a.w * wa + end.w * wb});
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to,
                                     float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f)
        return to;
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegrees / angle));
}

}  // namespace engine
