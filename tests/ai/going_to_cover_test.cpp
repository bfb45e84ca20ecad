// Going to cover: the search, the claim, the cover poses, the blown cover and the hit in cover.
#include "ai/core/hit_state_behaviour.h"
#include "cover_fixture.h"
#include "platform/render/mesh_renderer.h"

namespace ai_test {
namespace {

// Shooters south of the covers with the target north of them; every shooter takes cover at
// first sight and after every turn.
class GoingToCoverTest : public CoverTest {
  protected:
    TarvixAI& CoverShooter(const Vector3& position, float yawDegrees = 0.0f) {
        TarvixAI& agent = Shooter(position, yawDegrees);
        ShooterOf(agent).firstSightDecision = Decision::TakeCover;
        ShooterOf(agent).coverBlownDecision = BlownDecision::TakeCover;
        return agent;
    }
    // Runs until the agent sits in cover.
    void UntilInCover(TarvixAI& agent, float seconds = 6.0f) {
        ASSERT_TRUE(RunUntil([&] { return agent.tookCover; }, seconds));
    }

    GameObject* target = &MakeTarget({-10, 0, 10});
};

TEST_F(GoingToCoverTest, TheNearestHiddenSideOfALowCoverIsTakenCrouchedFacingItsSurface) {
    TarvixAI& agent = CoverShooter({-12, 0, -2});
    UntilInCover(agent);
    GoingToCoverBehaviour& cover = CoverOf(agent);
    EXPECT_EQ(agent.state, State::goingToCover);
    EXPECT_EQ(cover.coverProps.cover.get(), &lowCover->transform());
    EXPECT_EQ(Holder(*lowCover), &agent.transform());
    EXPECT_FLOAT_EQ(cover.coverProps.coverHeight, 1.0f);
    const Vector3 at = agent.transform().position();
    EXPECT_LT(at.z, 2.0f - 0.3f);  // the side away from the target
    EXPECT_LT(std::fabs(at.x + 14.0f), 1.5f);
    EXPECT_EQ(CurrentAnim(agent), "CoverLow");
    EXPECT_FLOAT_EQ(agent.centerPosition.y, 1.0f - 0.4f);  // the eye below the cover's top
    // The surface it leans on faces -z: the turn needs the normal's z part.
    RunSeconds(0.5f);
    EXPECT_LT(agent.transform().forward().z, -0.95f);
    EXPECT_EQ(agent.state, State::goingToCover);  // the cover holds
}

TEST_F(GoingToCoverTest, TwoShootersNeverShareACoverAndAThreeMetreCoverIsHeldStanding) {
    std::vector<TarvixAI*> agents;
    for (float x : {-12.0f, -11.0f, -10.0f}) {
        agents.push_back(&CoverShooter({x, 0, -2}));
        ShooterOf(*agents.back()).shootEvery = {60.0f, 60.0f};  // no turn ends a claim
    }
    const auto holding = [&](GameObject& cover) -> TarvixAI* {
        TarvixAI* found = nullptr;
        for (TarvixAI* agent : agents) {
            if (CoverOf(*agent).coverProps.cover.get() == &cover.transform()) {
                EXPECT_EQ(found, nullptr) << cover.name() << " is shared";
                found = agent;
            }
        }
        return found;
    };
    ASSERT_TRUE(RunUntil(
        [&] {
            TarvixAI* low = holding(*lowCover);
            TarvixAI* high = holding(*highCover);
            return low && high && low->tookCover && high->tookCover;
        },
        8.0f));
    TarvixAI& low = *holding(*lowCover);
    TarvixAI& high = *holding(*highCover);
    EXPECT_EQ(Holder(*lowCover), &low.transform());
    EXPECT_EQ(Holder(*highCover), &high.transform());
    EXPECT_EQ(CurrentAnim(low), "CoverLow");
    EXPECT_EQ(CurrentAnim(high), "CoverHigh");
    EXPECT_FLOAT_EQ(high.centerPosition.y, 1.2f);  // standing: the eye stays up
    // With both covers held the third fights in the open from the cover state.
    for (TarvixAI* agent : agents) {
        if (agent != &low && agent != &high) {
            EXPECT_EQ(agent->state, State::goingToCover);
            EXPECT_FALSE(agent->tookCover);
        }
    }
}

TEST_F(GoingToCoverTest, ATargetThatComesRoundToSeeTheAgentSendsItToAnotherCover) {
    TarvixAI& agent = CoverShooter({-12, 0, -2});
    ShooterOf(agent).shootEvery = {60.0f, 60.0f};
    UntilInCover(agent);
    // The target circles to the agent's side of the low cover.
    target->transform().SetPosition({-17, 0, -3});
    ASSERT_TRUE(RunUntil(
        [&] { return CoverOf(agent).coverProps.cover.get() == &highCover->transform(); }, 2.0f));
    // The blown cover is free for others; the new one is held by this agent and kept.
    EXPECT_EQ(Holder(*lowCover), nullptr);
    EXPECT_EQ(Holder(*highCover), &agent.transform());
    EXPECT_EQ(CoverOf(agent).blownCover.get(), &lowCover->transform());
    Run(1);
    EXPECT_EQ(CoverOf(agent).coverProps.cover.get(), &highCover->transform());
    // It was in cover when the search ran; it is again once it sits behind the new one.
    ASSERT_TRUE(RunUntil([&] { return CurrentAnim(agent) == "CoverHigh"; }, 6.0f));
    EXPECT_TRUE(agent.tookCover);
}

TEST_F(GoingToCoverTest, NoCoverInRangeMeansFightingInTheOpen) {
    TarvixAI& agent = CoverShooter({-12, 0, -2});
    CoverOf(agent).searchDistance = 2.0f;
    std::vector<float>& shots = CountShots(agent);
    bool inCoverState = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            inCoverState = inCoverState || agent.state == State::goingToCover;
            EXPECT_FALSE(CoverOf(agent).coverProps.cover);
            return !shots.empty();
        },
        8.0f));
    EXPECT_TRUE(inCoverState);
    EXPECT_EQ(Holder(*lowCover), nullptr);
}

TEST_F(GoingToCoverTest, CoversTooFarFromTheEnemyAreNeverChosen) {
    struct Case {
        const char* name;
        Vector3 targetAt;
        bool chosen;
    };
    // The low cover's ground point is 10 m from the first target point; the shooter holds
    // 20 m, so a cover must lie within 18 m of the enemy.
    const Case cases[] = {
        {"well inside", {-14, 0, 12}, true},
        {"18 m away", {-14, 0, 20}, false},
    };
    TarvixAI& agent = CoverShooter({-14, 0, -6}, 180.0f);  // looking away: it never engages
    Run(1);
    for (const Case& c : cases) {
        agent.enemyToAttack = target;
        agent.enemyColPoint = c.targetAt + Vector3(0, 0.9f, 0);
        agent.vision.visionDuringAttackState.sightRange = 30.0f;
        CoverOf(agent).FindCover(nullptr);
        EXPECT_EQ(CoverOf(agent).coverProps.cover.get() == &lowCover->transform(), c.chosen)
            << c.name;
        CoverOf(agent).RemoveCoverOccupation();
    }
}

TEST_F(GoingToCoverTest, AfterAHitInCoverTheNextSearchAvoidsThatCover) {
    TarvixAI& agent = CoverShooter({-12, 0, -2});
    ShooterOf(agent).shootEvery = {60.0f, 60.0f};
    auto& hit = agent.gameObject().AddComponent<TarvixAISpace::HitStateBehaviour>();
    hit.hitAnims = {{"TurnLeft", 0.3f}};
    agent.hitStateBehaviour = &hit;
    UntilInCover(agent);
    agent.Hit(target, false);
    Run(1);
    EXPECT_EQ(agent.state, State::hit);
    EXPECT_EQ(Holder(*lowCover), nullptr);  // leaving the state frees the marker
    ASSERT_TRUE(RunUntil([&] { return agent.state == State::goingToCover; }, 2.0f));
    ASSERT_TRUE(RunUntil([&] { return CoverOf(agent).coverProps.cover.get() != nullptr; }, 1.0f));
    EXPECT_EQ(CoverOf(agent).coverProps.cover.get(), &highCover->transform());
}

TEST_F(GoingToCoverTest, BraveMeterZeroGoesBackToCoverAfterEveryTurn) {
    TarvixAI& agent = CoverShooter({-12, 0, -2});
    ShooterOf(agent).shootEvery = {1.0f, 1.0f};
    ShooterOf(agent).totalShootTime = {1.0f, 1.0f};
    std::vector<float>& shots = CountShots(agent);
    int turns = 0;
    int backToCover = 0;
    bool wasAttacking = false;
    RunUntil(
        [&] {
            if (agent.isAttacking && !wasAttacking) {
                ++turns;
            }
            if (!agent.isAttacking && wasAttacking) {
                // The turn has ended: the next engaging frame decides for cover.
                Run(1);
                backToCover += agent.state == State::goingToCover ? 1 : 0;
            }
            wasAttacking = agent.isAttacking;
            return false;
        },
        12.0f);
    EXPECT_GE(turns, 3);
    EXPECT_GE(backToCover, turns - 1);  // the last turn may still run
    EXPECT_FALSE(shots.empty());
}

TEST_F(GoingToCoverTest, ACoverDestroyedBetweenTwoSearchesIsNeverRead) {
    // Nearer the high cover: the first search leaves the low cover second in its buffer.
    TarvixAI& agent = CoverShooter({-6, 0, -2});
    ShooterOf(agent).shootEvery = {60.0f, 60.0f};
    UntilInCover(agent);
    GoingToCoverBehaviour& cover = CoverOf(agent);
    ASSERT_EQ(cover.coverProps.cover.get(), &highCover->transform());
    scene.Destroy(*lowCover);
    Run(1);
    cover.RemoveCoverOccupation();  // the next frame searches again, finding one cover
    Run(1);
    EXPECT_EQ(cover.coverProps.cover.get(), &highCover->transform());
}

TEST_F(GoingToCoverTest, TheChangeOfCoverRollAndTheCoverHeightTool) {
    TarvixAI& agent = CoverShooter({-12, 0, -2}, 180.0f);
    Run(1);
    GoingToCoverBehaviour& cover = CoverOf(agent);
    cover.FindCover(nullptr);  // finds its cover shooter
    cover.RemoveCoverOccupation();
    const std::pair<int, double> odds[] = {
        {0, 0.0}, {1, 0.0}, {5, 4.0 / 9.0}, {9, 8.0 / 9.0}, {10, 1.0}};
    for (const auto& [frequency, share] : odds) {
        ShooterOf(agent).changeCoverFrequency = frequency;
        int changes = 0;
        for (int i = 0; i < 900; ++i) {
            changes += cover.CalculateChangeCoverFrequency() ? 1 : 0;
        }
        EXPECT_NEAR(changes / 900.0, share, 0.05) << "frequency " << frequency;
    }
    auto& tool = highCover->AddComponent<TarvixAISpace::TarvixAIGetCoverHeight>();
    tool.GetHeight();
    EXPECT_FLOAT_EQ(tool.heightOfObject, 3.0f);
    auto& bare =
        scene.CreateObject("NoCollider").AddComponent<TarvixAISpace::TarvixAIGetCoverHeight>();
    bare.GetHeight();
    EXPECT_FLOAT_EQ(bare.heightOfObject, -1.0f);
}

// The game's cover-shooter variant of the agent template: a gun in the right hand, the
// humanoid's shooting and cover states, cover on layer 14 as in this course.
TEST_F(GoingToCoverTest, TheTemplateShooterCarriesAGunAndTakesCoverCrouched) {
    TarvixAI* made = TemplateShooter({-12, 0, -2});
    ASSERT_NE(made, nullptr);
    TarvixAI& agent = *made;
    GameObject* object = &agent.gameObject();
    Run(1);
    ASSERT_TRUE(agent.coverShooterMode);
    ASSERT_NE(dynamic_cast<CoverShooterBehaviour*>(agent.coverShooterBehaviour.get()), nullptr);
    ASSERT_NE(dynamic_cast<GoingToCoverBehaviour*>(agent.goingToCoverBehaviour.get()), nullptr);
    const auto renderers = object->GetComponentsInChildren<engine::MeshRenderer>();
    ASSERT_EQ(renderers.size(), 1u);
    EXPECT_EQ(renderers[0]->gameObject().name(), "Gun");
    EXPECT_EQ(renderers[0]->transform().parent()->gameObject().name(), "RightHand");
    for (const char* anim : {"Shoot", "Cover Crouch Idle", "Cover Stand Idle", "Alert Run",
                             "Strafe Left", "Strafe Right", "Walk Backwards", "Search"}) {
        EXPECT_TRUE(agent.animManager.CheckAnimExists(anim)) << anim;
    }
    std::vector<float>& shots = CountShots(agent);
    target->transform().SetPosition(object->transform().position() + Vector3(0, 0, 9));
    ASSERT_TRUE(RunUntil([&] { return agent.tookCover; }, 6.0f));
    EXPECT_EQ(CoverOf(agent).coverProps.cover.get(), &lowCover->transform());
    EXPECT_EQ(CurrentAnim(agent), "Cover Crouch Idle");
    ASSERT_TRUE(RunUntil([&] { return !shots.empty(); }, 8.0f));
}

}  // namespace
}  // namespace ai_test
