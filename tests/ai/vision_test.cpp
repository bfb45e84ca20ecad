/*
 * Drives an agent's sight, alert tag, contact and enemy handling in small scenes and checks the
 * state and fields it is left with. Most tests place their objects, call Start to run one frame
 * and force a state, then call Pulse to make the agent look at once instead of waiting for its
 * frame count. The enemy, the state and the ignored collider last from one pulse to the next, so a
 * test that looks twice resets what the first look changed or orders its checks so that the miss
 * comes first. Tests that call the ray methods directly sync the physics transforms themselves, as
 * Pulse does for the others.
 */
#include "ai_fixture.h"

namespace ai_test {
namespace {

// An agent at (-5, 0, -5) facing +z, started in `normal`, with no behaviours.
class VisionTest : public AiTest {
  protected:
    VisionTest() : agent(MakeAgent({-5, 0, -5})) { agent.useNormalStateOnAwake = true; }

    // The frame runs before the state is set, so the test goes on from `state` whatever the first
    // frame chose.
    void Start(State state = State::normal) {
        Run(1);
        agent.SetState(state);
    }
    // One vision pulse now, with the world up to date.
    void Pulse() {
        // Tests move targets through their transforms; without the sync the check would query
        // colliders at their old places.
        engine::Physics::SyncTransforms();
        // A phase equal to pulseRate makes the pulse due, so the single VisionCheck below looks
        // instead of only counting on.
        agent.SetVisionPulsePhase(agent.vision.pulseRate);
        agent.VisionCheck();
    }
    Vector3 Eye() const { return agent.Eye(); }
    // The angle is taken in three dimensions from the eye, so a difference in height widens it
    // too. It is the angle to one side of forward, while a coneAngle spans both sides, which is
    // why the edge tests double it.
    float ViewAngleOf(const Vector3& point) const {
        return Vector3::Angle(agent.transform().forward(), point - Eye());
    }

    TarvixAI& agent;
};

TEST_F(VisionTest, APulseRunsEveryEleventhFrameAndNeverInHit) {
    GameObject& target = MakeTarget({-5, 0, 0});
    Start(State::alert);
    target.transform().SetPosition({-5, 0, 30});  // out of range until the count is known
    // From a known phase the frames are exact: the phase is back at 0 after frames 11, 22 and 33.
    // The target stays 35 units away meanwhile, so no sighting changes the state.
    agent.SetVisionPulsePhase(0);
    std::vector<int> pulses;
    for (int frame = 1; frame <= 33; ++frame) {
        Run(1);
        if (agent.visionPulsePhase() == 0) {
            pulses.push_back(frame);
        }
    }
    EXPECT_EQ(pulses, (std::vector<int>{11, 22, 33}));

    // In hit the count itself stands still: 40 frames would hold three pulses, yet the phase stays
    // at 4 and a target 5 units ahead is not taken.
    agent.SetState(State::hit);
    agent.SetVisionPulsePhase(4);
    target.transform().SetPosition({-5, 0, 0});
    Run(40);
    EXPECT_EQ(agent.visionPulsePhase(), 4);
    EXPECT_FALSE(agent.enemyToAttack);
}

TEST_F(VisionTest, TheFirstSightingReactsByState) {
    struct Case {
        State from;
        bool useSurprised;
        State previous;
        State expected;
    };
    // Surprise needs the setting and a calm agent: normal, or distracted with normal before it.
    // The two distracted rows differ only in `previous`, and so in the result. The last row shows
    // that an agent already surprised stays so and still records the enemy.
    const Case cases[] = {
        {State::normal, true, State::normal, State::surprised},
        {State::normal, false, State::normal, State::attack},
        {State::alert, true, State::normal, State::attack},
        {State::sawAlertTag, true, State::normal, State::attack},
        {State::distracted, true, State::normal, State::surprised},
        {State::distracted, true, State::alert, State::attack},
        {State::surprised, false, State::normal, State::surprised},
    };
    GameObject& target = MakeTarget({-5, 0, 0});
    Start();
    for (const Case& c : cases) {
        agent.useSurprisedState = c.useSurprised;
        agent.previousState = c.previous;
        // Without the reset, the enemy from the row before would still be held and the pulse would
        // not be a first sighting.
        agent.enemyToAttack.Reset();
        agent.SetState(c.from);
        Pulse();
        EXPECT_EQ(agent.state, c.expected) << static_cast<int>(c.from);
        EXPECT_EQ(agent.enemyToAttack.get(), &target);
    }
    EXPECT_EQ(agent.checkEnemyPosition, Vector3::zero());
    EXPECT_NEAR(agent.distanceToEnemy, 5.0f, 0.5f);
    // Sight stores the point of the collider nearest the eye, not the target's own position.
    EXPECT_EQ(agent.enemyColPoint, target.GetComponent<engine::Collider>()->ClosestPoint(Eye()));
}

TEST_F(VisionTest, AHostileExactlyOnTheConeEdgeIsSeenAndJustOutsideIsNot) {
    GameObject& target = MakeTarget({0, 0, 0});  // ahead and to the right
    target.transform().SetPosition({-1, 0, 0});
    Start();
    // ClosestPoint depends on the physics state, and the target was moved after it was made, so
    // the sync has to come before the edge is measured.
    engine::Physics::SyncTransforms();
    const float edge = ViewAngleOf(target.GetComponent<engine::Collider>()->ClosestPoint(Eye()));
    // Half the cone must reach the measured angle. Taking 0.01 off the full cone leaves each side
    // 0.005 degrees short. The miss is checked first because a sighting would leave enemyToAttack
    // set.
    agent.vision.visionDuringNormalState.coneAngle = 2.0f * edge - 0.01f;
    Pulse();
    EXPECT_FALSE(agent.enemyToAttack);
    agent.vision.visionDuringNormalState.coneAngle = 2.0f * edge;
    Pulse();
    EXPECT_EQ(agent.enemyToAttack.get(), &target);
}

// An alert crate raised on a shelf so it is above the agent's own level.
class AlertTagTest : public VisionTest {
  protected:
    // An entry holds the tag to look for, the behaviour to enable and the tag the object is given
    // once noticed, which keeps it from being noticed again.
    AlertTagTest() {
        reaction = &agent.gameObject().AddComponent<ProbeBehaviour>();
        agent.vision.alertTags.emplace_back("Suspicious", reaction, "Noticed");
    }
    ProbeBehaviour* reaction = nullptr;
};

TEST_F(AlertTagTest, AnAlertObjectOnTheConeEdgeIsNotNoticedInsideItIs) {
    GameObject& crate = MakeAlertObject({-2, 1.6f, 0});
    Start();
    // The edge is measured to the crate's position, whereas the hostile test measures to the
    // closest point of the collider.
    const float edge = ViewAngleOf(crate.transform().position());
    // A cone that only just reaches the crate leaves it out, unlike a hostile at the same limit.
    // The 0.1 added further down opens each side by 0.05 degrees and brings it in.
    agent.vision.visionDuringNormalState.coneAngle = 2.0f * edge;
    Pulse();
    EXPECT_EQ(agent.state, State::normal);
    EXPECT_EQ(crate.tag(), "Suspicious");

    agent.vision.visionDuringNormalState.coneAngle = 2.0f * edge + 0.1f;
    Pulse();
    EXPECT_EQ(agent.state, State::sawAlertTag);
    EXPECT_EQ(agent.sawAlertTagName, "Suspicious");
    EXPECT_EQ(agent.sawAlertTagObject.get(), &crate.transform());
    EXPECT_EQ(crate.tag(), "Noticed");  // noticed once
    EXPECT_TRUE(reaction->enabled());
    // The crate hangs 1.6 up, but the recorded place must lie on the nav mesh so that the agent
    // can walk to it.
    EXPECT_TRUE(agent.IsPointOnNavMesh(agent.sawAlertTagPos, 0.05f));
}

TEST_F(AlertTagTest, AnAlertObjectAtTheAgentsOwnLevelOrAboveTheCeilingIsIgnored) {
    // The next test puts a crate at this same spot 1.6 up and it is noticed, so height alone hides
    // this one.
    GameObject& onFloor = MakeAlertObject({-5, 0.3f, -1});
    GameObject& high = MakeAlertObject({-4, 3.0f, -1});
    Start();
    Pulse();
    EXPECT_EQ(agent.state, State::normal);
    EXPECT_EQ(onFloor.tag(), "Suspicious");
    EXPECT_EQ(high.tag(), "Suspicious");
}

TEST_F(AlertTagTest, AnEntryWithoutBehaviourLogsAndStillEntersTheState) {
    // The entry stays in the list with its behaviour empty. The state change and the new tag must
    // not depend on having something to enable.
    agent.vision.alertTags[0].behaviourScript.Reset();
    GameObject& crate = MakeAlertObject({-5, 1.6f, -1});
    Start();
    engine::LogCapture log;
    Pulse();
    EXPECT_EQ(agent.state, State::sawAlertTag);
    EXPECT_EQ(crate.tag(), "Noticed");
    EXPECT_TRUE(
        log.Contains("Alert Tag: Suspicious behaviour is empty so nothing will be enabled."));
}

// The crate is reached only if the pulse carries on past an enemy that a friendly agent must not
// take.
TEST_F(AlertTagTest, AFriendlyAgentReactsToEveryAlertTagButTakesNoEnemy) {
    MakeTarget({-5, 0, -1});  // the first result of the pulse
    GameObject& crate = MakeAlertObject({-5.5f, 1.6f, -2});
    agent.friendly = true;
    agent.checkEnemyContact = true;
    Start();
    Pulse();
    EXPECT_FALSE(agent.enemyToAttack);
    EXPECT_EQ(agent.state, State::sawAlertTag);
    EXPECT_EQ(crate.tag(), "Noticed");
}

TEST_F(VisionTest, ACrouchedTargetBelowTheEyeLineIsSeenOnlyWhenEngaged) {
    GameObject& target = MakeTarget({-5, 0, -1});
    Crouch(target, true);
    Start();
    Pulse();
    EXPECT_FALSE(agent.enemyToAttack);
    // With the level rule off, the same crouched target in the same place is seen, so that rule is
    // what hid it.
    agent.vision.useMinLevel = false;
    Pulse();
    EXPECT_TRUE(agent.enemyToAttack);

    agent.vision.useMinLevel = true;
    // While attacking, the agent finds the crouched target even with the level rule on. The enemy
    // is reset first so that this pulse has to find it.
    agent.SetState(State::attack);
    agent.enemyToAttack.Reset();
    Pulse();
    EXPECT_EQ(agent.enemyToAttack.get(), &target);
    Crouch(target, false);
    agent.SetState(State::normal);
    agent.enemyToAttack.Reset();
    Pulse();
    EXPECT_EQ(agent.enemyToAttack.get(), &target);  // standing, the body reaches eye level
}

TEST_F(VisionTest, ABodyWithAChildColliderCountsOnce) {
    // Five bodies, each with a child collider, created farthest first: counted once each, all
    // five are tested and the nearest wins; counted twice, the nearest would never be reached.
    agent.vision.visionDuringNormalState.coneAngle = 120.0f;
    GameObject* nearest = nullptr;
    for (int i = 0; i < 5; ++i) {
        // Seen from the agent, the first body is 2 aside and 9 ahead, about 9.2 away, and the last
        // 2 aside and 7 ahead, about 7.3 away. Each new body is nearer than the one before, so the
        // last assignment to `nearest` is right.
        GameObject& body = MakeTarget({-7.0f + i, 0, 4.0f - i * 0.5f});
        GameObject& head = scene.CreateObject("Head", &body.transform());
        head.SetTag("Player");
        head.SetLayer(kHostileLayer);
        head.transform().SetLocalPosition({0, 1.6f, 0});
        head.AddComponent<engine::SphereCollider>().SetRadius(0.15f);
        nearest = &body;
    }
    Start();
    Pulse();
    EXPECT_EQ(agent.enemyToAttack.get(), nearest);
}

TEST_F(VisionTest, AWallBlocksSight) {
    agent.transform().SetRotation(Quaternion::Euler(0, 90, 0));  // facing +x, the wall
    // Ten units ahead is inside the alert range of 15, so the wall and not the distance hides the
    // target. The second position, 3 units ahead, is on the agent's side of the wall.
    GameObject& target = MakeTarget({5, 0, -5});
    Start(State::alert);
    Pulse();
    EXPECT_FALSE(agent.enemyToAttack);
    target.transform().SetPosition({-2, 0, -5});
    Pulse();
    EXPECT_EQ(agent.enemyToAttack.get(), &target);
}

TEST_F(VisionTest, SightRaysLookPastTheAgentsOwnCollidersButNotPastWalls) {
    GameObject& hand = scene.CreateObject("Hand", &agent.transform());
    // The hand shares the hostile layer, so the layer mask alone would not keep the rays from
    // stopping at it.
    hand.SetLayer(kHostileLayer);
    hand.transform().SetLocalPosition({0, 1.2f, 0.5f});
    hand.AddComponent<engine::SphereCollider>().SetRadius(0.1f);
    GameObject& target = MakeTarget({-5, 0, 0});
    Start();
    engine::Physics::SyncTransforms();
    const engine::LayerMask all = engine::LayerMask::All();
    const Vector3 aim = Vector3(-5, 1.2f, 0) - Eye();
    EXPECT_TRUE(agent.CheckTargetVisibleWithRay(target.transform(), Eye(), aim, 20.0f, all));
    // The same ray cut to 3 units falls short of a target 5 units away.
    EXPECT_FALSE(agent.CheckTargetVisibleWithRay(target.transform(), Eye(), aim, 3.0f, all));
    target.transform().SetPosition({5, 0, -5});
    engine::Physics::SyncTransforms();
    EXPECT_FALSE(agent.CheckTargetVisibleWithRay(target.transform(), Eye(),
                                                 Vector3(5, 1.2f, -5) - Eye(), 20.0f, all));
    // Even a single ray is too much to ask for through the wall.
    EXPECT_FALSE(agent.RayCastObjectColliders(target, all, 1));
    target.transform().SetPosition({-5, 0, 0});
    engine::Physics::SyncTransforms();
    EXPECT_TRUE(agent.RayCastObjectColliders(target, all, 3));
    EXPECT_FALSE(agent.RayCastObjectColliders(target, all, 4));  // three rays for one collider
    agent.vision.multiRayVision = false;
    // With multiRayVision off the required count no longer decides, so even 99 passes.
    EXPECT_TRUE(agent.RayCastObjectColliders(target, all, 99));
}

TEST_F(VisionTest, CompletelyVisibleNeedsTheRaysToTheLastSighting) {
    GameObject& target = MakeTarget({-5, 0, 0});
    Start(State::attack);
    // This pulse records the sighting that the later rays are aimed at, so it must come before the
    // checks.
    Pulse();
    ASSERT_EQ(agent.enemyToAttack.get(), &target);
    const engine::LayerMask layers =
        agent.vision.layersToDetect | agent.vision.hostileAndAlertLayers;
    EXPECT_TRUE(agent.CheckObjectCompletelyVisible(&target, layers, 3));
    EXPECT_FALSE(agent.CheckObjectCompletelyVisible(nullptr, layers, 1));
    // The screen stands at z -2, between the agent at -5 and the target at 0. The enemy is still
    // held, so only the rays cast now can fail.
    Box("Screen", {-5, 1.2f, -2}, {3, 3, 0.2f});
    engine::Physics::SyncTransforms();
    EXPECT_FALSE(agent.CheckObjectCompletelyVisible(&target, layers, 1));
}

TEST_F(VisionTest, AnUnreachableEnemyIsIgnoredAndTheAgentFallsBack) {
    agent.GetComponent<engine::NavMeshAgent>()->Warp({18, 0, 0});
    agent.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    agent.ignoreUnreachableEnemy = true;
    agent.fallBackPoints = {{10, 0, 5}};
    // The target is 13 units off, from x 18 to x 31, so a range of 15 puts it in sight and only
    // its being unreachable can rule it out.
    agent.vision.visionDuringNormalState.sightRange = 15.0f;
    GameObject& target = MakeTarget({31, 0, 0});  // on the island
    Start();
    Pulse();
    EXPECT_FALSE(agent.enemyToAttack);
    EXPECT_EQ(agent.state, State::alert);
    EXPECT_EQ(agent.ignoredEnemyCollider(), target.GetComponent<engine::Collider>());
    EXPECT_TRUE(agent.movedToLocation);
    EXPECT_LT(Flat(agent.endDestination, {10, 0, 5}), 0.01f);

    // Cleared so that a second fall back would show by setting it again.
    agent.movedToLocation = false;
    Pulse();  // still in sight and still ignored: nothing changes
    EXPECT_FALSE(agent.movedToLocation);
    EXPECT_EQ(agent.ignoredEnemyCollider(), target.GetComponent<engine::Collider>());
    // Now 40 units to the side, the target is out of sight, and the pulse that misses it drops the
    // ignored collider.
    target.transform().SetPosition({31, 0, 40});
    Pulse();
    EXPECT_EQ(agent.ignoredEnemyCollider(), nullptr);
}

TEST_F(VisionTest, ContactNoticesAHostileBehindEveryFifthFrame) {
    agent.checkEnemyContact = true;
    GameObject& target = MakeTarget({-5, 0, -5.8f});  // just behind
    Start();
    // Sight is not due until frame 11 and the loop stops after 10, so only contact can end it
    // early.
    agent.SetVisionPulsePhase(0);
    int frames = 0;
    while (agent.state == State::normal && frames < 10) {
        Run(1);
        ++frames;
    }
    EXPECT_EQ(agent.state, State::attack);
    EXPECT_LE(frames, 5);
    // Contact stores the target's own position here, where sight stores the closest point of the
    // collider.
    EXPECT_EQ(agent.enemyColPoint, target.transform().position());
    EXPECT_EQ(agent.enemyPosOnSurprised, target.transform().position());
}

TEST_F(VisionTest, SetEnemyKeepsTheFirstEnemyAndClearsFriendly) {
    GameObject& first = MakeTarget({-5, 0, 0});
    GameObject& second = MakeTarget({-8, 0, 0});
    agent.friendly = true;
    Start(State::alert);
    agent.SetEnemy(first, true, false);
    EXPECT_FALSE(agent.friendly);
    EXPECT_EQ(agent.state, State::attack);
    EXPECT_EQ(agent.checkEnemyPosition, first.transform().position());
    EXPECT_FALSE(agent.enemyToAttack);  // vision names the enemy once it sees it

    // Once an enemy is held, a later call must not move the place to investigate over to the
    // second one.
    agent.enemyToAttack = &first;
    agent.SetEnemy(second, true, false);
    EXPECT_EQ(agent.checkEnemyPosition, first.transform().position());
}

TEST_F(VisionTest, SetEnemyWithAFailedRandomPointInvestigatesTheEnemysPosition) {
    GameObject& floating = MakeTarget({-5, 3, 10});  // no mesh within a body height of it
    Start(State::alert);
    agent.SetEnemy(floating, true, true);
    // When no random point is found, the enemy's own position is used as it is, height included.
    EXPECT_EQ(agent.checkEnemyPosition, Vector3(-5, 3, 10));
    EXPECT_EQ(agent.state, State::attack);
}

TEST_F(VisionTest, SetEnemyOnAnUnreachableEnemyTurnsAlert) {
    GameObject& islander = MakeTarget({35, 0, 0});
    Start();
    agent.SetEnemy(islander, true, false);
    EXPECT_EQ(agent.state, State::alert);
    // Turning alert must not bring a dead agent back.
    agent.SetState(State::death);
    agent.SetEnemy(islander, true, false);
    EXPECT_EQ(agent.state, State::death);
}

TEST_F(VisionTest, TurnToAttackStateRefusesEngagedHitAndDeadAgents) {
    Start();
    // The first four states give way to attack; the last four must be left exactly as they were.
    const std::pair<State, State> cases[] = {
        {State::normal, State::attack},
        {State::alert, State::attack},
        {State::distracted, State::attack},
        {State::returningToAlert, State::attack},
        {State::goingToCover, State::goingToCover},
        {State::surprised, State::surprised},
        {State::hit, State::hit},
        {State::death, State::death},
    };
    for (const auto& [from, to] : cases) {
        agent.SetState(from);
        agent.TurnToAttackState();
        EXPECT_EQ(agent.state, to) << static_cast<int>(from);
    }
}

TEST_F(VisionTest, IgnoringAnEnemyByState) {
    GameObject& target = MakeTarget({-5, 0, 0});
    auto* collider = target.GetComponent<engine::Collider>();
    Start();
    agent.enemyToAttack = &target;
    agent.isAttacking = true;
    agent.IgnoreEnemy(collider);
    EXPECT_EQ(agent.state, State::alert);
    EXPECT_FALSE(agent.enemyToAttack);
    EXPECT_FALSE(agent.isAttacking);
    EXPECT_EQ(agent.ignoredEnemyCollider(), collider);

    agent.SetState(State::attack);
    // A null collider still turns the agent alert and also wipes the one recorded before.
    agent.IgnoreEnemy(nullptr);
    EXPECT_EQ(agent.state, State::alert);
    EXPECT_EQ(agent.ignoredEnemyCollider(), nullptr);

    agent.SetState(State::surprised);
    agent.IgnoreEnemy(collider);  // stops before recording the collider
    EXPECT_EQ(agent.state, State::surprised);
    EXPECT_EQ(agent.ignoredEnemyCollider(), nullptr);
}

TEST_F(VisionTest, SurprisedIsRefusedInHitAndRecordsWhereTheEnemyStood) {
    GameObject& target = MakeTarget({-5, 0, 0});
    agent.useSurprisedState = true;
    Start();
    agent.SetState(State::hit);
    agent.Surprised();
    EXPECT_EQ(agent.state, State::hit);
    agent.SetState(State::normal);
    agent.enemyToAttack = &target;
    agent.Surprised();
    EXPECT_EQ(agent.state, State::surprised);
    EXPECT_EQ(agent.enemyPosOnSurprised, target.transform().position());

    agent.SetEnabled(false);
    // Reset so that an enemy already held cannot be the reason SetEnemy changes nothing.
    agent.enemyToAttack.Reset();
    agent.SetState(State::alert);
    agent.SetEnemy(target, true, false);  // a disabled agent takes no enemy
    EXPECT_EQ(agent.state, State::alert);
}

TEST_F(VisionTest, PreviousStateConesServeTheDistractedState) {
    Start();
    // The cone comes from the state before: attack looks all round with 360 degrees, and
    // goingToCover shares alert's 100.
    const std::pair<State, float> cases[] = {{State::normal, 90.0f},
                                             {State::alert, 100.0f},
                                             {State::attack, 360.0f},
                                             {State::goingToCover, 100.0f}};
    for (const auto& [previous, angle] : cases) {
        agent.previousState = previous;
        EXPECT_EQ(agent.PreviousStateVAngle(), angle);
    }
    agent.previousState = State::alert;
    EXPECT_EQ(agent.PreviousStateVRange(), 15.0f);
}

}  // namespace
}  // namespace ai_test
