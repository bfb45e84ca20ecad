#include "ai/behaviours/alert_tag_behaviour.h"
#include "ai/behaviours/surprised_state_behaviour.h"
#include "guard_fixture.h"

namespace ai_test {
namespace {

using TarvixAISpace::AlertTagBehaviour;
using TarvixAISpace::SurprisedStateBehaviour;

// ---- Surprised.

// A guard that is surprised on sight, a probe standing in for its attack behaviour.
class SurprisedTest : public GuardTest {
  protected:
    SurprisedTest() {
        agent.useSurprisedState = true;
        surprised.anim = "Surprised";
        agent.surprisedStateBehaviour = &surprised;
        agent.attackStateBehaviour = &attack;
    }
    TarvixAI& agent = Guard({-5, 0, -5});
    SurprisedStateBehaviour& surprised = agent.gameObject().AddComponent<SurprisedStateBehaviour>();
    ProbeBehaviour& attack = agent.gameObject().AddComponent<ProbeBehaviour>();
};

struct SurpriseCase {
    const char* name;
    Vector3 enemyAt;
    float duration;
    int turnFrames;  // frames until the turn is done, -1: several
};

class SurpriseTest : public SurprisedTest, public ::testing::WithParamInterface<SurpriseCase> {};

// Turn to where the enemy stood, the animation for `duration`, then attack.
TEST_P(SurpriseTest, TurnAnimationThenAttack) {
    const SurpriseCase& c = GetParam();
    surprised.duration = c.duration;
    GameObject& enemy = MakeTarget(c.enemyAt);
    Run(2);
    agent.enemyToAttack = &enemy;
    agent.Surprised();
    ASSERT_EQ(agent.state, State::surprised);
    int frames = 0;
    bool turnAnim = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            ++frames;
            turnAnim = turnAnim || CurrentAnim(agent).rfind("AlertTurn", 0) == 0;
            return surprised.turningDone;
        },
        5.0f));
    if (c.turnFrames > 0) {
        EXPECT_EQ(frames, c.turnFrames);
    } else {
        EXPECT_TRUE(turnAnim);
        EXPECT_GT(frames, 5);
    }
    const Vector3 toEnemy = (c.enemyAt - agent.transform().position()).normalized();
    EXPECT_GT(Vector3::Dot(agent.transform().forward(), toEnemy), 0.9f);
    const float turned = Now();
    ASSERT_TRUE(RunUntil(
        [&] {
            if (agent.state == State::surprised) {
                EXPECT_EQ(agent.animManager.currentState, "Surprised");
            }
            return agent.state == State::attack;
        },
        5.0f));
    EXPECT_NEAR(Now() - turned, std::max(c.duration, kFrame), 0.03f);
    EXPECT_EQ(agent.animManager.currentState, "Surprised");
    EXPECT_TRUE(attack.enabled());
    EXPECT_FALSE(surprised.enabled());
    EXPECT_FALSE(surprised.turningDone);
    EXPECT_EQ(surprised._duration, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, SurpriseTest,
                         ::testing::Values(SurpriseCase{"behind", {-5, 0, -9}, 1.0f, -1},
                                           SurpriseCase{"inFrontNoDuration", {-5, 0, 0}, 0.0f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurprisedTest, TheSurprisedSoundPlaysOnce) {
    const auto shout = Tone("shout", 0.1f);
    Voice(agent).surprisedState = {shout};
    surprised.playAudio = true;
    surprised.duration = 1.0f;
    GameObject& enemy = MakeTarget({-5, 0, 0});
    Run(2);
    agent.enemyToAttack = &enemy;
    agent.Surprised();
    Run(2);
    EXPECT_EQ(Playing(agent), shout);
    RunSeconds(0.3f);
    EXPECT_EQ(Playing(agent), nullptr);
    EXPECT_TRUE(surprised.playedAudio);
}

// ---- Alert tag.

// A guard with a reaction to "Suspicious" crates that sends its neighbours, and neighbours
// around it: two live guards, a corpse and one reeling from a hit.
class AlertTagReactionTest : public GuardTest {
  protected:
    AlertTagReactionTest() {
        reaction.checkLocation = true;
        reaction.onSightAnim = "OnSight";
        reaction.onSightDuration = 1.0f;
        reaction.reachedLocationAnim = "Reached";
        reaction.reachedLocationDuration = 1.0f;
        reaction.callOtherAgents = true;
        reaction.otherAgentsLayers = engine::LayerMask::Of(kAgentLayer);
        agent.vision.alertTags.emplace_back("Suspicious", &reaction, "");
        hit.hitStateBehaviour = &hit.gameObject().AddComponent<ProbeBehaviour>();
    }
    // Starts everyone and brings the corpse and the hit guard into their states.
    void Start() {
        Run(2);
        corpse.Death(false, nullptr, false);
        hit.SetState(State::hit);
        Run(1);
    }
    // The guard notices the object at once, as its vision would.
    void Notice(GameObject& object) {
        agent.SawAlertTag(object, 0);
        ASSERT_EQ(agent.state, State::sawAlertTag);
    }

    TarvixAI& agent = Guard({-5, 0, -5});
    AlertTagBehaviour& reaction = agent.gameObject().AddComponent<AlertTagBehaviour>();
    TarvixAI& left = Guard({-9, 0, -5});
    TarvixAI& right = Guard({-1, 0, -8});
    TarvixAI& corpse = Guard({-8, 0, -9});
    TarvixAI& hit = Guard({-2, 0, -2});
};

TEST_F(AlertTagReactionTest, CallsSendLiveGuardsToTheObjectAndItIsNoticedOnce) {
    GameObject& crate = MakeAlertObject({-5, 1.6f, -1});
    DetectStalls().Watch(agent);
    Start();
    ASSERT_TRUE(RunUntil([&] { return agent.state == State::sawAlertTag; }, 1.0f));
    EXPECT_EQ(crate.tag(), "Untagged");
    const Vector3 spot = agent.sawAlertTagPos;
    ASSERT_TRUE(agent.IsPointOnNavMesh(spot, 0.05f));
    Run(1);
    for (TarvixAI* called : {&left, &right}) {
        EXPECT_EQ(called->state, State::alert);
        EXPECT_TRUE(called->movedToLocation);
        EXPECT_LT(Flat(called->endDestination, spot), 0.05f);
    }
    EXPECT_EQ(corpse.state, State::death);
    EXPECT_EQ(hit.state, State::hit);
    // The on-sight pause, the walk at the alert pace, the reached pause, then alert.
    EXPECT_EQ(CurrentAnim(agent), "OnSight");
    RunSeconds(1.0f);
    EXPECT_EQ(CurrentAnim(agent), "AlertWalk");
    ASSERT_TRUE(RunUntil([&] { return CurrentAnim(agent) == "Reached"; }, 5.0f));
    EXPECT_LT(Flat(agent.transform().position(), spot), 1.0f);
    ASSERT_TRUE(RunUntil([&] { return agent.state == State::alert; }, 1.1f));
    for (TarvixAI* called : {&left, &right}) {
        EXPECT_LT(Flat(called->transform().position(), spot), 1.5f);
    }
    RunSeconds(2.0f);
    EXPECT_EQ(agent.state, State::alert);
    EXPECT_EQ(stalls->stalls(), 0);
}

// Of 25 guards in range a call looks at the first 20 colliders only.
TEST_F(AlertTagReactionTest, ACallConsidersAtMostTwentyColliders) {
    std::vector<TarvixAI*> crowd;
    for (int i = 0; i < 21; ++i) {
        crowd.push_back(&Guard({-9.0f + float(i % 7), 0, -7.0f - float(i / 7)}));
    }
    GameObject& crate = MakeAlertObject({-5, 1.6f, -1});
    Start();
    Notice(crate);
    Run(1);
    crowd.insert(crowd.end(), {&left, &right});
    int called = 0;
    for (TarvixAI* guard : crowd) {
        called += guard->movedToLocation;
    }
    // 23 live guards stand in range; the caller, the corpse and the hit guard may take three
    // of the 20 places.
    EXPECT_GE(called, 17);
    EXPECT_LE(called, 19);
}

struct SpotCase {
    const char* name;
    Vector3 seenAt;  // the agent's sawAlertTagPos
    bool randomizeCallPosition;
};

class AlertSpotTest : public AlertTagReactionTest,
                      public ::testing::WithParamInterface<SpotCase> {};

// A spot that a failed mesh query left zero, or that no path reaches: the walk is skipped, and
// called guards head for the object itself rather than the origin.
TEST_P(AlertSpotTest, AZeroOrUnreachableSpotSkipsTheWalk) {
    const SpotCase& c = GetParam();
    reaction.onSightAnim.clear();
    reaction.randomizeCallPosition = c.randomizeCallPosition;
    GameObject& crate = MakeAlertObject({-5, 1.6f, -1});
    Start();
    Notice(crate);
    agent.sawAlertTagPos = c.seenAt;
    const Vector3 start = agent.transform().position();
    Run(1);
    EXPECT_EQ(CurrentAnim(agent), "Reached");
    const Vector3 expected =
        TarvixAISpace::PointFound(c.seenAt) ? c.seenAt : crate.transform().position();
    EXPECT_LT(Flat(left.endDestination, expected), c.randomizeCallPosition ? 2.5f : 0.05f);
    ASSERT_TRUE(RunUntil([&] { return agent.state == State::alert; }, 1.1f));
    EXPECT_LT(Flat(agent.transform().position(), start), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Cases, AlertSpotTest,
                         ::testing::Values(SpotCase{"zero", Vector3::zero(), false},
                                           SpotCase{"zeroRandomized", Vector3::zero(), true},
                                           SpotCase{"onTheIsland", {35, 0, 0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sound at `audioIndex` plays once; an index outside the list plays nothing.
TEST_F(AlertTagReactionTest, TheAlertTagSoundAtItsIndex) {
    for (const int index : {1, 2}) {
        const auto first = Tone("first", 0.1f);
        const auto second = Tone("second", 0.1f);
        Voice(agent).alertTags = {first, second};
        reaction.playAudio = true;
        reaction.audioIndex = index;
        reaction.callOtherAgents = false;
        GameObject& crate = MakeAlertObject({-5, 1.6f, -1});
        if (index == 1) {
            Start();
        }
        Notice(crate);
        Run(1);
        EXPECT_EQ(Playing(agent), index == 1 ? second : nullptr);
        EXPECT_EQ(reaction.audioPlayed, index == 1);
        RunSeconds(0.3f);
        EXPECT_EQ(Playing(agent), nullptr);
        agent.SetState(State::normal);
        scene.DestroyImmediate(crate);
        Run(1);
    }
}

TEST_F(AlertTagReactionTest, WithoutAnAlertBehaviourItLogsEveryFrame) {
    scene.DestroyImmediate(*agent.alertStateBehaviour);
    GameObject& crate = MakeAlertObject({-5, 1.6f, -1});
    Start();
    engine::LogCapture log;
    Notice(crate);
    Run(3);
    int lines = 0;
    for (const engine::LogLine& line : log.lines()) {
        lines += line.text.rfind("Alert State Behaviour must be added", 0) == 0;
    }
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(agent.state, State::sawAlertTag);
}

}  // namespace
}  // namespace ai_test
