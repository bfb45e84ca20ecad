#include "ai/behaviours/distracted_state_behaviour.h"
#include "guard_fixture.h"

namespace ai_test {
namespace {

using TarvixAISpace::DistractedStateBehaviour;

// A guard with the distracted behaviour and the test's check and search animations.
class DistractedTest : public GuardTest {
  protected:
    TarvixAI& DistractableGuard(const Vector3& position) {
        TarvixAI& guard = Guard(position);
        auto& distracted = guard.gameObject().AddComponent<DistractedStateBehaviour>();
        distracted.checkAnim = "Check";
        distracted.searchPointAnim = "SearchPoint";
        distracted.endSearchAnim = "EndSearch";
        guard.distractedStateBehaviour = &distracted;
        return guard;
    }

    TarvixAI& agent = DistractableGuard({-5, 0, -5});
    DistractedStateBehaviour& distracted = *agent.GetComponent<DistractedStateBehaviour>();
};

// The default reaction to a noise 5 m to the left: stand 0.2 s, turn left, wait 1 s, walk
// there at the normal speed, check for 5 s, and patrol again.
TEST_F(DistractedTest, DefaultsReactTurnWaitWalkCheckAndReturn) {
    const Vector3 noise{-10, 0, -5};
    Run(2);
    const float start = Now();
    agent.Distract(noise, false);
    ASSERT_EQ(agent.state, State::distracted);
    Run(6);
    EXPECT_EQ(CurrentAnim(agent), "Idle");
    EXPECT_FALSE(distracted.turnedToLocation);
    bool turnedLeft = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            turnedLeft = turnedLeft || CurrentAnim(agent) == "TurnLeft";
            return distracted.turnedToLocation;
        },
        3.0f));
    EXPECT_TRUE(turnedLeft);
    EXPECT_GE(Now() - start, 0.2f);
    const float turned = Now();
    const Vector3 spot = agent.transform().position();
    ASSERT_TRUE(RunUntil([&] { return Flat(agent.transform().position(), spot) > 0.01f; }, 2.0f));
    EXPECT_NEAR(Now() - turned, 1.0f, 0.05f);
    EXPECT_FLOAT_EQ(distracted.moveSpeed, 1.5f);
    EXPECT_EQ(CurrentAnim(agent), "Walk");
    ASSERT_TRUE(RunUntil([&] { return distracted.isIdle; }, 6.0f));
    const float arrived = Now();
    EXPECT_LT(Flat(agent.transform().position(), noise), 1.0f);
    EXPECT_EQ(CurrentAnim(agent), "Check");
    EXPECT_TRUE(agent.IsIdle());
    ASSERT_TRUE(RunUntil([&] { return agent.state == State::normal; }, 6.0f));
    EXPECT_NEAR(Now() - arrived, 5.0f, 0.05f);
    EXPECT_FALSE(distracted.enabled());
}

TEST_F(DistractedTest, WithoutCheckingTheLocationItTurnsWaitsAndReturns) {
    distracted.checkLocation = false;
    Run(2);
    agent.SetState(State::alert);
    agent.Distract({-10, 0, -5}, false);
    ASSERT_TRUE(RunUntil([&] { return distracted.turnedToLocation; }, 3.0f));
    const float turned = Now();
    const Vector3 spot = agent.transform().position();
    ASSERT_TRUE(RunUntil([&] { return agent.state != State::distracted; }, 3.0f));
    EXPECT_EQ(agent.state, State::alert);
    EXPECT_NEAR(Now() - turned, 1.0f, 0.05f);
    EXPECT_LT(Flat(agent.transform().position(), spot), 0.01f);
}

struct EndCase {
    const char* name;
    float endSearchAnimTime;
    float returnAfterLastPause;  // seconds
};

class DistractedSearchTest : public DistractedTest,
                             public ::testing::WithParamInterface<EndCase> {};

// Three points, 3 s each; the end phase goes on from the last point's timer.
TEST_P(DistractedSearchTest, ThreePointsAreSearchedThenTheEndPhase) {
    const EndCase& c = GetParam();
    distracted.searchLocationRadius = true;
    distracted.timeToCheck = 1.0f;
    distracted.endSearchAnimTime = c.endSearchAnimTime;
    DetectStalls().Watch(agent);
    Run(2);
    agent.Distract({-10, 0, -5}, false);
    std::set<std::tuple<float, float, float>> points;
    float lastPauseEnded = -1.0f;
    std::string animAtReturn;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (distracted.isSearching) {
                const Vector3 p = distracted.searchPointLocation;
                points.insert({p.x, p.y, p.z});
                if (lastPauseEnded < 0.0f && distracted.searchIndex == 3 &&
                    distracted._timeToCheck >= distracted.pointWaitTime) {
                    lastPauseEnded = Now();
                }
            }
            animAtReturn = agent.animManager.currentState;
            return agent.state == State::normal;
        },
        60.0f));
    EXPECT_EQ(points.size(), 3u);
    const float returned = Now();
    if (c.returnAfterLastPause == 0.0f) {
        EXPECT_LT(lastPauseEnded, 0.0f);  // it left in the very frame the pause ended
    } else {
        EXPECT_NEAR(returned - lastPauseEnded, c.returnAfterLastPause, 0.05f);
    }
    EXPECT_EQ(animAtReturn, "EndSearch");
    EXPECT_EQ(stalls->stalls(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DistractedSearchTest,
                         ::testing::Values(EndCase{"sameFrame", 3.0f, 0.0f},
                                           EndCase{"twoSecondsLater", 5.0f, 2.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// From cover the alert behaviour lends its values and vision the alert cone; a noise on the
// island, which no path reaches, is checked from where the agent stands.
TEST_F(DistractedTest, FromCoverToAnIslandNoiseWithoutAStall) {
    auto& cover = agent.gameObject().AddComponent<ProbeBehaviour>();
    agent.goingToCoverBehaviour = &cover;
    DetectStalls().Watch(agent);
    Run(2);
    agent.SetState(State::goingToCover);
    agent.Distract({35, 0, 0}, false);
    ASSERT_EQ(agent.state, State::distracted);
    EXPECT_EQ(agent.previousState, State::goingToCover);
    EXPECT_EQ(agent.PreviousStateVAngle(), agent.vision.visionDuringAlertState.coneAngle);
    Run(1);
    EXPECT_FLOAT_EQ(distracted.moveSpeed, 2.5f);
    EXPECT_EQ(distracted.moveAnim, "AlertWalk");
    EXPECT_EQ(distracted.rightTurn, "AlertTurnRight");
    const Vector3 spot = agent.transform().position();
    ASSERT_TRUE(RunUntil([&] { return agent.state != State::distracted; }, 10.0f));
    EXPECT_EQ(agent.state, State::goingToCover);
    EXPECT_TRUE(cover.enabled());
    EXPECT_LT(Flat(agent.transform().position(), spot), 0.1f);
    EXPECT_TRUE(agent.GetComponent<engine::Animator>()->enabled());
    EXPECT_EQ(stalls->stalls(), 0);
}

// A noise off the mesh: random points near it are never found, so the noise itself is the
// goal; no path reaches it, the agent checks where it stands, and with a search the search
// ends at once for lack of points.
TEST_F(DistractedTest, ANoiseOffTheMeshIsCheckedWhereTheAgentStands) {
    for (const bool search : {false, true}) {
        distracted.randomizePoint = true;
        distracted.searchLocationRadius = search;
        distracted.timeToCheck = 1.0f;
        Run(2);
        agent.previousState = State::normal;
        agent.endDestination = {100, 0, 100};
        agent.SetState(State::distracted);
        const Vector3 spot = agent.transform().position();
        ASSERT_TRUE(RunUntil([&] { return agent.state == State::normal; }, 5.0f)) << search;
        EXPECT_EQ(distracted.distractionPoint, Vector3(100, 0, 100));
        EXPECT_LT(Flat(agent.transform().position(), spot), 0.1f);
    }
}

// Random points near an island noise lie on the island: one sampled on the floor has no path
// from the noise (length 0) and is refused.
TEST_F(DistractedTest, ARandomPointWithoutAPathFromTheNoiseIsRefused) {
    distracted.randomizePoint = true;
    distracted.randomizeRadius = 30.0f;
    Run(2);
    agent.endDestination = {38, 0, 3};
    for (int draw = 0; draw < 40; ++draw) {
        distracted.lastPoint = Vector3::zero();
        if (distracted.PreparePoint()) {
            EXPECT_GT(distracted.distractionPoint.x, 29.9f) << draw;
        }
    }
}

// Told to stay idle, it checks where it stands and returns; with a search it keeps standing
// and picks a new point every `timeToCheck` seconds until released.
TEST_F(DistractedTest, StayIdleChecksWhereItStands) {
    distracted.timeToCheck = 2.0f;
    Run(2);
    agent.Distract({-10, 0, -5}, false);
    agent.StayIdle();
    const Vector3 spot = agent.transform().position();
    const float start = Now();
    Run(5);
    EXPECT_EQ(CurrentAnim(agent), "Check");
    ASSERT_TRUE(RunUntil([&] { return agent.state == State::normal; }, 3.0f));
    EXPECT_NEAR(Now() - start, 2.0f, 0.05f);
    EXPECT_FALSE(agent.stayIdle);

    distracted.searchLocationRadius = true;
    agent.Distract({-10, 0, -6}, false);
    agent.StayIdle();
    RunSeconds(6.5f);
    EXPECT_EQ(agent.state, State::distracted);
    EXPECT_EQ(distracted.searchIndex, 3);
    EXPECT_LT(Flat(agent.transform().position(), spot), 0.1f);
    agent.IgnoreStayIdle();
    ASSERT_TRUE(RunUntil([&] { return Flat(agent.transform().position(), spot) > 0.2f; }, 3.0f));
}

// The check sound once per distraction, the search start once, the end sound through the
// end phase without restarts.
TEST_F(DistractedTest, SoundsOfTheCheckAndTheSearch) {
    auto& voice = Voice(agent);
    const auto check = Tone("check", 0.2f);
    const auto start = Tone("start", 0.2f);
    const auto end = Tone("end", 5.0f);
    voice.distractionCheckLocation = {check};
    voice.searchStart = {start};
    voice.searchEnd = {end};
    distracted.playAudioOnCheckLocation = true;
    distracted.playAudioOnSearchStart = true;
    distracted.playAudioOnSearchEnd = true;
    distracted.searchLocationRadius = true;
    distracted.searchPoints = 1;
    distracted.endSearchAnimTime = 4.0f;
    Run(2);
    agent.Distract({-8, 0, -5}, false);
    ASSERT_TRUE(RunUntil([&] { return distracted.isIdle; }, 6.0f));
    EXPECT_EQ(Playing(agent), check);
    RunSeconds(0.5f);
    EXPECT_EQ(Playing(agent), nullptr);  // not played again while checking
    ASSERT_TRUE(RunUntil([&] { return distracted.isSearching; }, 6.0f));
    EXPECT_EQ(Playing(agent), start);
    ASSERT_TRUE(RunUntil([&] { return Playing(agent) == end; }, 10.0f));
    const float into = Now();
    RunSeconds(0.5f);
    EXPECT_NEAR(agent.agentAudio->time(), Now() - into, 0.05f);  // one clip, not restarted
}

TEST_F(DistractedTest, MissingPatrolsAreReportedAtStart) {
    engine::LogCapture log;
    GameObject& bare = scene.CreateObject("Bare");
    bare.AddComponent<TarvixAI>();
    bare.AddComponent<DistractedStateBehaviour>();
    Run(1);
    EXPECT_TRUE(log.Contains("Distracted State Behaviour tried to get Normal State Behaviour"));
    EXPECT_TRUE(log.Contains("Distracted State Behaviour tried to get Alert State Behaviour"));
}

}  // namespace
}  // namespace ai_test
