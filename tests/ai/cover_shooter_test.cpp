// The cover shooter fighting in the open: its turn cycle, the first-sight and brave decisions,
// the lost enemy and calls.
#include "cover_fixture.h"
#include "platform/core/time.h"

namespace ai_test {
namespace {

// One shooter east of the wall, 12 m from its target and facing it, with no cover in reach:
// it fights in the open (attack at first sight, never rolls for cover).
class OpenFightTest : public CoverTest {
  protected:
    OpenFightTest() : agent(Shooter({10, 0, -2})), shooter(ShooterOf(agent)) {
        shooter.firstSightDecision = Decision::AlwaysAttack;
        shooter.braveMeter = 10;
    }
    void Engage() {
        ASSERT_TRUE(RunUntil([&] { return agent.enemyToAttack.get() == target; }, 2.0f));
    }

    TarvixAI& agent;
    CoverShooterBehaviour& shooter;
    GameObject* target = &MakeTarget({10, 0, 10});
};

TEST_F(OpenFightTest, TheFirstShotFollowsTheConfirmingFramesAndTheAimThenOnePerInterval) {
    std::vector<float>& shots = CountShots(agent);
    Engage();
    ASSERT_TRUE(RunUntil([&] { return agent.isAttacking; }, 1.0f));  // the first-sight turn
    const float turnStart = engine::Time::time();
    ASSERT_TRUE(RunUntil([&] { return !agent.isAttacking; }, 6.0f));
    ASSERT_GE(shots.size(), 4u);
    // Six frames confirm the line (the sixth starts the aim), then 0.25 s of aiming.
    EXPECT_NEAR(shots[0] - turnStart, 20.0f / 60.0f, 1.5f / 60.0f);
    for (size_t i = 1; i < shots.size(); ++i) {
        EXPECT_NEAR(shots[i] - shots[i - 1], 0.5f + 0.5f / 60.0f, 1.0f / 60.0f) << "shot " << i;
    }
    // (2, 4) seconds of shooting at one shot per 0.5 s.
    EXPECT_LE(shots.size(), 9u);
    const auto* body = target->GetComponent<engine::CapsuleCollider>();
    EXPECT_LT((body->ClosestPoint(shooter.hitPoint) - shooter.hitPoint).magnitude(), 0.06f);
    EXPECT_EQ(agent.state, State::attack);  // brave: it stays in the open
    EXPECT_TRUE(shooter.braveWait || !shooter.sawEnemyOnce);
    // The agent's own countdown gives it the next turn.
    const size_t firstTurn = shots.size();
    ASSERT_TRUE(RunUntil([&] { return shots.size() > firstTurn; }, 5.5f));
}

TEST_F(OpenFightTest, AnAllyInTheLineHoldsTheTurnAndThenItResumes) {
    shooter.totalShootTime = {10.0f, 10.0f};
    shooter.layersCheckOnAttacking = engine::LayerMask::Of(kBlockerLayer);
    std::vector<float>& shots = CountShots(agent);
    GameObject& ally = scene.CreateObject("Ally");
    ally.SetLayer(kBlockerLayer);
    auto& body = ally.AddComponent<engine::SphereCollider>();
    body.SetRadius(0.4f);
    body.SetTrigger(true);
    auto& blocker = ally.AddComponent<Shield>();
    blocker.agent = &agent;
    blocker.target = target;
    ally.SetActive(false);
    Engage();
    ASSERT_TRUE(RunUntil([&] { return !shots.empty(); }, 2.0f));
    ally.SetActive(true);
    Run(2);
    const size_t held = shots.size();
    const Vector3 where = agent.transform().position();
    RunSeconds(1.5f);
    EXPECT_EQ(shots.size(), held);
    EXPECT_TRUE(shooter.hitFriendlyFireLayer);
    EXPECT_LT(Flat(agent.transform().position(), where), 0.05f);  // holds fire, does not walk
    EXPECT_TRUE(agent.isAttacking);
    ally.SetActive(false);
    ASSERT_TRUE(RunUntil([&] { return shots.size() > held; }, 0.6f));
}

TEST_F(OpenFightTest, AManagerWithCallEnemiesOffGivesNoTurns) {
    Manager(*target, 5.0f).callEnemies = false;
    std::vector<float>& shots = CountShots(agent);
    Engage();
    RunSeconds(8.0f);
    EXPECT_TRUE(shots.empty());
    EXPECT_FALSE(agent.isAttacking);
    EXPECT_FALSE(shooter.startTimeUntilAttack);  // the countdown pauses
    // Switched on again, the countdown gives a turn.
    target->GetComponent<TarvixAIEnemyManager>()->callEnemies = true;
    ASSERT_TRUE(RunUntil([&] { return !shots.empty(); }, 6.0f));
    // The shooter is never put on the manager's list.
    EXPECT_TRUE(target->GetComponent<TarvixAIEnemyManager>()->enemiesScheduled.empty());
}

TEST_F(OpenFightTest, TheBraveRollTakesCoverWithTheStatedOdds) {
    Engage();
    struct Case {
        int braveMeter;
        double coverShare;
    };
    const Case cases[] = {{0, 1.0}, {1, 1.0}, {5, 5.0 / 9.0}, {9, 1.0 / 9.0}, {10, 0.0}};
    for (const Case& c : cases) {
        shooter.braveMeter = c.braveMeter;
        int cover = 0;
        constexpr int kRolls = 900;
        for (int i = 0; i < kRolls; ++i) {
            agent.SetState(State::attack);
            shooter.sawEnemyOnce = true;
            shooter.ReachDistance();
            if (agent.state == State::goingToCover) {
                ++cover;
                EXPECT_FALSE(shooter.braveWait);
            } else {
                EXPECT_TRUE(shooter.braveWait);
            }
        }
        EXPECT_NEAR(cover / static_cast<double>(kRolls), c.coverShare, 0.05)
            << "brave meter " << c.braveMeter;
    }
}

TEST_F(OpenFightTest, AnUntaggedTargetIsGivenUpAtOnce) {
    Engage();
    RunSeconds(1.0f);
    const Vector3 where = agent.transform().position();
    agent.SetVisionPulsePhase(0);  // frames of engaging pass before the next pulse
    target->SetTag("Untagged");
    ASSERT_TRUE(RunUntil([&] { return agent.state == State::returningToAlert; }, 0.5f));
    EXPECT_TRUE(shooter.targetChangedTag);
    ASSERT_TRUE(RunUntil([&] { return agent.state == State::alert; }, 3.5f));
    EXPECT_LT(Flat(agent.transform().position(), where), 0.3f);  // no walk to the last position
}

TEST_F(OpenFightTest, TheLostEnemyIsSearchedForThenTheAgentReturnsToAlert) {
    shooter.searchLocationRadius = true;
    shooter.timeToStartSearch = 0.5f;
    shooter.pointWaitTime = 0.5f;
    shooter.endSearchAnimTime = 1.0f;
    Engage();
    target->SetActive(false);
    ASSERT_TRUE(RunUntil([&] { return shooter.isSearching; }, 8.0f));
    int visited = 0;
    int lastIndex = shooter.searchIndex;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (shooter.searchIndex > lastIndex) {
                ++visited;
                lastIndex = shooter.searchIndex;
            }
            return agent.state == State::alert;
        },
        20.0f));
    EXPECT_EQ(visited + 1, 3);  // the first point is set as the search starts
}

// ---- The agent without its cover behaviour.

TEST_F(CoverTest, WithoutACoverBehaviourTheShooterFightsInTheOpenAndWarnsOnce) {
    engine::LogCapture log;
    TarvixAI& agent = Shooter({10, 0, -2}, 0.0f, false);
    ShooterOf(agent).firstSightDecision = Decision::TakeCover;
    std::vector<float>& shots = CountShots(agent);
    MakeTarget({10, 0, 10});
    bool tookCover = false;
    RunUntil(
        [&] {
            tookCover = tookCover || agent.state == State::goingToCover;
            return false;
        },
        8.0f);
    EXPECT_FALSE(tookCover);
    EXPECT_FALSE(shots.empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("no GoingToCoverBehaviour", engine::LogLevel::Warning));
}

// ---- Calls.

class CoverCallTest : public CoverTest {
  protected:
    CoverCallTest() : caller(Shooter({10, 0, -2})), called(Shooter({15, 0, -12}, 180.0f)) {
        CoverShooterBehaviour& calling = ShooterOf(caller);
        calling.firstSightDecision = Decision::AlwaysAttack;
        calling.braveMeter = 10;
        calling.callOthers = true;
        calling.callRadius = 15.0f;
        calling.agentLayersToCall = engine::LayerMask::Of(kAgentLayer);
        ShooterOf(called).receiveCallFromOthers = true;
    }
    TarvixAI& caller;
    TarvixAI& called;
};

TEST_F(CoverCallTest, ACalledShooterWalksToTheHandedPointAndSearchesAroundIt) {
    CoverShooterBehaviour& answering = ShooterOf(called);
    answering.searchLocationRadius = true;
    answering.timeToStartSearch = 0.3f;
    answering.pointWaitTime = 0.3f;
    GameObject& target = MakeTarget({10, 0, 10});
    ASSERT_TRUE(RunUntil([&] { return PointFound(called.checkEnemyPosition); }, 2.0f));
    ShooterOf(caller).callOthers = false;  // one call: the point stays the one handed over
    const Vector3 handed = called.checkEnemyPosition;
    EXPECT_EQ(called.state, State::attack);
    target.SetActive(false);  // neither agent sees it any more
    ASSERT_TRUE(RunUntil([&] { return answering.isSearching; }, 15.0f));
    EXPECT_FALSE(PointFound(called.checkEnemyPosition));  // the point is spent
    EXPECT_TRUE(answering.calculatedLastEnemyPos);
    EXPECT_EQ(answering.lastEnemyPos, handed);
    EXPECT_LT(Flat(called.transform().position(), handed), 1.0f);
    // It walks the search points instead of standing at the handed point.
    const Vector3 searchStart = called.transform().position();
    RunSeconds(1.5f);
    EXPECT_GT(Flat(called.transform().position(), searchStart), 0.5f);
}

TEST_F(CoverCallTest, AFailedDrawHandsOverTheCallersEnemyPoint) {
    GameObject& target = MakeTarget({10, 0, 10});
    ASSERT_TRUE(RunUntil([&] { return caller.enemyToAttack.get() == &target; }, 2.0f));
    // An enemy point over no mesh: every draw around it fails.
    const Vector3 offMesh(-10, 4.0f, -10);
    caller.enemyColPoint = offMesh;
    called.checkEnemyPosition = Vector3::zero();
    ShooterOf(caller)._callOthers = ShooterOf(caller).callOthersTime;
    ShooterOf(caller).CallOthers();
    EXPECT_EQ(called.checkEnemyPosition, offMesh);
}

}  // namespace
}  // namespace ai_test
