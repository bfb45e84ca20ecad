/*
 * Pins down the numeric behaviour of Vector2, Vector3 and Vector4: where a length counts as zero,
 * when two vectors count as equal, which way angles turn and where interpolation is clamped. The
 * tests share no state, and several run a table of cases through one loop. EXPECT_EQ on Vector2
 * and Vector3 goes through their own operator==, which tolerates a distance of just under 1e-5, so
 * those checks are not bitwise. The equality tests therefore support the others: a looser
 * operator== would weaken them without any failure.
 */
#include <limits>

#include <gtest/gtest.h>

#include "tests/platform/math/math_test_util.h"

namespace engine {
namespace {

using test::Near;

// The limit is strict: a length of 0.00001 still gives zero, while 0.000011 gives a full unit
// vector. The member, the static and the in-place form must agree on each row, so a change to the
// limit has to reach all three.
TEST(Vector3Test, NormalizesOnlyAboveOneHundredThousandth) {
    struct Case {
        Vector3 v;
        Vector3 expected;
    };
    const Case cases[] = {
        {{0.00001f, 0.0f, 0.0f}, Vector3::zero()},
        {{0.0f, -0.000009f, 0.0f}, Vector3::zero()},
        {{0.0f, 0.0f, 0.000011f}, Vector3::forward()},
        {{3.0f, 0.0f, 4.0f}, {0.6f, 0.0f, 0.8f}},
        {Vector3::zero(), Vector3::zero()},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(c.v.normalized(), c.expected)) << ::testing::PrintToString(c.v);
        EXPECT_TRUE(Near(Vector3::Normalize(c.v), c.expected));
        Vector3 inPlace = c.v;
        inPlace.Normalize();
        EXPECT_TRUE(Near(inPlace, c.expected));
    }
}

// The tolerance applies to the distance as a whole, not to each component. Three offsets of
// 0.000006 are individually smaller than the accepted 0.000009, yet their squares add up to
// 1.08e-10 and the vectors differ. Equality is therefore not transitive: 0 equals 0.000009 and
// that equals 0.000018, but 0 does not equal 0.000018.
TEST(Vector3Test, EqualityUsesSquaredDistanceBelowOneTenBillionth) {
    struct Case {
        Vector3 a;
        Vector3 b;
        bool equal;
    };
    const Case cases[] = {
        {{1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}, true},
        {{0.0f, 0.0f, 0.0f}, {0.000009f, 0.0f, 0.0f}, true},             // 0.81e-10
        {{0.0f, 0.0f, 0.0f}, {0.000011f, 0.0f, 0.0f}, false},            // 1.21e-10
        {{0.0f, 0.0f, 0.0f}, {0.000007f, 0.000007f, 0.0f}, true},        // 0.98e-10
        {{0.0f, 0.0f, 0.0f}, {0.000006f, 0.000006f, 0.000006f}, false},  // 1.08e-10
        {{5.0f, 5.0f, 5.0f}, {5.0f, 5.0f, 5.001f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << ::testing::PrintToString(c.b);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

// The three axis products fix the cyclic order right, up, forward; swapping the operands would
// flip each sign. The last row checks the formula on mixed values: 2*6-3*5 = -3, 3*4-1*6 = 6,
// 1*5-2*4 = -3.
TEST(Vector3Test, CrossFollowsComponentFormula) {
    EXPECT_EQ(Vector3::Cross(Vector3::forward(), Vector3::right()), Vector3::up());
    EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
    EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
    EXPECT_EQ(Vector3::Cross({1, 2, 3}, {4, 5, 6}), Vector3(-3, 6, -3));
}

TEST(Vector3Test, AngleAndSignedAngle) {
    struct Case {
        Vector3 from;
        Vector3 to;
        Vector3 axis;
        float signedDegrees;
    };
    const Case cases[] = {
        // Turning forward to right is a positive turn about up in this left-handed frame.
        {Vector3::forward(), Vector3::right(), Vector3::up(), 90.0f},
        {Vector3::right(), Vector3::forward(), Vector3::up(), -90.0f},
        {Vector3::forward(), Vector3::right(), Vector3::down(), -90.0f},
        {Vector3::forward(), {1.0f, 0.0f, 1.0f}, Vector3::up(), 45.0f},
        {{0.0f, 0.0f, 2.0f}, {0.0f, -5.0f, 5.0f}, Vector3::right(), 45.0f},
        // Opposite directions have a zero cross product, which counts as positive.
        {Vector3::forward(), Vector3::back(), Vector3::up(), 180.0f},
        {Vector3::zero(), Vector3::right(), Vector3::up(), 0.0f},
        // Both tiny: the length product falls below 1e-15.
        {{1e-8f, 0.0f, 0.0f}, {0.0f, 0.0f, 1e-8f}, Vector3::up(), 0.0f},
        // One tiny, one unit: still measurable.
        {{0.0f, 0.0f, 1e-7f}, Vector3::right(), Vector3::up(), 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.from) + " -> " + ::testing::PrintToString(c.to));
        EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, c.axis), c.signedDegrees, 1e-3f);
        // The unsigned angle ignores the axis, so it must equal the size of the signed one in
        // every row, including the degenerate rows that give 0.
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), std::fabs(c.signedDegrees), 1e-3f);
    }
}

// Direction and length are interpolated separately. Halfway from length 2 to length 4 over a right
// angle gives the 45 degree direction (h, 0, h) with length 3, where a straight blend would be
// shorter. Values of t outside 0 to 1 are clamped to the end points. A zero vector has no
// direction to turn from, and the result is then the plain linear blend.
TEST(Vector3Test, SlerpTurnsDirectionAndInterpolatesLength) {
    struct Case {
        Vector3 a;
        Vector3 b;
        float t;
        Vector3 expected;
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {Vector3::forward() * 2.0f, Vector3::right() * 4.0f, 0.5f, Vector3(h, 0, h) * 3.0f},
        {Vector3::forward() * 2.0f, Vector3::right() * 4.0f, 2.0f, Vector3::right() * 4.0f},
        {Vector3::forward() * 2.0f, Vector3::right() * 4.0f, -1.0f, Vector3::forward() * 2.0f},
        {Vector3::up(), Vector3::forward(), 1.0f / 3.0f, {0.0f, 0.8660254f, 0.5f}},
        {Vector3::forward(), Vector3::forward() * 3.0f, 0.5f, Vector3::forward() * 2.0f},
        {Vector3::zero(), Vector3::right() * 2.0f, 0.5f, Vector3::right()},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(Vector3::Slerp(c.a, c.b, c.t), c.expected)) << "t = " << c.t;
    }
}

// Opposite directions leave the plane of the turn undefined, so the test does not fix which
// perpendicular is chosen. It only asks for the halfway length, (1 + 3) / 2 = 2, and a right angle
// to the start. A linear blend would pass back through the origin and fail both.
TEST(Vector3Test, SlerpBetweenOppositeDirectionsStaysOnTheArc) {
    Vector3 mid = Vector3::Slerp(Vector3::forward(), Vector3::back() * 3.0f, 0.5f);
    EXPECT_NEAR(mid.magnitude(), 2.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(mid, Vector3::forward()), 0.0f, 1e-5f);
}

TEST(Vector3Test, MoveTowardsNeverOvershoots) {
    struct Case {
        Vector3 current;
        Vector3 target;
        float maxDelta;
        Vector3 expected;
    };
    const Case cases[] = {
        {Vector3::zero(), {3, 4, 0}, 1.0f, {0.6f, 0.8f, 0}},
        {Vector3::zero(), {3, 4, 0}, 5.0f, {3, 4, 0}},
        {Vector3::zero(), {3, 4, 0}, 100.0f, {3, 4, 0}},
        {{1, 1, 1}, {1, 1, 1}, 0.0f, {1, 1, 1}},
        // A negative step backs away from the target.
        {Vector3::zero(), Vector3::right(), -1.0f, Vector3::left()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Vector3::MoveTowards(c.current, c.target, c.maxDelta), c.expected)
            << "maxDelta = " << c.maxDelta;
    }
}

TEST(Vector3Test, ProjectionAndReflection) {
    EXPECT_EQ(Vector3::Project({1, 2, 3}, {0, 2, 0}), Vector3(0, 2, 0));
    // The dot product is 3 and the squared length of the normal is 2, so the result is 1.5 * (1,
    // 1, 0). The normal need not be unit length, and a zero normal gives zero instead of dividing
    // by zero.
    EXPECT_EQ(Vector3::Project({1, 2, 3}, {1, 1, 0}), Vector3(1.5f, 1.5f, 0));
    EXPECT_EQ(Vector3::Project({1, 2, 3}, Vector3::zero()), Vector3::zero());
    EXPECT_EQ(Vector3::ProjectOnPlane({1, 2, 3}, {0, 5, 0}), Vector3(1, 0, 3));
    EXPECT_EQ(Vector3::Reflect({1, -1, 0}, Vector3::up()), Vector3(1, 1, 0));
    EXPECT_EQ(Vector3::Reflect({0, 0, 2}, Vector3::back()), Vector3(0, 0, -2));
}

TEST(Vector3Test, ClampMagnitudeAndLerpClamping) {
    // The length is 5, so a limit of 2.5 halves the vector; a limit above the length leaves it as
    // it is.
    EXPECT_EQ(Vector3::ClampMagnitude({3, 4, 0}, 2.5f), Vector3(1.5f, 2, 0));
    EXPECT_EQ(Vector3::ClampMagnitude({3, 4, 0}, 6.0f), Vector3(3, 4, 0));
    EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {2, 4, 6}, 0.5f), Vector3(1, 2, 3));
    EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {2, 4, 6}, 1.5f), Vector3(2, 4, 6));
    EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {2, 4, 6}, -1.0f), Vector3(0, 0, 0));
    EXPECT_EQ(Vector3::LerpUnclamped({0, 0, 0}, {2, 4, 6}, 1.5f), Vector3(3, 6, 9));
}

TEST(Vector3Test, ComponentWiseHelpersAndIndexing) {
    EXPECT_EQ(Vector3::Scale({1, 2, 3}, {4, -5, 6}), Vector3(4, -10, 18));
    EXPECT_EQ(Vector3::Min({1, 5, -3}, {2, 4, -6}), Vector3(1, 4, -6));
    EXPECT_EQ(Vector3::Max({1, 5, -3}, {2, 4, -6}), Vector3(2, 5, -3));
    EXPECT_FLOAT_EQ(Vector3::Distance({1, 1, 1}, {4, 5, 1}), 5.0f);
    // Scalar multiplication works from the left as well, and binds before the subtraction: (2, 4,
    // 6) - (0.5, 0.5, 0.5).
    EXPECT_EQ(2.0f * Vector3(1, 2, 3) - Vector3(1, 1, 1) / 2.0f, Vector3(1.5f, 3.5f, 5.5f));

    Vector3 v{1, 2, 3};
    v[1] = 7;
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], 7.0f);
    EXPECT_EQ(v[2], 3.0f);
}

TEST(Vector3Test, IsFiniteRejectsInfinityAndNan) {
    EXPECT_TRUE(Vector3(1, -2, 3).IsFinite());
    EXPECT_FALSE(Vector3::positiveInfinity().IsFinite());
    // One bad component is enough, even when the others are finite.
    EXPECT_FALSE(Vector3(0, std::numeric_limits<float>::quiet_NaN(), 0).IsFinite());
}

// The sign is taken in the XY plane, with no axis argument. Exactly opposite vectors give +180, as
// in Vector3, and a zero vector gives an angle of 0.
TEST(Vector2Test, SignedAngleIsPositiveCounterClockwise) {
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right(), Vector2::up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::up(), Vector2::right()), -90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right(), Vector2::left()), 180.0f, 1e-4f);
    EXPECT_NEAR(Vector2::Angle({1, 1}, {-1, 1}), 90.0f, 1e-4f);
    EXPECT_EQ(Vector2::Angle(Vector2::zero(), Vector2::up()), 0.0f);
}

// Repeats the Vector3 limits, so changing a threshold in one type alone makes one of the two tests
// fail.
TEST(Vector2Test, SharesVector3Rules) {
    EXPECT_EQ(Vector2(0.00001f, 0.0f).normalized(), Vector2::zero());
    EXPECT_EQ(Vector2(3, 4).normalized(), Vector2(0.6f, 0.8f));
    EXPECT_TRUE(Vector2(0, 0) == Vector2(0.000009f, 0));
    EXPECT_FALSE(Vector2(0, 0) == Vector2(0.000011f, 0));
    EXPECT_EQ(Vector2::MoveTowards({0, 0}, {3, 4}, 1.0f), Vector2(0.6f, 0.8f));
    EXPECT_EQ(Vector2::MoveTowards({0, 0}, {3, 4}, 9.0f), Vector2(3, 4));
    EXPECT_EQ(Vector2::Lerp({0, 0}, {2, 4}, 2.0f), Vector2(2, 4));
    EXPECT_FLOAT_EQ(Vector2::Dot({1, 2}, {3, -4}), -5.0f);
}

TEST(Vector2Test, ConvertsThroughTheXyPlane) {
    EXPECT_EQ(Vector2::FromXY({1, 2, 3}), Vector2(1, 2));
    EXPECT_EQ(Vector2(1, 2).ToVector3(), Vector3(1, 2, 0));
}

TEST(Vector4Test, Arithmetic) {
    Vector4 a{1, 2, 3, 4};
    Vector4 b{4, 3, 2, 1};
    EXPECT_FLOAT_EQ(Vector4::Dot(a, b), 20.0f);
    EXPECT_EQ(Vector4::Lerp(a, b, 0.5f), Vector4(2.5f, 2.5f, 2.5f, 2.5f));
    EXPECT_EQ(Vector4::Lerp(a, b, 3.0f), b);
    EXPECT_FLOAT_EQ(Vector4(1, 1, 1, 1).magnitude(), 2.0f);
    EXPECT_EQ(Vector4(0, 0, 0, 2).normalized(), Vector4(0, 0, 0, 1));
    // The zero limit counts w like the other components.
    EXPECT_EQ(Vector4(0, 0, 0, 0.00001f).normalized(), Vector4::zero());
    EXPECT_EQ(Vector4(Vector3(1, 2, 3), 1).xyz(), Vector3(1, 2, 3));
}

}  // namespace
}  // namespace engine
