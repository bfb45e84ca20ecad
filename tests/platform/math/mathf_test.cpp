/*
 * Checks Mathf's scalar helpers, mostly as tables of inputs with expected results run through one
 * loop. The cases concentrate on the edges: negative input to the wrapping functions, half turns,
 * factors outside 0..1, empty ranges and ties in rounding. The SmoothDamp tests instead simulate
 * many frames, carrying value and velocity from one call to the next.
 */
#include <gtest/gtest.h>

#include "platform/math/mathf.h"

namespace engine {
namespace {

// Row for a function of two arguments; the sRGB table uses only a and leaves b at 0.
struct Binary {
    float a;
    float b;
    float expected;
};

TEST(MathfTest, RepeatWrapsIntoRangeIncludingNegativeT) {
    // The result lies in [0, length): 3 in 3 is 0, not 3. Negative input wraps upwards, so -1 in 3
    // is -1 + 3 = 2, where std::fmod would give -1.
    const Binary cases[] = {
        {5, 3, 2}, {-1, 3, 2}, {3, 3, 0}, {-3, 3, 0}, {0, 3, 0}, {7.5f, 2.5f, 0}, {-0.5f, 2, 1.5f},
    };
    for (const Binary& c : cases) {
        EXPECT_NEAR(Mathf::Repeat(c.a, c.b), c.expected, 1e-6f) << c.a << " in " << c.b;
    }
}

TEST(MathfTest, PingPongBouncesIncludingNegativeT) {
    // The wave repeats after twice the length. 5.5 with length 2 wraps to 1.5 and is still on the
    // way up; 3 is on the way down and gives 4 - 3 = 1; -1 wraps to 3 and gives 1 too.
    const Binary cases[] = {
        {0, 2, 0}, {1, 2, 1},       {2, 2, 2},  {3, 2, 1},
        {4, 2, 0}, {5.5f, 2, 1.5f}, {-1, 2, 1}, {-3, 2, 1},
    };
    for (const Binary& c : cases) {
        EXPECT_NEAR(Mathf::PingPong(c.a, c.b), c.expected, 1e-6f) << c.a << " in " << c.b;
    }
}

TEST(MathfTest, DeltaAngleIsTheShortestSignedTurn) {
    // Results lie in (-180, 180]. 0 to 190 is shorter backwards, 190 - 360 = -170, and an exact
    // half turn is +180 whichever way it was written.
    const Binary cases[] = {
        {0, 190, -170}, {10, 350, -20}, {350, 10, 20}, {0, 180, 180},
        {0, -180, 180}, {0, 540, 180},  {720, 30, 30}, {-45, 45, 90},
    };
    for (const Binary& c : cases) {
        EXPECT_NEAR(Mathf::DeltaAngle(c.a, c.b), c.expected, 1e-4f) << c.a << " -> " << c.b;
    }
    // The result is not wrapped into 0..360: half of the 20-degree turn from 350 gives 360, not 0.
    // Below, a factor of 3 is clamped to 1, so 10 - 20 = -10 rather than 350.
    EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.5f), 360, 1e-4f);
    EXPECT_NEAR(Mathf::LerpAngle(10, 350, 0.5f), 0, 1e-4f);
    EXPECT_NEAR(Mathf::LerpAngle(10, 350, 3.0f), -10, 1e-4f);
}

TEST(MathfTest, MoveTowardsStopsAtTheTarget) {
    struct Case {
        float current;
        float target;
        float maxDelta;
        float expected;
    };
    // A step larger than the distance lands on the target. A negative step moves away from it, as
    // in the last case.
    const Case cases[] = {
        {0, 10, 3, 3}, {0, 10, 20, 10}, {10, 0, 3, 7}, {5, 5, 1, 5}, {0, 10, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Mathf::MoveTowards(c.current, c.target, c.maxDelta), c.expected);
    }
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355);
    // On arrival the target is returned as it was passed, 10 and not 370. Partial steps follow the
    // short way, so 10 towards 350 goes down to 5.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 30), 10);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(10, 350, 5), 5);
}

TEST(MathfTest, ClampAndLerpFamily) {
    EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::Clamp(-5.0f, 0.0f, 3.0f), 0.0f);
    EXPECT_EQ(Mathf::Clamp(7, 1, 4), 4);
    EXPECT_EQ(Mathf::Clamp(-7, 1, 4), 1);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 2.0f), 4.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, -1.0f), 2.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2, 4, 2.0f), 6.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 3.5f), 0.75f);
    // A reversed range works too: (3.5 - 4) / (2 - 4) = 0.25.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(4, 2, 3.5f), 0.25f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 9.0f), 1.0f);
    // An empty range would divide by zero; the answer is 0.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 2, 2.0f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5.0f);
    // t * t * (3 - 2t) at 0.25 is 0.0625 * 2.5 = 0.15625, scaled by 10.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.25f), 1.5625f);
}

TEST(MathfTest, SignRoundingAndConstants) {
    // Zero counts as positive, negative zero included, so the result is never 0.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-2.0f), -1.0f);
    // Ties go away from zero; rounding half to even would give 2 and -2.
    EXPECT_EQ(Mathf::RoundToInt(2.5f), 3);
    EXPECT_EQ(Mathf::RoundToInt(-2.5f), -3);
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_FLOAT_EQ(Mathf::Rad2Deg, 57.29578f);
    EXPECT_FLOAT_EQ(Mathf::Deg2Rad * Mathf::Rad2Deg, 1.0f);
    EXPECT_GT(Mathf::Epsilon, 0.0f);
}

TEST(MathfTest, ApproximatelyIsRelative) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    // The allowed gap grows with the numbers: 0.5 at a million is a relative 5e-7, whereas 1e-5 at
    // 1 is too much. In the last line tiny numbers that differ by a factor of two stay different.
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_FALSE(Mathf::Approximately(1e-10f, 2e-10f));
}

TEST(MathfTest, SrgbCurvesMatchTheStandard) {
    // Up to 0.0031308 the curve is a straight line, 12.92 * 0.001 = 0.01292; above it a power
    // curve takes over. The third row sits on the joint, where both pieces must agree. Each row is
    // also run backwards.
    const Binary linearToGamma[] = {
        {0, 0, 0},
        {0.001f, 0, 0.01292f},
        {0.0031308f, 0, 0.040449936f},
        {0.18f, 0, 0.46135613f},
        {0.5f, 0, 0.73535698f},
        {1, 0, 1},
    };
    for (const Binary& c : linearToGamma) {
        EXPECT_NEAR(Mathf::LinearToGammaSpace(c.a), c.expected, 1e-6f) << c.a;
        EXPECT_NEAR(Mathf::GammaToLinearSpace(c.expected), c.a, 1e-6f) << c.expected;
    }
    EXPECT_NEAR(Mathf::GammaToLinearSpace(0.5f), 0.21404114f, 1e-6f);
    // Below the joint on the gamma side: 0.02 / 12.92 = 0.001548.
    EXPECT_NEAR(Mathf::GammaToLinearSpace(0.02f), 0.00154799f, 1e-7f);
}

TEST(MathfTest, SmoothDampApproachesWithoutOvershoot) {
    float value = 0;
    float velocity = 0;
    float previous = value;
    for (int i = 0; i < 300; ++i) {
        // velocity is updated by reference and has to be handed back unchanged on the next call.
        // 300 steps are 5 s, many times the 0.3 s smoothing time, so the value has settled by the
        // end.
        value = Mathf::SmoothDamp(value, 10, velocity, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
        ASSERT_GE(value, previous);
        ASSERT_LE(value, 10.0f);
        previous = value;
    }
    EXPECT_NEAR(value, 10.0f, 1e-3f);
    EXPECT_NEAR(velocity, 0.0f, 1e-2f);
}

TEST(MathfTest, SmoothDampRespectsMaxSpeed) {
    float value = 0;
    float velocity = 0;
    for (int i = 0; i < 60; ++i) {
        float before = value;
        value = Mathf::SmoothDamp(value, 100, velocity, 0.1f, 2.0f, 1.0f / 60.0f);
        // At 2 units per second a step of 1/60 s covers at most 0.0333.
        EXPECT_LE(value - before, 2.0f / 60.0f + 1e-5f);
    }
    // Over the whole second at most 2 units are possible; the lower bound shows that the limit is
    // actually used and the value does not merely creep.
    EXPECT_GT(value, 1.5f);
    EXPECT_LE(value, 2.0f + 1e-4f);
}

}  // namespace
}  // namespace engine
