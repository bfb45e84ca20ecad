/*
 * Checks the attack behaviour one rule at a time, with its fields set in code. Some tests prepare
 * the state by hand and call a single step such as ReachableBehaviour or StrafeMovement; the
 * others play frames with RunUntil until a fight, a search or a call reaches the wanted state. The
 * fixtures differ in their cast: one agent, three agents sharing a target and its manager, an
 * agent facing the island, or a caller and the agent it calls. Agents and targets are built before
 * the first frame, and settings that shape a fight are made before the frames that play it.
 */
#include <set>

#include "attack_fixture.h"
#include "platform/core/time.h"

namespace ai_test {
namespace {

// One agent at (-5, 0, -5) facing +z with a target ahead; the attack behaviour is built in
// code, so its distances are the ones set here.
class EngageTest : public AttackTest {
  protected:
    // Members are initialised in the order of their declaration, so `agent` must stay declared
    // before `attack`, which is looked up on it.
    EngageTest() : agent(Attacker({-5, 0, -5})), attack(Of(agent)) {}

    // Runs until the agent fights `target`.
    void Engage(GameObject& target) {
        // Waits for this very target, not just for some enemy. A failed ASSERT leaves only this
        // helper; the calling test goes on.
        ASSERT_TRUE(RunUntil([&] { return agent.enemyToAttack.get() == &target; }, 2.0f));
        ASSERT_EQ(agent.state, State::attack);
    }

    TarvixAI& agent;
    AttackStateBehaviour& attack;
};

// ---- Distances: which of backing away, standing and chasing a squared distance gives.

TEST_F(EngageTest, TheFightingDistancesHoldAndResumeAtTheirBounds) {
    GameObject& target = MakeTarget({-5, 0, 3});
    Engage(target);
    attack.turnToTarget = false;
    struct Case {
        const char* name;
        float squared;
        float minDistance;
        float backup;
        bool standing;
        bool turn;
        const char* expected;
    };
    // Distances are squared: 25 is the fighting distance of 5 m. A standing agent resumes the
    // chase later than a chasing one stops, beyond 32 for a minimum of 5 and beyond 44 for 6,
    // which keeps it from flickering between the two. At 30 a standing agent would therefore hold,
    // but one with an attack turn runs. Backing away ends just short of its own 5 m, between 24.7
    // and 24.8.
    const Case cases[] = {
        {"a chase stops at 25", 25.0f, 5, 0, false, false, "AlertIdle"},
        {"a chase goes on beyond 25", 25.1f, 5, 0, false, false, "Run"},
        {"a standing agent holds at 32", 32.0f, 5, 0, true, false, "AlertIdle"},
        {"a standing agent chases beyond 32", 32.1f, 5, 0, true, false, "Run"},
        {"a strafer (min 6) holds at 44", 44.0f, 6, 0, true, false, "AlertIdle"},
        {"a strafer chases beyond 44", 44.1f, 6, 0, true, false, "Run"},
        {"backing away at 24.7", 24.7f, 5, 5, true, false, "Walk Backwards"},
        {"standing at 24.8", 24.8f, 5, 5, true, false, "AlertIdle"},
        {"a turn chases inside the hysteresis", 30.0f, 5, 0, true, true, "Run"},
    };
    for (const Case& c : cases) {
        // Starts from an animation that no case expects, so a result cannot be left over from the
        // case before.
        agent.animManager.Play("Idle", 0.0f, false);
        // `idle` is both input and output: it tells the call whether the agent was standing, and
        // afterwards holds what was decided.
        attack.idle = c.standing;
        agent.isAttacking = c.turn;
        attack.ReachableBehaviour(target.transform(), c.squared, c.minDistance, c.backup);
        EXPECT_EQ(agent.animManager.currentState, c.expected) << c.name;
        // The conversion to std::string compares the text; two char pointers would compare
        // addresses.
        EXPECT_EQ(attack.idle, std::string(c.expected) == "AlertIdle") << c.name;
    }
}

TEST_F(EngageTest, AChaseStopsAtTheFightingDistance) {
    GameObject& target = MakeTarget({-5, 0, 7});
    Engage(target);
    // An agent with an attack turn closes in further than the fighting distance, so only standing
    // without a turn counts as the end of the chase.
    ASSERT_TRUE(RunUntil([&] { return attack.idle && !agent.isAttacking; }, 5.0f));
    RunSeconds(1.0f);
    const float gap = Flat(agent.transform().position(), target.transform().position());
    EXPECT_LE(gap, 5.0f + 0.3f + 0.2f);  // the collider's radius, one pulse of walking
    EXPECT_GT(gap, 4.0f);
    EXPECT_GT(Flat(agent.transform().position(), {-5, 0, -5}), 5.0f);
}

// ---- Reachability.

TEST_F(EngageTest, ReachabilityFollowsTheGroundUnderTheEnemy) {
    GameObject& target = MakeTarget({-5, 0, 3});
    // The only collider is on the child object, so a ground check that relied on the enemy's own
    // collider would find none here.
    GameObject& bare = scene.CreateObject("NoCollider");
    bare.SetTag("Player");
    bare.transform().SetPosition({-5, 0, 2});
    GameObject& part = scene.CreateObject("Part", &bare.transform());
    part.AddComponent<engine::SphereCollider>().SetRadius(0.3f);
    part.transform().SetLocalPosition({0, 0.5f, 0});
    Run(2);
    struct Case {
        const char* name;
        GameObject* enemy;
        Vector3 at;
        bool reachable;
    };
    const Case cases[] = {
        {"on the floor", &target, {-5, 0, 3}, true},
        // The fixture's navigation agent is 2 m tall.
        {"hovering below the agent's height", &target, {-5, 1.9f, 3}, true},
        {"hovering at the agent's height", &target, {-5, 2.05f, 3}, false},
        {"on the island", &target, {33, 0, 0}, false},
        {"without a collider of its own", &bare, {-5, 0, 2}, true},
    };
    for (const Case& c : cases) {
        c.enemy->transform().SetPosition(c.at);
        Run(2);  // past a physics step, so the collider stands there
        // Set after the frames have run, since the agent's own updates may choose an enemy and a
        // point themselves.
        agent.enemyToAttack = c.enemy;
        agent.enemyColPoint = c.at + Vector3(0, 0.5f, 0);
        // Starts at the opposite of the expected value, so the check passes only if the call
        // writes the flag.
        attack.isReachable = !c.reachable;
        attack.CheckHeightAndReachable();
        EXPECT_EQ(attack.isReachable, c.reachable) << c.name;
        // Leaves the flag at the expected value even after a failed check, so one wrong case does
        // not carry over into the frames of the next.
        attack.isReachable = c.reachable;
    }
}

// ---- Attack turns.

TEST_F(EngageTest, AGrantedTurnClosesInAttacksAndDropsBack) {
    GameObject& target = MakeTarget({-5, 0, 3});
    // The manager is added before the agent meets the target, so its clock is already set when the
    // fight begins. Five seconds between turns leave time for the backing away measured at the
    // end.
    Manager(target, 5.0f);
    attack.moveBackwards = true;
    attack.moveBackwardsDistance = 4.0f;  // set in code: no load-time validation
    int attacksStarted = 0;
    attack.attackEvent.AddListener([&] { ++attacksStarted; });
    Engage(target);
    ASSERT_TRUE(RunUntil([&] { return agent.isAttacking; }, 6.0f));
    // A turn and an attack are two steps: `isAttacking` is set once the turn is granted, while
    // `startAttackTimer` follows when the agent is close enough and the attack itself begins.
    ASSERT_TRUE(RunUntil([&] { return attack.startAttackTimer; }, 4.0f));
    Run(1);
    EXPECT_EQ(attacksStarted, 1);
    EXPECT_LE(agent.distanceToEnemy, 1.0f + 0.3f);
    // The priority is 0 during the attack and has to be back at 50 after the turn, which is read
    // one frame after the turn ends.
    EXPECT_EQ(agent.navmeshAgent->avoidancePriority, 0);
    EXPECT_EQ(agent.animManager.currentState, "Melee Attack");
    ASSERT_TRUE(RunUntil([&] { return !agent.isAttacking; }, 1.1f));
    Run(1);
    EXPECT_EQ(agent.navmeshAgent->avoidancePriority, 50);
    // Backs away to its backing distance until the next turn.
    RunSeconds(1.5f);
    EXPECT_FALSE(agent.isAttacking);
    // The attack took place within 1.3 m, so more than 3.5 m shows a real retreat towards the 4 m
    // set above.
    EXPECT_GT(agent.distanceToEnemy, 3.5f);
}

TEST_F(EngageTest, AnEmptyAttackListGivesTheTurnBack) {
    GameObject& target = MakeTarget({-5, 0, -3.5f});
    attack.attacks.clear();
    Engage(target);
    // Starts the turn by hand, without waiting for a manager to grant it.
    agent.Attack();
    EXPECT_TRUE(RunUntil([&] { return !agent.isAttacking; }, 1.0f));
    // The turn ended without any attack having begun: with no entry to choose from, the agent must
    // not keep the turn.
    EXPECT_FALSE(attack.startAttackTimer);
}

TEST_F(EngageTest, AnIntervalAttackerCreatesTheManagerButIsNeverListed) {
    GameObject& target = MakeTarget({-5, 0, -3.5f});
    attack.attackInIntervals = true;
    // Equal bounds make the interval a fixed half second, so three seconds leave ample room for
    // two attacks.
    attack.attackInIntervalsTime = {0.5f, 0.5f};
    int attacksStarted = 0;
    attack.attackEvent.AddListener([&] { ++attacksStarted; });
    Engage(target);
    RunSeconds(3.0f);
    // The test adds no manager itself, so one found here was created by the agent's side. It stays
    // empty because an interval attacker does not wait for turns.
    auto* manager = target.GetComponent<TarvixAIEnemyManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->enemiesScheduled.empty());
    EXPECT_GE(attacksStarted, 2);
}

TEST_F(EngageTest, TheManagerListingSurvivesDisablingTheBehaviour) {
    GameObject& target = MakeTarget({-5, 0, 3});
    Engage(target);
    Run(2);
    auto* manager = target.GetComponent<TarvixAIEnemyManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->enemiesScheduled.size(), 1u);
    attack.SetEnabled(false);
    // Disabling clears the behaviour's own memory of the enemy but not its place in the manager's
    // list. Losing the enemy is what takes an agent off the list, as the search test checks.
    EXPECT_EQ(manager->enemiesScheduled.size(), 1u);
    EXPECT_FALSE(attack.previousEnemy);
}

// Three agents on one target: at most one listed agent attacks at a time, and an agent whose
// attack ray an ally blocks gives its turn back instead of freezing the others.
class CrowdTest : public AttackTest {
  protected:
    // The manager comes before the agents, so they all meet the one with the 1 second clock.
    CrowdTest() : target(MakeTarget({-5, 0, 0})), manager(Manager(target, 1.0f)) {
        for (float x : {-9.0f, -5.0f, -1.5f}) {
            TarvixAI& agent = Attacker({x, 0, -8});
            agents.push_back(&agent);
            // The size is read before the push_back below, so the three listeners get the indices
            // 0, 1 and 2. They reach the vector through `this`, so its growth does not leave them
            // with a dangling reference.
            Of(agent).attackEvent.AddListener([this, i = attacks.size()] { ++attacks[i]; });
            attacks.push_back(0);
        }
    }

    void Fight(float seconds) {
        // The lambda returns false on every frame, so the fight lasts the full time and the limit
        // of one attacker is checked after each frame.
        RunUntil(
            [&] {
                int attacking = 0;
                for (TarvixAI* agent : agents) {
                    const bool listed = std::any_of(
                        manager.enemiesScheduled.begin(), manager.enemiesScheduled.end(),
                        [&](const auto& entry) { return entry.get() == agent; });
                    attacking += listed && agent->isAttacking ? 1 : 0;
                }
                EXPECT_LE(attacking, 1) << engine::Time::time();
                return false;
            },
            seconds);
    }

    GameObject& target;
    TarvixAIEnemyManager& manager;
    std::vector<TarvixAI*> agents;
    std::vector<int> attacks;
};

TEST_F(CrowdTest, AgentsOnOneTargetAttackInTurns) {
    DetectStalls();
    for (TarvixAI* agent : agents) {
        stalls->Watch(*agent);
    }
    Fight(40.0f);
    EXPECT_EQ(manager.enemiesScheduled.size(), 3u);
    for (size_t i = 0; i < agents.size(); ++i) {
        EXPECT_GE(attacks[i], 1) << i;
    }
}

TEST_F(CrowdTest, AnAgentWhoseRayAnAllyBlocksDoesNotFreezeTheOthers) {
    TarvixAI& blocked = *agents[2];
    // The attack ray of this agent now looks at the blocker layer alone, so the shield is what
    // stops it.
    Of(blocked).layersCheckOnAttacking = engine::LayerMask::Of(kBlockerLayer);
    GameObject& shieldObject = scene.CreateObject("Ally");
    shieldObject.SetLayer(kBlockerLayer);
    shieldObject.AddComponent<engine::SphereCollider>().SetRadius(0.35f);
    shieldObject.GetComponent<engine::SphereCollider>()->SetTrigger(true);
    Shield& shield = shieldObject.AddComponent<Shield>();
    // Both handles have to be set before the next frame, because the shield's update dereferences
    // them without a check.
    shield.agent = &blocked;
    shield.target = &target;
    int blockedTurns = 0;
    bool wasAttacking = false;
    RunUntil(
        [&] {
            // Counts only the change from not attacking to attacking, so a turn that lasts many
            // frames counts once.
            blockedTurns += blocked.isAttacking && !wasAttacking ? 1 : 0;
            wasAttacking = blocked.isAttacking;
            return false;
        },
        60.0f);
    EXPECT_EQ(attacks[2], 0);
    // No attack but at least one turn: the blocked agent was given its chance and could not use
    // it. The three attacks each of the others show that the turn moved on.
    EXPECT_GE(blockedTurns, 1);
    EXPECT_GE(attacks[0], 3);
    EXPECT_GE(attacks[1], 3);
}

// ---- The unreachable island: a melee agent never attacks; a ranged one attacks only from
// within its fighting distance and otherwise holds its place.

struct IslandCase {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    bool ranged;
    float attackDistance;
    // The expected outcome: whether at least one attack starts within the 12 seconds.
    bool attacks;
};

class IslandTest : public AttackTest, public ::testing::WithParamInterface<IslandCase> {};

TEST_P(IslandTest, AnEnemyOnTheIslandIsFoughtOnlyFromRange) {
    const IslandCase& c = GetParam();
    GameObject& target = MakeTarget({31, 0, 0});
    Manager(target, 1.0f);
    // The agent stands near the edge of the floor, turned towards +x and 13 m from the target. A
    // distance of 5 m is thus out of range and one of 15 m is in range.
    TarvixAI& agent = Attacker({18, 0, 0}, 90.0f);
    AttackStateBehaviour& attack = Of(agent);
    attack.ranged = c.ranged;
    attack.attackDistance = c.attackDistance;
    attack.attacks = {{"Shoot", 0.5f, 0.1f, false, 0}};
    int attacksStarted = 0;
    attack.attackEvent.AddListener([&] { ++attacksStarted; });
    float held = 0.0f;
    float longestHold = 0.0f;
    RunUntil(
        [&] {
            // Adds up the time a granted turn goes by without an attack, and falls back to 0 as
            // soon as the attack starts or the turn ends.
            held = agent.isAttacking && !attack.startAttackTimer ? held + kFrame : 0.0f;
            longestHold = std::max(longestHold, held);
            return false;
        },
        12.0f);
    EXPECT_EQ(agent.state, State::attack);
    EXPECT_EQ(attacksStarted > 0, c.attacks);
    EXPECT_LT(Flat(agent.transform().position(), {18, 0, 0}), 0.5f);
    // A turn the agent cannot use goes back after one manager cycle.
    EXPECT_LE(longestHold, 1.0f + 2 * kFrame);
}

INSTANTIATE_TEST_SUITE_P(Cases, IslandTest,
                         ::testing::Values(IslandCase{"melee", false, 5.0f, false},
                                           IslandCase{"rangedOutOfRange", true, 5.0f, false},
                                           IslandCase{"rangedInRange", true, 15.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Strafing and backing away.

TEST_F(EngageTest, AStrafeBlockedOnOneSideStopsOrTurnsRound) {
    // Facing +z at x 1.3, the agent has the wall along x = 0 close on its left and open floor on
    // its right.
    Place(agent, {1.3f, 0, -5}, 0.0f);
    GameObject& target = MakeTarget({1.3f, 0, 1});
    Engage(target);
    struct Case {
        const char* name;
        AttackStateBehaviour::StrafeDirection setting;
        // 0 strafes left and 1 strafes right.
        int direction;
        bool strafing;
        int directionAfter;
    };
    using Dir = AttackStateBehaviour::StrafeDirection;
    const Case cases[] = {
        {"left only, into the wall: stops", Dir::Left, 0, false, 0},
        {"either way, into the wall: turns round", Dir::LeftAndRight, 0, true, 1},
        {"right, open: strafes", Dir::Right, 1, true, 1},
    };
    for (const Case& c : cases) {
        // The strafe state is set anew for each case, since a call may stop the strafe or reverse
        // it, as the first two cases do. The 10 seconds of strafe time are far from over, so only
        // the blocked side can end it.
        attack.strafe = true;
        attack.strafeDirection = c.setting;
        attack.strafeDir = c.direction;
        attack.isStrafing = true;
        attack._strafeTime = 10.0f;
        attack.strafeCheckPathElapsed = 0;
        attack.StrafeMovement(c.direction);
        EXPECT_EQ(attack.isStrafing, c.strafing) << c.name;
        EXPECT_EQ(attack.strafeDir, c.directionAfter) << c.name;
    }
}

TEST_F(EngageTest, BackingAwayIntoAWallStandsInstead) {
    struct Case {
        const char* name;
        Vector3 at;
        bool backs;
    };
    // The agent faces +x and backs towards -x: from x 1.2 it soon meets the wall at 0, from x -10
    // it has open floor.
    const Case cases[] = {
        {"wall behind", {1.2f, 0, -5}, false},
        {"open floor behind", {-10, 0, 5}, true},
    };
    for (const Case& c : cases) {
        Place(agent, c.at, 90.0f);
        Run(1);
        attack.moveBackwards = true;
        attack.moveBackwardsDistance = 4.0f;  // set in code: no load-time validation
        attack.idle = true;
        agent.animManager.Play("Idle", 0.0f, false);
        const Vector3 before = agent.transform().position();
        // The enemy point lies 2.5 m ahead, inside the backing distance of 4 m, so only the space
        // behind decides. No frame runs between the two position readings, so the movement comes
        // from this call.
        attack.MoveBackwards(c.at + Vector3(2.5f, 1.0f, 0));
        EXPECT_EQ(!attack.idle, c.backs) << c.name;
        EXPECT_EQ(agent.animManager.currentState == "Walk Backwards", c.backs) << c.name;
        EXPECT_EQ(agent.transform().position().x < before.x - 0.01f, c.backs) << c.name;
    }
}

// ---- Losing the enemy.

// Loses the enemy behind the wall and searches: the search points visited, once alert.
class SearchTest : public EngageTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(SearchTest, ALostEnemyIsSearchedForAtItsLastPlace) {
    const auto [searchPoints, visited] = GetParam();
    GameObject& target = MakeTarget({-5, 0, 1});
    attack.searchLocationRadius = true;
    attack.searchPoints = searchPoints;
    attack.timeToStartSearch = 1.0f;
    attack.pointWaitTime = 1.0f;
    attack.endSearchAnimTime = 2.0f;
    Engage(target);
    Run(3);
    // Copied while the enemy is still in sight, as the place where the search should begin.
    const Vector3 lastSeen = agent.enemyColPoint;
    target.transform().SetPosition({10, 0, 1});  // behind the wall
    ASSERT_TRUE(RunUntil([&] { return !agent.enemyToAttack; }, 1.0f));
    // A search point stays the same over many frames; the set keeps each distinct one once, so its
    // size is the number of points visited. Tuples supply the ordering that a set needs.
    std::set<std::tuple<float, float, float>> points;
    float nearestToLastSeen = 100.0f;
    ASSERT_TRUE(RunUntil(
        [&] {
            nearestToLastSeen =
                std::min(nearestToLastSeen, Flat(agent.transform().position(), lastSeen));
            if (attack.isSearching) {
                const Vector3 p = attack.searchLocation;
                points.insert({p.x, p.y, p.z});
            }
            return agent.state == State::alert;
        },
        40.0f));
    EXPECT_EQ(static_cast<int>(points.size()), visited);
    EXPECT_LT(nearestToLastSeen, 3.5f);
    EXPECT_TRUE(target.GetComponent<TarvixAIEnemyManager>()->enemiesScheduled.empty());
}

// Zero points still visits the first one, as tuned.
INSTANTIATE_TEST_SUITE_P(Points, SearchTest, ::testing::Values(std::pair{3, 3}, std::pair{0, 1}));

TEST_F(EngageTest, WithoutSearchTheAgentWaitsInReturningToAlert) {
    GameObject& target = MakeTarget({-5, 0, 1});
    attack.returnPatrolTime = 2.0f;
    Engage(target);
    target.SetActive(false);
    ASSERT_TRUE(RunUntil([&] { return agent.state == State::returningToAlert; }, 8.0f));
    // The state has changed, but the behaviour must stay enabled while the agent waits to return
    // to alert.
    EXPECT_TRUE(attack.enabled());
    const float since = engine::Time::time();
    ASSERT_TRUE(RunUntil([&] { return agent.state == State::alert; }, 3.0f));
    EXPECT_NEAR(engine::Time::time() - since, 2.0f, 0.1f);
}

TEST_F(EngageTest, AnEnemyLostOnTheIslandIsGivenUpAtOnce) {
    Place(agent, {18, 0, 0}, 90.0f);
    GameObject& target = MakeTarget({31, 0, 0});
    attack.returnPatrolTime = 1.0f;
    Engage(target);
    Run(3);
    target.SetActive(false);
    // The limit of 3 seconds includes the 1 second of returning, so there is no time for a long
    // wait at the edge.
    EXPECT_TRUE(RunUntil([&] { return agent.state == State::alert; }, 3.0f));
}

// ---- Calls.

class CallTest : public AttackTest {
  protected:
    // The caller sees the target; the called agent stands beyond the wall and cannot.
    CallTest() : caller(Attacker({-3, 0, 4})), called(Attacker({3, 0, 4}, 180.0f)) {
        // The two agents stand 6 m apart, within the call radius of 10 m, and the caller may call
        // every half second. Only the called agent is set to answer.
        AttackStateBehaviour& calling = Of(caller);
        calling.callOthers = true;
        calling.callRadius = 10.0f;
        calling.callOthersTime = 0.5f;
        calling.agentLayersToCall = engine::LayerMask::Of(kAgentLayer);
        Of(called).receiveCallFromOthers = true;
    }
    TarvixAI& caller;
    TarvixAI& called;
};

TEST_F(CallTest, ACalledAgentWalksToThePointSearchesAndTurnsAlert) {
    AttackStateBehaviour& answering = Of(called);
    answering.searchLocationRadius = true;
    answering.timeToStartSearch = 0.5f;
    answering.pointWaitTime = 0.5f;
    answering.searchPoints = 2;
    GameObject& target = MakeTarget({-3, 0, 10});
    ASSERT_TRUE(RunUntil([&] { return called.state == State::attack; }, 3.0f));
    // Taken as a copy, because the agent resets its own field to zero when it gives up, and the
    // distance is measured against the point until then.
    const Vector3 point = called.checkEnemyPosition;
    ASSERT_TRUE(TarvixAISpace::PointFound(point));
    // With the target gone, the called agent has nothing to go by but the point it was given.
    target.SetActive(false);
    bool searched = false;
    float nearest = 100.0f;
    ASSERT_TRUE(RunUntil(
        [&] {
            nearest = std::min(nearest, Flat(called.transform().position(), point));
            searched = searched || answering.isSearching;
            return called.state == State::alert;
        },
        40.0f));
    EXPECT_LT(nearest, 1.0f);
    EXPECT_TRUE(searched);
    EXPECT_EQ(called.checkEnemyPosition, Vector3::zero());
}

TEST_F(CallTest, AFailedDrawHandsOverTheCallersEnemyPoint) {
    // Beyond the floor's end: no mesh near the enemy, so the called agent's draw fails, and
    // the point handed over cannot be reached.
    Place(caller, {-3, 0, 16}, 0.0f);
    // About 3.6 m from the caller, so within its radius, and turned away from the target.
    Place(called, {-6, 0, 14}, 180.0f);
    MakeTarget({-3, 0, 27});
    ASSERT_TRUE(RunUntil([&] { return called.state == State::attack; }, 3.0f));
    // Exact equality shows that the caller's point was handed over as it is, with no drawn point
    // in its place.
    EXPECT_EQ(called.checkEnemyPosition, caller.enemyColPoint);
    // Out of reach: given up at once.
    EXPECT_TRUE(RunUntil([&] { return called.state == State::returningToAlert; }, 1.0f));
    EXPECT_EQ(called.checkEnemyPosition, Vector3::zero());
}

TEST_F(CallTest, OnlyAnAgentCapturedNoLaterThanTheCallerAnswers) {
    // Far later than any capture the caller can make in a run of 2 seconds, so the called agent
    // does not qualify, although several calls fit into that time.
    called.captureEnemyTimeStamp = 1000.0f;
    MakeTarget({-3, 0, 10});
    RunSeconds(2.0f);
    EXPECT_EQ(caller.state, State::attack);
    EXPECT_EQ(called.state, State::alert);
}

// ---- Load-time validation.

TEST_F(EngageTest, ABackingDistanceNotBelowTheSightRangeIsCorrectedWithAWarning) {
    struct Case {
        float sightRange;
        float expected;
        const char* line;
    };
    // Both cases start at 4.5, above either sight range. A range of 4 brings the distance down to
    // 1, while a range of 3 leaves 0, and the warning then says so as well.
    const Case cases[] = {
        {4.0f, 1.0f,
         "Move Backwards Distance can't be bigger or equal to Sight Range in Vision During "
         "Attack State."},
        {3.0f, 0.0f,
         "Move Backwards Distance can't be bigger or equal to Sight Range in Vision During "
         "Attack State. Has been reset to 0."},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the warning of one cannot satisfy the next.
        engine::LogCapture log;
        agent.vision.visionDuringAttackState.sightRange = c.sightRange;
        attack.moveBackwards = true;
        // Set again each time, because the call below overwrites it.
        attack.moveBackwardsDistance = 4.5f;
        attack.ValidateDistance();
        EXPECT_FLOAT_EQ(attack.moveBackwardsDistance, c.expected);
        EXPECT_TRUE(log.Contains(c.line)) << c.line;
    }
}

}  // namespace
}  // namespace ai_test
