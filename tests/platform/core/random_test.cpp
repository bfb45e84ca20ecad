/*
 * Checks the random generator for repeatable sequences, fixed outputs, range limits and a rough
 * spread of values. The generator is one state shared by all callers, so a test that depends on a
 * particular sequence seeds it first, and any additional draw shifts everything after it. The
 * range tests draw many times and look for a single value out of bounds.
 */
#include "platform/core/random.h"

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

// One draw from every entry point, so a change in any mapping shows up.
std::vector<float> Draws(int rounds) {
    // Each round adds 15 numbers: three scalars, two 3D points, one 2D point and the four parts of
    // a rotation.
    std::vector<float> out;
    for (int i = 0; i < rounds; ++i) {
        out.push_back(Random::Value());
        out.push_back(Random::Range(-3.0f, 7.0f));
        out.push_back(static_cast<float>(Random::Range(-100, 100)));
        Vector3 s = Random::InsideUnitSphere();
        Vector3 o = Random::OnUnitSphere();
        Vector2 c = Random::InsideUnitCircle();
        Quaternion q = Random::Rotation();
        out.insert(out.end(), {s.x, s.y, s.z, o.x, o.y, o.z, c.x, c.y, q.x, q.y, q.z, q.w});
    }
    return out;
}

TEST(RandomTest, SameSeedGivesSameSequence) {
    Random::Seed(1234);
    std::vector<float> first = Draws(50);
    Random::Seed(1234);
    EXPECT_EQ(Draws(50), first);
    // A neighbouring seed must already lead to a different sequence.
    Random::Seed(1235);
    EXPECT_NE(Draws(50), first);
}

TEST(RandomTest, ReseedingRestartsMidSequence) {
    Random::Seed(7);
    std::vector<float> expected = Draws(5);
    Random::Seed(7);
    // Thrown away; it only moves the generator on, so that the next Seed has a position to
    // discard.
    Draws(3);
    Random::Seed(7);
    EXPECT_EQ(Draws(5), expected);
}

// Pinned outputs: replays and headless runs depend on every platform drawing these values.
TEST(RandomTest, SequenceIsPinned) {
    Random::Seed(0);
    std::vector<int> ints;
    for (int i = 0; i < 8; ++i)
        ints.push_back(Random::Range(0, 1000));
    EXPECT_EQ(ints, (std::vector<int>{805, 861, 834, 325, 962, 774, 944, 956}));
    Random::Seed(42);
    EXPECT_FLOAT_EQ(Random::Value(), 0.41370165f);
}

TEST(RandomTest, FloatRangeStaysWithinBothEnds) {
    struct Case {
        float a;
        float b;
    };
    // Includes equal and swapped ends. Near 1e6 neighbouring floats are 0.0625 apart, so a result
    // can round up to the upper end, which is why both ends are allowed.
    const Case cases[] = {{0, 1}, {-5, 5}, {2, 2}, {10, -10}, {1e6f, 1e6f + 1}, {-1e-6f, 1e-6f}};
    Random::Seed(99);
    for (const Case& c : cases) {
        float lo = std::min(c.a, c.b);
        float hi = std::max(c.a, c.b);
        for (int i = 0; i < 2000; ++i) {
            float v = Random::Range(c.a, c.b);
            ASSERT_GE(v, lo) << c.a << ", " << c.b;
            ASSERT_LE(v, hi) << c.a << ", " << c.b;
        }
    }
    for (int i = 0; i < 2000; ++i) {
        float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(RandomTest, IntRangeExcludesUpperBound) {
    Random::Seed(5);
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
        int v = Random::Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        // Collects the distinct values, so the check below also fails if one of the five is never
        // drawn.
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(Random::Range(4, 5), 4);
}

TEST(RandomTest, IntRangeWithEmptyOrExtremeBounds) {
    // An empty or reversed range returns its first argument. The float version treats swapped ends
    // as a normal range instead.
    EXPECT_EQ(Random::Range(3, 3), 3);
    EXPECT_EQ(Random::Range(3, -10), 3);
    for (int i = 0; i < 1000; ++i) {
        // The width of this range, 2^32 - 1, does not fit in an int, so computing it in plain int
        // would overflow.
        int v = Random::Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
}

TEST(RandomTest, UnitShapes) {
    Random::Seed(11);
    // Summed to test for bias: points may all lie inside the sphere and still lean to one side.
    Vector3 sphereSum;
    for (int i = 0; i < 5000; ++i) {
        Vector3 inside = Random::InsideUnitSphere();
        ASSERT_LE(inside.sqrMagnitude(), 1.0f);
        sphereSum += inside;
        ASSERT_NEAR(Random::OnUnitSphere().magnitude(), 1.0f, 1e-6f);
        ASSERT_LE(Random::InsideUnitCircle().sqrMagnitude(), 1.0f);
        Quaternion q = Random::Rotation();
        ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
    // Centred: the mean of 5000 uniform points lies well within 0.05 of the origin.
    EXPECT_LT((sphereSum / 5000.0f).magnitude(), 0.05f);
}

TEST(RandomTest, ValueIsRoughlyUniform) {
    Random::Seed(3);
    // Value() may return exactly 1, which would give index 10; capping at 9 keeps it in the last
    // bucket. Each bucket should hold about 10000 draws, give or take 1000.
    int buckets[10] = {};
    const int n = 100000;
    for (int i = 0; i < n; ++i)
        ++buckets[std::min(9, static_cast<int>(Random::Value() * 10))];
    for (int count : buckets)
        EXPECT_NEAR(count, n / 10, n / 100);
}

}  // namespace
}  // namespace engine
