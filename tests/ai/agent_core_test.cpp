/*
 * Drives an agent through its states and checks which behaviour runs, then checks the corrections
 * made to loaded values and the tag and companion lookups. SlotTest gives the agent counting
 * probes in place of real behaviours, so the enabled probe shows what a state selected. Its tests
 * set the start switch, run one frame so the agent starts, and then call SetState or ChangeState;
 * some need a further frame because the effect comes from the agent's per-frame update. The AiTest
 * cases build a bare agent instead, and the load checks call ValidateValues directly with no frame
 * run.
 */
#include "ai_fixture.h"

#include "platform/core/scene_file.h"

namespace ai_test {
namespace {

// An agent with a probe in each of the nine slots and one alert-tag behaviour.
class SlotTest : public AiTest {
  protected:
    SlotTest() : agent(MakeAgent({-5, 0, -5})) {
        // The order here fixes the numbers the tests compare with: probes[0] is the normal slot,
        // probes[3] the cover shooter's, probes[8] the companion's.
        TarvixAI::Behaviour* slots[] = {
            &agent.normalStateBehaviour,    &agent.alertStateBehaviour,
            &agent.attackStateBehaviour,    &agent.coverShooterBehaviour,
            &agent.goingToCoverBehaviour,   &agent.distractedStateBehaviour,
            &agent.surprisedStateBehaviour, &agent.hitStateBehaviour,
            &agent.companionBehaviour};
        for (TarvixAI::Behaviour* slot : slots) {
            ProbeBehaviour& probe = agent.gameObject().AddComponent<ProbeBehaviour>();
            *slot = &probe;
            probes.push_back(&probe);
        }
        alertTagProbe = &agent.gameObject().AddComponent<ProbeBehaviour>();
        agent.vision.alertTags.emplace_back("Suspicious", alertTagProbe, "Seen");
    }

    // Index of the only enabled probe (9 for the alert-tag one), -1 for none, -2 for several.
    int EnabledProbe() const {
        // Only -1 can turn into an index, so -2 sticks: with probes 0, 2 and 5 enabled, found goes
        // -1, 0, -2, -2.
        int found = -1;
        // The bound is inclusive on purpose: with nine probes, i = 9 is one past the vector and
        // selects alertTagProbe instead.
        for (size_t i = 0; i <= probes.size(); ++i) {
            const ProbeBehaviour* probe = i < probes.size() ? probes[i] : alertTagProbe;
            if (probe->enabled()) {
                found = found == -1 ? static_cast<int>(i) : -2;
            }
        }
        return found;
    }

    TarvixAI& agent;
    std::vector<ProbeBehaviour*> probes;
    ProbeBehaviour* alertTagProbe = nullptr;
};

TEST_F(SlotTest, EachStateKeepsExactlyItsBehaviourEnabled) {
    struct Case {
        State state;
        bool companionMode;
        bool coverShooterMode;
        int expected;  // slot index, 9 = the alert-tag behaviour
    };
    const Case cases[] = {
        {State::normal, false, false, 0},       {State::alert, false, false, 1},
        {State::attack, false, false, 2},       {State::returningToAlert, false, false, 2},
        {State::attack, false, true, 3},        {State::returningToAlert, false, true, 3},
        {State::goingToCover, false, false, 4}, {State::distracted, false, false, 5},
        {State::surprised, false, false, 6},    {State::hit, false, false, 7},
        {State::normal, true, false, 8},        {State::alert, true, false, 8},
        {State::sawAlertTag, false, false, 9},
    };
    agent.useNormalStateOnAwake = true;
    Run(1);
    agent.sawAlertTagName = "Suspicious";
    for (const Case& c : cases) {
        agent.companionMode = c.companionMode;
        agent.coverShooterMode = c.coverShooterMode;
        agent.SetState(State::death);  // enables nothing: the next state switches afresh
        // Clears the probe left on by the previous row. Attack and returningToAlert both expect
        // slot 2, so without this the second row would pass even if SetState enabled nothing.
        agent.DisableAllBehaviours();
        agent.SetState(c.state);
        EXPECT_EQ(EnabledProbe(), c.expected) << static_cast<int>(c.state);
        EXPECT_EQ(agent.state, c.state);
    }
}

TEST_F(SlotTest, StartsInNormalOrAlertByTheStartSwitch) {
    agent.useNormalStateOnAwake = false;
    Run(1);
    EXPECT_EQ(agent.state, State::alert);
    EXPECT_EQ(EnabledProbe(), 1);
    EXPECT_EQ(agent.waypointIndex, -1);
    EXPECT_EQ(agent.StartPosition(), agent.transform().position());
}

TEST_F(SlotTest, SwitchingKeepsTheBehaviourAlreadyEnabledAndAnEmptySlotKeepsTheOldOne) {
    agent.useNormalStateOnAwake = true;
    agent.coverShooterMode = true;
    Run(1);
    agent.SetState(State::attack);
    // Read after the switch to attack, so the comparison below covers just the move to
    // returningToAlert. Disabling and enabling the same probe would leave it on but raise this
    // count.
    const int enables = probes[3]->enables;
    agent.SetState(State::returningToAlert);
    EXPECT_EQ(probes[3]->enables, enables);  // the same behaviour serves both
    EXPECT_TRUE(probes[3]->enabled());

    agent.goingToCoverBehaviour.Reset();
    agent.SetState(State::goingToCover);
    EXPECT_EQ(EnabledProbe(), 3);  // empty slot: the old behaviour keeps running
    EXPECT_EQ(agent.state, State::goingToCover);
}

TEST_F(SlotTest, TheAlertTagBehaviourIsSwitchedOffWhenTheStateMovesOn) {
    agent.useNormalStateOnAwake = true;
    Run(1);
    agent.sawAlertTagName = "Suspicious";
    agent.SetState(State::sawAlertTag);
    EXPECT_EQ(EnabledProbe(), 9);
    // The alert-tag behaviour lives outside the nine slots, so leaving sawAlertTag has to switch
    // it off as well; otherwise EnabledProbe would return -2 here.
    agent.SetState(State::alert);
    EXPECT_EQ(EnabledProbe(), 1);
    EXPECT_FALSE(alertTagProbe->enabled());
}

TEST_F(SlotTest, AnUnknownAlertTagEnablesNothingNew) {
    agent.useNormalStateOnAwake = true;
    Run(1);
    agent.sawAlertTagName = "Nothing";
    agent.SetState(State::sawAlertTag);
    EXPECT_EQ(EnabledProbe(), 0);
}

TEST_F(SlotTest, AnUndefinedStateIsLoggedAndChangesNothing) {
    agent.useNormalStateOnAwake = true;
    Run(1);
    engine::LogCapture log;
    agent.SetState(static_cast<State>(10));
    agent.SetState(static_cast<State>(-1));
    EXPECT_EQ(agent.state, State::normal);
    EXPECT_EQ(EnabledProbe(), 0);
    EXPECT_TRUE(log.Contains("Trying to set state to a value that is not defined."));
}

TEST_F(SlotTest, SetStateNeverWritesThePreviousState) {
    agent.useNormalStateOnAwake = true;
    Run(1);
    // Neither switch leaves or enters goingToCover, so a write of the old or new state by SetState
    // would change this value and fail the test.
    agent.previousState = State::goingToCover;
    agent.SetState(State::alert);
    agent.SetState(State::attack);
    EXPECT_EQ(agent.previousState, State::goingToCover);
}

TEST_F(SlotTest, DisablingTheAgentStopsItsBehaviourAndEnablingRestoresIt) {
    agent.useNormalStateOnAwake = true;
    Run(1);
    agent.SetState(State::alert);
    agent.SetEnabled(false);
    EXPECT_EQ(EnabledProbe(), -1);
    agent.SetEnabled(true);
    Run(1);
    EXPECT_EQ(EnabledProbe(), 1);
}

TEST_F(SlotTest, ChangeStateRevivesADeadAgentAtTheSameWaypoint) {
    agent.useNormalStateOnAwake = true;
    Run(1);
    agent.waypointIndex = 2;
    agent.SetState(State::death);
    agent.SetEnabled(false);
    agent.GetComponent<engine::NavMeshAgent>()->SetEnabled(false);
    agent.ChangeState("normal");
    EXPECT_TRUE(agent.enabled());
    EXPECT_TRUE(agent.GetComponent<engine::NavMeshAgent>()->enabled());
    EXPECT_EQ(agent.state, State::normal);
    // Reviving steps the index back by one, 2 to 1, so a patrol that advances before it walks
    // heads for waypoint 2 again.
    EXPECT_EQ(agent.waypointIndex, 1);
    EXPECT_EQ(EnabledProbe(), 0);
}

TEST_F(SlotTest, ChangeStateToTheCurrentStateOnlyReenables) {
    agent.useNormalStateOnAwake = false;
    Run(1);
    agent.waypointIndex = 2;
    agent.SetEnabled(false);
    // The agent is already in alert, so it is enabled again but the index is not stepped back as
    // it is when reviving into another state.
    agent.ChangeState("alert");
    EXPECT_TRUE(agent.enabled());
    EXPECT_EQ(agent.waypointIndex, 2);

    agent.ChangeState("fly");  // no state named: the revive steps run, the state stays
    EXPECT_EQ(agent.state, State::alert);
    EXPECT_EQ(agent.waypointIndex, 1);
}

TEST_F(SlotTest, ACentreLoweredInCoverIsRestoredOnceOutOfCover) {
    agent.useNormalStateOnAwake = true;
    Run(1);
    agent.SetState(State::goingToCover);
    // A frame in goingToCover leaves the lowered 0.6 alone; the first frame in alert puts 1.2
    // back.
    agent.centerPosition = {0, 0.6f, 0};
    Run(1);
    EXPECT_EQ(agent.centerPosition, Vector3(0, 0.6f, 0));
    agent.SetState(State::alert);
    Run(1);
    EXPECT_EQ(agent.centerPosition, Vector3(0, 1.2f, 0));
}

TEST_F(SlotTest, APendingMoveIsDroppedAboveAlertAndKnockOutsClearOutsideHit) {
    agent.useNormalStateOnAwake = true;
    Run(1);
    agent.MoveToLocation({5, 0, -5}, false);
    EXPECT_TRUE(agent.movedToLocation);
    // A frame in hit must keep this count of 2 while it drops the pending move; the later frame in
    // alert is what sets the count to 0.
    agent.knockOutRegister = 2;
    agent.SetState(State::hit);
    Run(1);
    EXPECT_FALSE(agent.movedToLocation);
    EXPECT_TRUE(agent.ignoreMoveToLocation);
    EXPECT_FALSE(agent.stayAlertUntilPos);
    EXPECT_EQ(agent.knockOutRegister, 2);
    agent.SetState(State::alert);
    Run(1);
    EXPECT_EQ(agent.knockOutRegister, 0);
}

TEST_F(AiTest, LoadValidationMakesTheStartSwitchesExclusive) {
    // normalMemory stands for the normal switch as it was at the previous validation. When both
    // switches are on, it tells which one is new: a remembered true means normal was already on,
    // so alert wins.
    struct Case {
        bool normal, alert, normalMemory;
        bool expectNormal, expectAlert;
    };
    const Case cases[] = {
        {false, false, false, true, false},  // neither: normal
        {true, true, true, false, true},     // alert was just switched on: it wins
        {true, true, false, true, false},    // normal was just switched on: it wins
        {false, true, false, false, true},
    };
    TarvixAI& agent = MakeAgent({0, 0, -5});
    for (const Case& c : cases) {
        agent.useNormalStateOnAwake = c.normal;
        agent.useAlertStateOnAwake = c.alert;
        std::string error;
        ASSERT_TRUE(
            engine::WriteField(agent, "useNormalStateOnAwakeInspectorState", c.normalMemory, error))
            << error;
        agent.ValidateValues();
        EXPECT_EQ(agent.useNormalStateOnAwake, c.expectNormal);
        EXPECT_EQ(agent.useAlertStateOnAwake, c.expectAlert);
    }
}

TEST_F(AiTest, LoadValidationFixesTheRouteAndFallbackPoints) {
    TarvixAI& agent = MakeAgent({-5, 0, -5});
    agent.waypoints.randomize = false;
    // Validation replaces leading zero points with the agent's position until it meets a set one:
    // index 1 changes, {1, 0, 1} ends the scan, and index 3 stays zero.
    agent.fallBackPoints = {Vector3::zero(), Vector3::zero(), {1, 0, 1}, Vector3::zero()};
    agent.ValidateValues();
    const Vector3 here = agent.transform().position();
    ASSERT_EQ(agent.waypoints.waypoints.size(), 1u);
    EXPECT_EQ(agent.waypoints.waypoints[0], here);
    EXPECT_EQ(agent.fallBackPoints[1], here);
    EXPECT_EQ(agent.fallBackPoints[3], Vector3::zero());  // the scan stops at the first set one

    agent.waypoints.waypoints = {{1, 0, 1}, Vector3::zero(), {3, 0, 3}};
    // One rotation for three waypoints: its components are limited to the range -0.5 to 0.5, so
    // {0.9, -0.7} becomes {0.5, -0.5}, and the list is filled up with zeros to three entries.
    agent.waypoints.waypointsRotation = {{0.9f, -0.7f}};
    agent.waypoints.loop = true;
    agent.waypoints.randomize = true;  // both on: loop was off last time, so loop wins
    agent.ValidateValues();
    EXPECT_TRUE(agent.waypoints.loop);
    EXPECT_FALSE(agent.waypoints.randomize);
    EXPECT_EQ(agent.waypoints.waypoints[1], here);
    ASSERT_EQ(agent.waypoints.waypointsRotation.size(), 3u);
    EXPECT_EQ(agent.waypoints.waypointsRotation[0], engine::Vector2(0.5f, -0.5f));
    EXPECT_EQ(agent.waypoints.waypointsRotation[2], engine::Vector2::zero());
}

TEST_F(AiTest, AlertEntriesThatAreHostileTagsAreEmptied) {
    TarvixAI& agent = MakeAgent({0, 0, -5});
    agent.vision.alertTags = {{"Player", nullptr, ""}, {"Suspicious", nullptr, ""}};
    Run(1);
    // MakeAgent lists "Player" as a hostile tag, so that entry is blanked. It is blanked in place,
    // not removed, which keeps "Suspicious" at index 1.
    EXPECT_EQ(agent.vision.alertTags[0].alertTag, "");
    EXPECT_EQ(agent.vision.GetAlertTagIndex("Suspicious"), 1);
    EXPECT_EQ(agent.vision.GetAlertTagIndex(""), -1);
}

TEST_F(AiTest, CompanionsAreRecognisedThroughTheirChildren) {
    TarvixAI& agent = MakeAgent({0, 0, -5});
    GameObject& friendObject = MakeTarget({3, 0, -5});
    GameObject& hand = scene.CreateObject("Hand", &friendObject.transform());
    // The lookup answers false until companionMode and companionTo are set. After that the hand
    // counts because it is a child of the followed object, while null and the agent itself do not.
    EXPECT_FALSE(agent.IsCompanion(&hand));
    agent.companionMode = true;
    agent.companionTo = &friendObject.transform();
    EXPECT_TRUE(agent.IsCompanion(&hand));
    EXPECT_TRUE(agent.IsCompanion(&friendObject));
    EXPECT_FALSE(agent.IsCompanion(nullptr));
    EXPECT_FALSE(agent.IsCompanion(&agent.gameObject()));
}

}  // namespace
}  // namespace ai_test
