#include "ai/core/ai_helpers.h"

#include "ai_fixture.h"

namespace ai_test {
namespace {

using TarvixAISpace::WalkStep;

TEST(AiHelpers, OnlyTheZeroVectorCountsAsNoPoint) {
    struct Case {
        Vector3 point;
        bool found;
    };
    for (const Case& c : {Case{{0, 0, 0}, false}, Case{{1e-6f, 0, 0}, false},
                          Case{{0, 0.001f, 0}, true}, Case{{-3, 0, 2}, true}}) {
        EXPECT_EQ(TarvixAISpace::PointFound(c.point), c.found) << c.point.x << "," << c.point.y;
    }
}

TEST(AiHelpers, ASearchDrawStopsAtTheFirstPointOrAfterTenDraws) {
    int draws = 0;
    const auto none = TarvixAISpace::DrawSearchPoint([&] {
        ++draws;
        return Vector3::zero();
    });
    EXPECT_FALSE(none.has_value());
    EXPECT_EQ(draws, 10);

    draws = 0;
    const auto third = TarvixAISpace::DrawSearchPoint(
        [&] { return ++draws == 3 ? Vector3(4, 0, 1) : Vector3::zero(); });
    ASSERT_TRUE(third.has_value());
    EXPECT_EQ(*third, Vector3(4, 0, 1));
    EXPECT_EQ(draws, 3);
}

// The wall along x = 0 has its gap at z 12..16; the island at x 35 is not connected.
TEST_F(AiTest, APathLengthCountsOnlyForACompletePath) {
    TarvixAI& agent = MakeAgent({-5, 0, -5});
    Run(1);
    const auto around = TarvixAISpace::CompletePathLength(agent, {-5, 0, -5}, {5, 0, -5});
    ASSERT_TRUE(around.has_value());
    EXPECT_GT(*around, 30.0f);  // through the gap, far longer than the 10 m straight line
    EXPECT_TRUE(TarvixAISpace::CompletePathWithin(agent, {-5, 0, -5}, {5, 0, -5}, 60.0f));
    EXPECT_FALSE(TarvixAISpace::CompletePathWithin(agent, {-5, 0, -5}, {5, 0, -5}, 10.0f));

    // A failed path measures 0 and must not pass as short.
    EXPECT_FALSE(TarvixAISpace::CompletePathLength(agent, {-5, 0, -5}, {35, 0, 0}).has_value());
    EXPECT_FALSE(TarvixAISpace::CompletePathWithin(agent, {-5, 0, -5}, {35, 0, 0}, 1000.0f));
    // A drawn point also needs to be found: the zero vector is no point, whatever its path.
    EXPECT_TRUE(TarvixAISpace::FoundPointWithinPath(agent, {-5, 0, -5}, {-3, 0, -5}, 5.0f));
    EXPECT_FALSE(TarvixAISpace::FoundPointWithinPath(agent, {-1, 0, -1}, Vector3::zero(), 5.0f));
}

TEST_F(AiTest, TheNearestReachablePointOfAGoalOffTheConnectedMesh) {
    TarvixAI& agent = MakeAgent({-5, 0, -5});
    Run(1);
    const auto open = TarvixAISpace::NearestReachablePoint(agent, {-8, 0, 5});
    ASSERT_TRUE(open.has_value());
    EXPECT_TRUE(open->complete);
    EXPECT_EQ(open->point, Vector3(-8, 0, 5));

    // The island: the walk ends at the floor's edge facing it, not at the island.
    const auto island = TarvixAISpace::NearestReachablePoint(agent, {35, 0, 0});
    ASSERT_TRUE(island.has_value());
    EXPECT_FALSE(island->complete);
    EXPECT_GT(island->point.x, 18.0f);
    EXPECT_LE(island->point.x, 20.0f);
    EXPECT_TRUE(agent.IsPathReachable(island->point, false));
}

TEST_F(AiTest, AWalkArrivesOrGivesUpOnAnUnreachableGoal) {
    TarvixAI& agent = MakeAgent({-5, 0, -5});
    Run(1);
    EXPECT_EQ(TarvixAISpace::WalkTo(agent, {35, 0, 0}, 3, 5, "Walk", 0.25f, "front", 0),
              WalkStep::unreachable);

    const Vector3 goal{-8, 0, -5};
    WalkStep step = WalkStep::walking;
    int frames = 0;
    for (; frames < 300 && step == WalkStep::walking; ++frames) {
        step = TarvixAISpace::WalkTo(agent, goal, 3, 5, "Walk", 0.25f, "front", 0);
        Run(1);
    }
    EXPECT_EQ(step, WalkStep::arrived);
    EXPECT_GT(frames, 30);  // it walked there first
    EXPECT_LT(Flat(agent.transform().position(), goal), 1.0f);
}

}  // namespace
}  // namespace ai_test
