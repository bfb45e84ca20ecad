/*
 * Fixes the conventions of Quaternion and checks its operations against them: Euler order and
 * signs, reading angles back, axis and look rotations, interpolation, angles, equality and
 * normalisation. Most results are compared by what the rotation does to vectors, because a
 * quaternion and its negative are the same rotation and several Euler triples can describe it.
 * Where angles themselves are compared, the cases say which of the possible triples is expected.
 * The pole, where pitch is 90 degrees up or down, gets its own tests.
 */
#include <gtest/gtest.h>

#include "tests/platform/math/math_test_util.h"

namespace engine {
namespace {

using test::Near;
using test::NearAngles;
using test::SameRotation;

// Same rotation with opposite sign, used to check that functions do not depend on which of the two
// they are given.
Quaternion Negated(const Quaternion& q) {
    return {-q.x, -q.y, -q.z, -q.w};
}

TEST(QuaternionTest, EulerRotatesBasisVectors) {
    struct Case {
        Vector3 euler;
        Vector3 v;
        Vector3 expected;
    };
    // Each row gives angles in degrees, a vector and where it must end up. In the {90, 90, 90}
    // row, right is rolled to up, pitched to forward and yawed back to right; any other order ends
    // elsewhere.
    const Case cases[] = {
        {{0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
        // Positive yaw turns forward towards right.
        {{0, 90, 0}, Vector3::forward(), Vector3::right()},
        {{0, -90, 0}, Vector3::forward(), Vector3::left()},
        {{0, 180, 0}, Vector3::forward(), Vector3::back()},
        // Positive pitch turns forward down and up forward.
        {{90, 0, 0}, Vector3::forward(), Vector3::down()},
        {{90, 0, 0}, Vector3::up(), Vector3::forward()},
        {{-90, 0, 0}, Vector3::forward(), Vector3::up()},
        // Positive roll turns right towards up.
        {{0, 0, 90}, Vector3::right(), Vector3::up()},
        // Order is z, then x, then y.
        {{90, 0, 90}, Vector3::right(), Vector3::forward()},
        {{90, 90, 0}, Vector3::up(), Vector3::right()},
        {{90, 90, 90}, Vector3::right(), Vector3::right()},
        {{90, 90, 90}, Vector3::forward(), Vector3::down()},
        {{0, 45, 0}, Vector3::forward(), {0.7071068f, 0, 0.7071068f}},
    };
    for (const Case& c : cases) {
        Quaternion q = Quaternion::Euler(c.euler);
        EXPECT_TRUE(Near(q * c.v, c.expected)) << "Euler" << ::testing::PrintToString(c.euler);
        // Composing three axis rotations must not lose unit length.
        EXPECT_NEAR(test::Length(q), 1.0f, 1e-6f);
    }
}

TEST(QuaternionTest, EulerIsYawTimesPitchTimesRoll) {
    // In a product the right operand acts first, so roll is applied first and yaw last, matching
    // the order of a single Euler call.
    Quaternion composed =
        Quaternion::Euler(0, 40, 0) * Quaternion::Euler(25, 0, 0) * Quaternion::Euler(0, 0, 70);
    EXPECT_TRUE(SameRotation(Quaternion::Euler(25, 40, 70), composed));
}

TEST(QuaternionTest, EulerAnglesReadBackExactlyAwayFromThePole) {
    struct Case {
        Vector3 euler;
        Vector3 expected;
    };
    // Angles come back in 0..360, so -10 reads as 350 and 370 as 10. 89.9 is still far enough from
    // the pole for yaw and roll to be told apart.
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{0, 360, 0}, {0, 0, 0}},
        {{370, -370, 720}, {10, 350, 0}},
        {{89.9f, 45, 0}, {89.9f, 45, 0}},
        {{-89.9f, 200, 15}, {270.1f, 200, 15}},
        // Pitch beyond the pole is re-expressed with yaw and roll turned half way round.
        {{180, 0, 0}, {0, 180, 180}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(NearAngles(Quaternion::Euler(c.euler).eulerAngles(), c.expected))
            << "Euler" << ::testing::PrintToString(c.euler);
    }
}

TEST(QuaternionTest, EulerAnglesAtThePoleLeaveRollAtZero) {
    struct Case {
        Vector3 euler;
        Vector3 expected;
    };
    // At +90 pitch roll turns the same way as negative yaw, at -90 as positive yaw.
    const Case cases[] = {
        {{90, 30, 20}, {90, 10, 0}},   {{90, 0, 0}, {90, 0, 0}},     {{-90, 30, 20}, {270, 50, 0}},
        {{270, 30, 20}, {270, 50, 0}}, {{90, 10, 40}, {90, 330, 0}},
    };
    for (const Case& c : cases) {
        Vector3 e = Quaternion::Euler(c.euler).eulerAngles();
        EXPECT_TRUE(NearAngles(e, c.expected)) << "Euler" << ::testing::PrintToString(c.euler);
        // Exact on purpose: roll is set to zero at the pole, not computed to something near it.
        EXPECT_EQ(e.z, 0.0f);
    }
}

TEST(QuaternionTest, EulerAnglesAreInRangeAndReproduceTheRotation) {
    // 89.9, 89.999, 89.9995 and 90 straddle the point where reading back switches to the pole
    // rule, where a jump in the result would show first.
    const float pitches[] = {-180,  -135,    -90,      -89.9f, -45, 0,   30,
                             89.9f, 89.999f, 89.9995f, 90,     135, 180, 270};
    const float yaws[] = {-170, 0, 45, 200, 359.99f};
    const float rolls[] = {-60, 0, 0.001f, 90, 359};
    for (float x : pitches) {
        for (float y : yaws) {
            for (float z : rolls) {
                Quaternion q = Quaternion::Euler(x, y, z);
                Vector3 e = q.eulerAngles();
                SCOPED_TRACE(::testing::PrintToString(Vector3(x, y, z)) + " read back as " +
                             ::testing::PrintToString(e));
                for (int i = 0; i < 3; ++i) {
                    EXPECT_GE(e[i], 0.0f);
                    // Strictly below 360. Adding 360 to a tiny negative angle such as -1e-6 rounds
                    // to exactly 360 in a float, so wrapping once is not enough and that result
                    // must become 0.
                    EXPECT_LT(e[i], 360.0f);
                }
                // Compares rotations instead of angles, since a pitch of 135 is rightly read back
                // as a different triple.
                EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q));
            }
        }
    }
}

TEST(QuaternionTest, AngleAxisRoundTrips) {
    EXPECT_TRUE(
        SameRotation(Quaternion::AngleAxis(90, Vector3::up()), Quaternion::Euler(0, 90, 0)));
    // The axis need not have unit length; (5, 0, 0) works like (1, 0, 0).
    EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(30, {5, 0, 0}), Quaternion::Euler(30, 0, 0)));
    // A zero axis has no direction to turn about, so the angle is ignored.
    EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::zero()), Quaternion::identity());

    float degrees = 0;
    Vector3 axis;
    Quaternion::AngleAxis(120, {1, 1, 0}).ToAngleAxis(degrees, axis);
    EXPECT_NEAR(degrees, 120.0f, 1e-3f);
    // The axis comes back normalised, not in the length it was given.
    EXPECT_TRUE(Near(axis, Vector3(1, 1, 0).normalized()));

    // Without a turn any axis would do; the answer is fixed to right with angle 0, overwriting the
    // values left from the call above.
    Quaternion::identity().ToAngleAxis(degrees, axis);
    EXPECT_EQ(degrees, 0.0f);
    EXPECT_EQ(axis, Vector3::right());
}

TEST(QuaternionTest, LookRotationPointsForwardAndKeepsUpUp) {
    // Lengths vary because only the direction counts. The last one is about 1.1 degrees from
    // straight down, close to the degenerate case but with a level right still defined.
    const Vector3 directions[] = {
        Vector3::forward(), Vector3::right(), Vector3::back(), {1, 0, 1},
        {0, -1, 1},         {-2, 3, -1},      {0.1f, -5, 0},
    };
    for (const Vector3& d : directions) {
        SCOPED_TRACE(::testing::PrintToString(d));
        Quaternion q = Quaternion::LookRotation(d);
        EXPECT_NEAR(test::Length(q), 1.0f, 1e-5f);
        EXPECT_TRUE(Near(q * Vector3::forward(), d.normalized()));
        // Right stays level and up stays on the upper side: no roll.
        EXPECT_NEAR((q * Vector3::right()).y, 0.0f, 1e-5f);
        EXPECT_GT((q * Vector3::up()).y, 0.0f);
    }
    // Down and forward in equal parts is a pitch of 45; left is a yaw of 270.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation({0, -1, 1}), Quaternion::Euler(45, 0, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation({-1, 0, 0}), Quaternion::Euler(0, 270, 0)));
}

TEST(QuaternionTest, LookRotationHonoursCustomUp) {
    // Forward is met exactly and up as closely as that allows; here the two are perpendicular, so
    // both hold.
    Quaternion q = Quaternion::LookRotation(Vector3::forward(), Vector3::right());
    EXPECT_TRUE(Near(q * Vector3::forward(), Vector3::forward()));
    EXPECT_TRUE(Near(q * Vector3::up(), Vector3::right()));
    // An up that is not perpendicular to forward is straightened.
    q = Quaternion::LookRotation(Vector3::forward(), {0, 1, 1});
    EXPECT_TRUE(Near(q * Vector3::up(), Vector3::up()));
}

TEST(QuaternionTest, LookRotationDegenerateDirections) {
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
    // A direction this short, a millionth long, is treated like zero instead of being normalised.
    EXPECT_EQ(Quaternion::LookRotation({0.000001f, 0, 0}), Quaternion::identity());
    // Straight up and down are parallel to the default up, which leaves roll undefined. Only a
    // unit result that points the right way is required; the roll is not pinned down.
    for (Vector3 d : {Vector3(0, 1, 0), Vector3(0, -3, 0)}) {
        Quaternion q = Quaternion::LookRotation(d);
        EXPECT_NEAR(test::Length(q), 1.0f, 1e-5f);
        EXPECT_TRUE(Near(q * Vector3::forward(), d.normalized())) << ::testing::PrintToString(d);
    }
}

TEST(QuaternionTest, FromToRotationTakesFromOntoTo) {
    struct Case {
        Vector3 from;
        Vector3 to;
    };
    // Covers unequal lengths, parallel vectors and opposite ones. For opposite vectors such as up
    // and down the cross product is zero, so it cannot supply the axis and another perpendicular
    // one has to be chosen.
    const Case cases[] = {
        {Vector3::forward(), Vector3::right()}, {{1, 2, 3}, {-3, 0.5f, 2}},
        {Vector3::up(), Vector3::up() * 4.0f},  {Vector3::up(), Vector3::down()},
        {Vector3::right(), {-2, 0, 0}},
    };
    for (const Case& c : cases) {
        Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_NEAR(test::Length(q), 1.0f, 1e-5f);
        EXPECT_TRUE(Near(q * c.from.normalized(), c.to.normalized()))
            << ::testing::PrintToString(c.from) << " -> " << ::testing::PrintToString(c.to);
    }
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(),
                                  Quaternion::FromToRotation(Vector3::forward(), {0, 1, 1})),
                45.0f, 1e-3f);
    // A zero vector gives no direction to start from, hence no rotation.
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero(), Vector3::up()), Quaternion::identity());
}

TEST(QuaternionTest, LerpAndSlerpTakeTheShorterArcAndClamp) {
    const Quaternion a = Quaternion::identity();
    const Quaternion b = Quaternion::Euler(0, 90, 0);
    const Quaternion flippedB = Negated(b);
    // b and its negative must give the same path. Without the sign check, halfway to the negative
    // would follow the 270-degree way round and end at yaw -135 instead of 45.
    for (const Quaternion& target : {b, flippedB}) {
        EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, target, 0.5f), Quaternion::Euler(0, 45, 0)));
        EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, target, 0.5f), Quaternion::Euler(0, 45, 0)));
        // Slerp turns at constant speed, so a quarter of 90 is 22.5. Lerp is not checked here: it
        // mixes components and then normalises, which gives about 21.6. At the middle the two
        // agree by symmetry.
        EXPECT_TRUE(
            SameRotation(Quaternion::Slerp(a, target, 0.25f), Quaternion::Euler(0, 22.5f, 0)));
        EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, target, 2.0f), b));
        EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, target, 2.0f), b));
        EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, target, -1.0f), a));
        EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, target, -1.0f), a));
        // Unclamped, the turn continues past the target: 1.5 * 90 = 135.
        EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, target, 1.5f),
                                 Quaternion::Euler(0, 135, 0)));
        EXPECT_NEAR(test::Length(Quaternion::Lerp(a, target, 0.3f)), 1.0f, 1e-6f);
        // Mixing components shortens or stretches the quaternion, so Lerp has to normalise, beyond
        // the ends as well.
        EXPECT_NEAR(test::Length(Quaternion::LerpUnclamped(a, target, 1.5f)), 1.0f, 1e-6f);
    }
    // Nearly identical rotations take the lerp path without dividing by a tiny sine.
    Quaternion close = Quaternion::Euler(0, 0.01f, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, close, 0.5f), Quaternion::Euler(0, 0.005f, 0)));
}

TEST(QuaternionTest, AngleBetweenRotations) {
    struct Case {
        Quaternion a;
        Quaternion b;
        float degrees;
        float tolerance;
    };
    // Negated operands must not turn 90 into 270 or 0 into 360. The last row rules out taking the
    // arc cosine of a float dot product: the cosine of 0.005 degrees is 1 - 3.8e-9, which rounds
    // to 1 and would give 0.
    const Case cases[] = {
        {Quaternion::identity(), Quaternion::Euler(0, 90, 0), 90, 1e-3f},
        {Quaternion::identity(), Negated(Quaternion::Euler(0, 90, 0)), 90, 1e-3f},
        {Quaternion::identity(), Quaternion::Euler(0, 180, 0), 180, 1e-3f},
        {Quaternion::Euler(10, 0, 0), Quaternion::Euler(40, 0, 0), 30, 1e-3f},
        {Quaternion::Euler(5, 6, 7), Negated(Quaternion::Euler(5, 6, 7)), 0, 1e-6f},
        {Quaternion::identity(), Quaternion::Euler(0.01f, 0, 0), 0.01f, 1e-5f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Quaternion::Angle(c.a, c.b), c.degrees, c.tolerance);
    }
}

TEST(QuaternionTest, RotateTowardsStepsWithoutOvershoot) {
    const Quaternion from = Quaternion::identity();
    const Quaternion to = Quaternion::Euler(0, 90, 0);
    // The step is in degrees: 30 of the 90 available.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(from, to, 30), Quaternion::Euler(0, 30, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(from, to, 90), to));
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(from, to, 500), to));
    // Start and target are equal, so the angle between them is zero and no fraction of it can be
    // formed; the target must still come back.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(to, to, 10), to));
}

TEST(QuaternionTest, InverseUndoesAndProductComposes) {
    const Quaternion q = Quaternion::Euler(20, 130, -45);
    const Quaternion r = Quaternion::Euler(-70, 10, 5);
    const Vector3 v{1, -2, 3};
    EXPECT_EQ(q * Quaternion::Inverse(q), Quaternion::identity());
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * v), v));
    // The grouping does not matter: the product rotates by r first and then by q.
    EXPECT_TRUE(Near((q * r) * v, q * (r * v)));
    // A pure rotation keeps lengths.
    EXPECT_NEAR((q * v).magnitude(), v.magnitude(), 1e-5f);
}

TEST(QuaternionTest, EqualityIgnoresSignWithinOneMillionthOfDot) {
    const Quaternion q = Quaternion::Euler(30, 60, 90);
    // The dot product of q and -q is -1, so equality has to look at its size and not its sign.
    EXPECT_TRUE(q == Negated(q));
    // 1 - cos(0.05 deg) is about 3.8e-7, 1 - cos(0.15 deg) about 3.4e-6.
    EXPECT_TRUE(q == q * Quaternion::Euler(0.1f, 0, 0));
    // The dot product is the cosine of half the angle, which is why 0.1 and 0.3 degrees appear
    // halved above. The limit is reached at roughly 0.16 degrees, so EXPECT_EQ on quaternions
    // elsewhere also accepts differences of that size; use SameRotation for a tighter check.
    EXPECT_TRUE(q != q * Quaternion::Euler(0.3f, 0, 0));
}

TEST(QuaternionTest, NormalizeFallsBackToIdentity) {
    // A zero quaternion has no length to divide by and becomes the identity.
    EXPECT_EQ(Quaternion::Normalize({0, 0, 0, 0}), Quaternion::identity());
    // Length is the root of 8, about 2.83; dividing gives (0, 0.707, 0, 0.707), a yaw of 90.
    Quaternion q = Quaternion(0, 2, 0, 2).normalized();
    EXPECT_NEAR(test::Length(q), 1.0f, 1e-6f);
    EXPECT_TRUE(SameRotation(q, Quaternion::Euler(0, 90, 0)));
}

}  // namespace
}  // namespace engine
