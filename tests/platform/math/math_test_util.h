/*
 * Gives the math tests printers for vectors, quaternions and colours, and comparisons that return
 * an AssertionResult, so that EXPECT_TRUE can show both values when it fails. The printers sit in
 * the namespace of the types because GoogleTest finds PrintTo by argument-dependent lookup; in the
 * test namespace below they would not be found. The comparisons print through them.
 */
#pragma once
#include <ostream>

#include <gtest/gtest.h>

#include "platform/math/math.h"

// Readable failure output and tolerance comparisons shared by the math tests.
namespace engine {

inline void PrintTo(const Vector2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(const Vector3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline void PrintTo(const Vector4& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline void PrintTo(const Quaternion& q, std::ostream* os) {
    *os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
inline void PrintTo(const Color& c, std::ostream* os) {
    *os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

}  // namespace engine

namespace engine::test {

inline ::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected,
                                       float tolerance = 1e-5f) {
    // Measures the straight distance between the points, not each component: an error of 1e-5 in
    // both x and y is 1.4e-5 in total and fails the default. The test is written as "within" so
    // that a NaN distance fails.
    if ((actual - expected).magnitude() <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << ::testing::PrintToString(actual) << " is not within " << tolerance << " of "
           << ::testing::PrintToString(expected);
}

// Euler angles compared on the circle, so 359.9999 matches 0.
inline ::testing::AssertionResult NearAngles(const Vector3& actual, const Vector3& expected,
                                             float tolerance = 2e-3f) {
    for (int i = 0; i < 3; ++i) {
        // DeltaAngle takes the short way round, so 359.9999 and 0 differ by 0.0001 degrees. Each
        // angle is judged by itself; two different triples for one rotation do not match, for
        // which SameRotation is the right check.
        if (Mathf::Abs(Mathf::DeltaAngle(actual[i], expected[i])) > tolerance) {
            return ::testing::AssertionFailure()
                   << ::testing::PrintToString(actual) << " is not within " << tolerance
                   << " degrees of " << ::testing::PrintToString(expected);
        }
    }
    return ::testing::AssertionSuccess();
}

// Whether two quaternions turn every axis the same way, independent of sign and of how the
// rotation was written down.
inline ::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b,
                                               float tolerance = 1e-4f) {
    // A rotation is fixed by where it takes the three axes. q and -q take them to the same places,
    // so comparing results ignores the sign. The tolerance is a distance between unit vectors;
    // 1e-4 is about 0.006 degrees.
    for (Vector3 axis : {Vector3::right(), Vector3::up(), Vector3::forward()}) {
        if ((a * axis - b * axis).magnitude() > tolerance) {
            return ::testing::AssertionFailure()
                   << ::testing::PrintToString(a) << " and " << ::testing::PrintToString(b)
                   << " map " << ::testing::PrintToString(axis) << " to "
                   << ::testing::PrintToString(a * axis) << " and "
                   << ::testing::PrintToString(b * axis);
        }
    }
    return ::testing::AssertionSuccess();
}

// 1 for a unit quaternion. Used to notice lost normalisation, which is a separate question from
// which way the rotation turns.
inline float Length(const Quaternion& q) {
    return std::sqrt(Quaternion::Dot(q, q));
}

}  // namespace engine::test
