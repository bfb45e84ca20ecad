/*
 * Drives an agent's movement by hand: walking to a goal, strafing, turning, waypoints, random
 * patrol points, mesh queries and the animation manager. The agent has no state behaviours, so the
 * tests call MoveTo themselves and let a frame pass between calls; the call moves or turns the
 * agent, and Run advances the time and the animator. The numbers rest on the base fixture's scene:
 * a wall along x 0 that can be rounded near z 12, a raised box around (-10, -10) with its top at y
 * 4, and an island near x 35 that no path reaches.
 */
#include <cmath>

#include "ai_fixture.h"

namespace ai_test {
namespace {

// A started agent with no behaviours: the tests drive MoveTo and the queries frame by frame.
class MovementTest : public AiTest {
  protected:
    // The agent faces +z at the start, which the left, right and behind cases below rely on. The
    // one frame lets it start before a test calls into it.
    MovementTest() : agent(MakeAgent({-5, 0, -5})) {
        agent.useNormalStateOnAwake = true;
        Run(1);
    }
    Vector3 Position() const { return agent.transform().position(); }
    // Calls MoveTo once per frame until it reports arrival; the frames taken, or -1.
    int WalkUntilArrived(const Vector3& goal, int maxFrames, const std::string& dir = "front") {
        for (int frame = 0; frame < maxFrames; ++frame) {
            // The check comes before the frame runs, so an agent already at its goal gives 0, and
            // -1 is left for a walk that never arrived. The final 0 switches off the search for a
            // nearest reachable point.
            if (agent.MoveTo(goal, 3.0f, 10.0f, "Walk", 0.25f, dir, 0.0f)) {
                return frame;
            }
            Run(1);
        }
        return -1;
    }

    TarvixAI& agent;
};

TEST_F(MovementTest, WalksATwoCornerPathAndArrivesWithinTwiceTheRadius) {
    const Vector3 goal(-5, 0, 5);
    EXPECT_FALSE(agent.MoveTo(goal, 3.0f, 10.0f, "Walk", 0.25f, "front", 0.0f));
    // The path has two corners, the start and the goal. The first call already takes the goal as
    // pathCorner, so no corner is left to fetch.
    EXPECT_EQ(agent.cornersLeft(), 0u);
    EXPECT_LT(Flat(agent.pathCorner, goal), 0.05f);
    EXPECT_EQ(agent.animManager.currentState, "Walk");

    Run(1);
    ASSERT_TRUE(agent.isPathReachable);
    float lastDistance = Flat(Position(), goal);
    int frames = 0;
    while (!agent.MoveTo(goal, 3.0f, 10.0f, "Walk", 0.25f, "front", 0.0f) && frames < 600) {
        lastDistance = Flat(Position(), goal);
        Run(1);
        ++frames;
    }
    // The larger value decides, so arrival is reported 1 m from the goal.
    const float arrival = 2.0f * std::max(0.5f, 0.3f);
    EXPECT_LE(Flat(Position(), goal), arrival);
    // lastDistance comes from the last frame that did not yet report arrival. A step is 3 / 60 =
    // 0.05 m, so a value below about 0.95 m would mean that arrival was reported late.
    EXPECT_GT(lastDistance, arrival - 3.0f / 60.0f - 1e-3f);
    EXPECT_NEAR(frames / 60.0f, (10.0f - arrival) / 3.0f, 0.1f);  // 3 m/s over 9 m
    // Arrived and unchanged goal: the shortcut answers without a new path.
    EXPECT_TRUE(agent.MoveTo(goal, 3.0f, 10.0f, "Walk", 0.25f, "front", 0.0f));
    EXPECT_FALSE(agent.movedToLocation);
}

// The agent keeps the references it found while its object's components stay; one replaced,
// or a handle cleared from outside, is looked up again at the next step of a walk.
TEST_F(MovementTest, AReplacedOrClearedReferenceIsFoundAgainByTheNextWalkStep) {
    const Vector3 goal(-5, 0, 5);
    agent.MoveTo(goal, 3.0f, 10.0f, "Walk", 0.25f, "front", 0.0f);
    GameObject& object = agent.gameObject();
    scene.Destroy(*agent.anim.get());
    scene.Destroy(*agent.navmeshAgent.get());
    Run(1);
    auto& animator = object.AddComponent<engine::Animator>();
    // The new animator starts without a controller and needs the fixture's one to have a "Walk"
    // state to play.
    animator.controller = controller;
    auto& mover = object.AddComponent<engine::NavMeshAgent>();
    Run(1);
    // A single call has to renew both references: they are compared right afterwards with the
    // addresses of the new components.
    agent.MoveTo(goal, 3.0f, 10.0f, "Walk", 0.25f, "front", 0.0f);
    EXPECT_EQ(agent.anim.get(), &animator);
    EXPECT_EQ(agent.navmeshAgent.get(), &mover);

    agent.capsuleCollider = nullptr;
    Run(1);
    agent.MoveTo(goal, 3.0f, 10.0f, "Walk", 0.25f, "front", 0.0f);
    EXPECT_EQ(agent.capsuleCollider.get(), object.GetComponent<engine::CapsuleCollider>());
}

TEST_F(MovementTest, WalksAroundTheWallThroughTheGap) {
    const Vector3 goal(5, 0, -5);
    EXPECT_FALSE(agent.MoveTo(goal, 3.0f, 10.0f, "Walk", 0.25f, "front", 0.0f));
    // The start, at least one bend at the wall's end and the goal. A path straight through the
    // wall would have just two corners.
    EXPECT_GE(agent.path.corners.size(), 3u);
    // The way round is about 35 m, or some 12 seconds at 3 m/s, so 20 seconds leave room for slow
    // corners.
    EXPECT_GE(WalkUntilArrived(goal, 60 * 20), 0);
    EXPECT_LT(Flat(Position(), goal), 1.0f + 1e-3f);
}

// Beside the wall's end, the first corner of the way round lies within the agent's radius.
// Walking straight for the corner after it would press the agent into the wall: it keeps
// to the near corner until the way on is open, and then rounds the end.
TEST_F(MovementTest, ANearCornerIsKeptWhileTheMeshBlocksTheWayToTheNext) {
    const Vector3 goal(5, 0, 5);
    ASSERT_TRUE(agent.navmeshAgent->Warp({-1.05f, 0, 12.2f}));
    Run(1);
    agent.MoveTo(goal, 3.0f, 10.0f, "Walk", 0.25f, "front", 0.0f);
    ASSERT_GE(agent.path.corners.size(), 4u);
    // corners[0] is where the agent stands, so index 1 is the first bend. It lies within 0.5 m,
    // close enough to pass for reached, which is why the next check matters.
    const Vector3 nearCorner = agent.path.corners[1];
    ASSERT_LT(Vector3::Distance(nearCorner, Position()), 0.5f);
    EXPECT_LT(Flat(agent.pathCorner, nearCorner), 1e-3f) << "the far corner is behind the wall";
    EXPECT_GE(WalkUntilArrived(goal, 60 * 5), 0);
}

TEST_F(MovementTest, AnUnreachableGoalWithoutClosestDistanceLeavesTheAgentStanding) {
    const Vector3 start = Position();
    // No closest-point distance, or a direction other than "front": nothing to walk to.
    const std::pair<const char*, float> cases[] = {{"front", 0.0f}, {"left", 5.0f}};
    for (const auto& [dir, closestPointDistance] : cases) {
        EXPECT_FALSE(
            agent.MoveTo({35, 0, 0}, 3.0f, 10.0f, "Walk", 0.25f, dir, closestPointDistance));
        Run(1);
    }
    EXPECT_FALSE(agent.isPathReachable);
    // Compared exactly, because even one small step towards the goal would be wrong.
    EXPECT_EQ(Position(), start);
    EXPECT_EQ(agent.cornersLeft(), 0u);
}

TEST_F(MovementTest, AGoalOffTheMeshHeadsForTheNearestReachablePoint) {
    const Vector3 overTheBox(-10, 4.05f, -10);  // above the raised box, off the mesh
    const Vector3 start = Position();
    EXPECT_FALSE(agent.MoveTo(overTheBox, 3.0f, 10.0f, "Walk", 0.25f, "front", 5.0f));
    // A counter of 0 shows that this call did the search, and the path now ends at a point near
    // the goal instead of at the goal.
    EXPECT_EQ(agent.closestPointCounter(), 0);
    EXPECT_LT(Vector3::Distance(agent.path.corners.back(), overTheBox), 5.0f);
    // No frame has run since start was read, so the step was taken inside MoveTo itself.
    EXPECT_GT(Vector3::Distance(start, Position()), 0.0f);

    // The counter is shared by every unreachable goal: five more calls, then the sixth looks.
    for (int call = 1; call <= 5; ++call) {
        // This goal differs from the first by half a metre, yet the count goes on from where it
        // was instead of starting anew.
        agent.MoveTo({-10, 4.05f, -10.5f}, 3.0f, 10.0f, "Walk", 0.25f, "front", 5.0f);
        EXPECT_EQ(agent.closestPointCounter(), call);
    }
    agent.MoveTo(overTheBox, 3.0f, 10.0f, "Walk", 0.25f, "front", 5.0f);
    EXPECT_EQ(agent.closestPointCounter(), 0);
}

TEST_F(MovementTest, AnUnreachableGoalWithNoMeshNearNeverWalksToAStaleCorner) {
    // Twenty frames at 3 m/s cover about 1 m of the 10 m way, so the agent still holds a valid
    // corner ahead of it when the goal changes.
    for (int frame = 0; frame < 20; ++frame) {
        agent.MoveTo({-5, 0, 5}, 3.0f, 10.0f, "Walk", 0.25f, "front", 5.0f);
        Run(1);
    }
    const Vector3 stopped = Position();
    for (int frame = 0; frame < 30; ++frame) {
        // Nothing on the mesh is within 5 m of a point 20 m up. Thirty calls span several rounds
        // of the six-call counter, so the agent must stand still both when it searches and when it
        // skips the search.
        EXPECT_FALSE(agent.MoveTo({-10, 20, -10}, 3.0f, 10.0f, "Walk", 0.25f, "front", 5.0f));
        Run(1);
    }
    EXPECT_EQ(Position(), stopped);
}

TEST_F(MovementTest, StrafingLeftFacesTheGoalWhileSlidingLeft) {
    const Vector3 goal(-5, 0, 5);  // straight ahead
    const Vector3 start = Position();
    for (int frame = 0; frame < 20; ++frame) {
        agent.MoveTo(goal, 3.0f, 10.0f, "Walk", 0.25f, "left", 0.0f);
        Run(1);
    }
    Vector3 towardsGoal = goal - Position();
    towardsGoal.y = 0.0f;
    // The goal's direction is taken from the new position, without height. A dot product above
    // 0.99 means facing it to within about 8 degrees.
    EXPECT_GT(Vector3::Dot(agent.transform().forward(), towardsGoal.normalized()), 0.99f);
    // Twenty frames at 3 m/s make 1 m, and left of an agent that faces +z is -x.
    EXPECT_NEAR(Position().x - start.x, -3.0f * 20 / 60.0f, 0.03f);
    EXPECT_NEAR(Position().z, start.z, 0.05f);
}

TEST_F(MovementTest, MovementTurningStopsTurnsWithAnimationsThenWalks) {
    agent.waypoints.useMovementTurning = true;
    agent.waypoints.useTurnAnims = true;
    agent.waypoints.leftTurnAnimNormal = "TurnLeft";
    agent.waypoints.rightTurnAnimNormal = "TurnRight";
    agent.waypoints.turnSpeed = 4.0f;
    const Vector3 goal(-12, 0, -5);  // 90 degrees to the left
    const Vector3 start = Position();
    EXPECT_FALSE(agent.MoveTo(goal, 3.0f, 10.0f, "Walk", 0.25f, "front", 0.0f));
    EXPECT_TRUE(agent.turningToCorner());
    int turningFrames = 0;
    // The limit of 300 frames ends a turn that would never finish, and the check after the loop
    // then reports it.
    while (agent.turningToCorner() && turningFrames < 300) {
        Run(1);
        agent.MoveTo(goal, 3.0f, 10.0f, "Walk", 0.25f, "front", 0.0f);
        if (agent.turningToCorner()) {
            EXPECT_EQ(agent.animManager.currentState, "TurnLeft");
            // The agent turns on the spot: not even a small step is allowed before the turn is
            // done.
            EXPECT_EQ(Flat(Position(), start), 0.0f);
        }
        ++turningFrames;
    }
    // More than five frames rules out a snap to the new direction.
    EXPECT_GT(turningFrames, 5);
    EXPECT_LT(turningFrames, 300);
    // The turn may end before the agent faces the corner exactly. 0.97 less the 0.05 margin is
    // 0.92, or about 23 degrees off.
    EXPECT_GE(Vector3::Dot(agent.transform().forward(), Vector3::left()), 0.97f - 0.05f);
    // The same call that ends the turn also starts the walk animation; the step that follows shows
    // in the position after one more frame.
    EXPECT_EQ(agent.animManager.currentState, "Walk");
    Run(1);
    agent.MoveTo(goal, 3.0f, 10.0f, "Walk", 0.25f, "front", 0.0f);
    EXPECT_LT(Position().x, start.x);
}

TEST_F(MovementTest, TurnToReportsFacingAndPlaysTheSideAnimation) {
    const Vector3 here = Position();
    EXPECT_TRUE(agent.TurnTo(here + Vector3(0, 0, 5), "TurnLeft", "TurnRight", 0.25f, 2.0f, true));
    EXPECT_TRUE(agent.TurnTo(here + Vector3(0.000001f, 3, 0), "TurnLeft", "TurnRight", 0.25f, 2.0f,
                             true));  // a point it stands on counts as faced
    // Neither of the two calls that reported facing may have started a turn animation.
    EXPECT_EQ(agent.animManager.currentState, "");
    EXPECT_FALSE(agent.TurnTo(here + Vector3(5, 0, 0), "TurnLeft", "TurnRight", 0.25f, 2.0f, true));
    EXPECT_EQ(agent.animManager.currentState, "TurnRight");
    // Takes back any turn made by the call above, so that the next point lies exactly behind the
    // agent.
    agent.transform().SetRotation(Quaternion::identity());
    EXPECT_FALSE(
        agent.TurnTo(here + Vector3(0, 0, -5), "TurnLeft", "TurnRight", 0.25f, 2.0f, true));
    EXPECT_EQ(agent.animManager.currentState, "TurnLeft");  // straight behind counts as left
}

TEST_F(MovementTest, AngleDirAndTurnAnimationNames) {
    const Vector3 f = Vector3::forward(), r = Vector3::right(), u = Vector3::up();
    // The result is the side on which the direction lies: 1 for right, -1 for left and 0 for
    // straight ahead.
    EXPECT_EQ(agent.AngleDir(f, r, u), 1);
    EXPECT_EQ(agent.AngleDir(f, -r, u), -1);
    EXPECT_EQ(agent.AngleDir(f, f, u), 0);

    agent.waypoints.rightTurnAnimNormal = "TurnRight";
    agent.waypoints.leftTurnAnimNormal = "TurnLeft";
    agent.waypoints.rightTurnAnimAlert = "AlertTurnRight";
    agent.waypoints.leftTurnAnimAlert = "AlertTurnLeft";
    EXPECT_EQ(agent.GetTurnAnim("right"), "TurnRight");
    // Any word other than "right", even a meaningless one such as "up", must fall back to the left
    // animation.
    EXPECT_EQ(agent.GetTurnAnim("up"), "TurnLeft");
    // The state is written directly, so no behaviour is entered; the name lookup alone switches
    // from the normal to the alert set.
    agent.state = State::attack;
    EXPECT_EQ(agent.GetTurnAnim("right"), "AlertTurnRight");
    EXPECT_EQ(agent.GetTurnAnim("left"), "AlertTurnLeft");
}

TEST_F(MovementTest, RotateToTurnsAboutTheVerticalByTheClampedFactor) {
    // The factor is 30 times the frame time of 1/60, so the agent covers half of the 90 degrees.
    // The target is 5 m higher, yet the pitch must stay at 0.
    agent.RotateTo(Position() + Vector3(10, 5, 0), 30.0f);  // factor 0.5
    EXPECT_NEAR(agent.transform().eulerAngles().y, 45.0f, 0.5f);
    EXPECT_NEAR(agent.transform().eulerAngles().x, 0.0f, 1e-3f);
    // 1000 / 60 is about 16.7. Unclamped it would overshoot; clamped to 1 it ends the turn exactly
    // at 90 degrees.
    agent.RotateTo(Position() + Vector3(10, 0, 0), 1000.0f);  // clamped to 1
    EXPECT_NEAR(agent.transform().eulerAngles().y, 90.0f, 0.01f);
}

TEST_F(MovementTest, WaypointsAdvanceLoopOrStayOnTheLast) {
    agent.waypoints.waypoints = {{1, 0, 1}, {2, 0, 2}};
    // The index moves on before it is read, so -1 makes the first call return waypoint 0. At the
    // end of the list it stays on 1 without loop and wraps to 0 with it.
    agent.waypointIndex = -1;
    EXPECT_EQ(agent.NextWayPoint(), Vector3(1, 0, 1));
    EXPECT_EQ(agent.NextWayPoint(), Vector3(2, 0, 2));
    EXPECT_EQ(agent.NextWayPoint(), Vector3(2, 0, 2));
    EXPECT_EQ(agent.waypointIndex, 1);
    agent.waypoints.loop = true;
    EXPECT_EQ(agent.NextWayPoint(), Vector3(1, 0, 1));
    EXPECT_EQ(agent.endDestination, Vector3(1, 0, 1));

    agent.waypoints.waypoints.clear();
    // With no waypoints the current destination is handed back, so the caller still gets a usable
    // point.
    agent.endDestination = {7, 0, 7};
    EXPECT_EQ(agent.NextWayPoint(), Vector3(7, 0, 7));
}

TEST_F(MovementTest, WaypointLookOffsetsTurnTheAgent) {
    agent.waypoints.waypoints = {{1, 0, 1}, {2, 0, 2}};
    // One look offset for each waypoint, as x and z. Zero asks for no turn, and 0.5 along x asks
    // an agent that faces +z to look right.
    agent.waypoints.waypointsRotation = {{0, 0}, {0.5f, 0}};
    agent.waypointIndex = 0;
    EXPECT_FALSE(agent.CheckWayPointRotation());
    // With nothing to turn to, the turn counts as finished at once, so a patrol does not wait for
    // it.
    EXPECT_TRUE(agent.WayPointTurning());
    agent.waypointIndex = 1;
    agent.waypoints.rightTurnAnimNormal = "TurnRight";
    EXPECT_TRUE(agent.CheckWayPointRotation());
    int frames = 0;
    while (!agent.WayPointTurning() && frames < 600) {
        Run(1);
        ++frames;
    }
    EXPECT_EQ(agent.animManager.currentState, "TurnRight");
    // Once the agent faces the offset, the same waypoint no longer asks for a turn.
    EXPECT_FALSE(agent.CheckWayPointRotation());
    agent.waypointIndex = 7;  // past the list: no turn, no out-of-range read
    EXPECT_FALSE(agent.CheckWayPointRotation());
    EXPECT_TRUE(agent.WayPointTurning());
}

TEST_F(MovementTest, RandomPatrolPointsAreOnTheMeshAwayFromTheAgent) {
    agent.waypoints.randomizeRadius = 8.0f;
    // The points are random, so the rules are checked on twenty draws instead of one.
    for (int draw = 0; draw < 20; ++draw) {
        const Vector3 point = agent.RandomNavMeshLocation();
        EXPECT_EQ(agent.endDestination, point);
        // 1 m is the distance at which MoveTo reports arrival, so a nearer point would end the
        // walk before it began.
        EXPECT_GT(Flat(point, Position()), 1.0f);
        EXPECT_LE(Vector3::Distance(point, agent.StartPosition()), 16.0f);
        EXPECT_TRUE(agent.IsPointOnNavMesh(point, 0.05f));
    }
}

TEST_F(MovementTest, ATinyRandomRadiusGivesUpAndStaysPut) {
    agent.waypoints.randomizeRadius = 0.4f;  // every point lies within two agent radii
    // Giving up returns the agent's own position and also stores it as the destination, so no
    // older destination is left behind.
    EXPECT_EQ(agent.RandomNavMeshLocation(), Position());
    EXPECT_EQ(agent.endDestination, Position());
}

TEST_F(MovementTest, ValidateYPointKeepsMeshPointsAndDropsOthersToTheGround) {
    // A point 0.2 m above the floor still counts as on the mesh and comes back unchanged, not
    // snapped to y 0.
    EXPECT_EQ(agent.ValidateYPoint({-3, 0.2f, 2}), Vector3(-3, 0.2f, 2));
    // Two metres above the raised box, so the drop must end on its top at y 4 and not on the
    // floor, with x and z kept.
    const Vector3 dropped = agent.ValidateYPoint({-10, 6, -10});
    EXPECT_NEAR(dropped.y, 4.0f, 1e-3f);
    EXPECT_NEAR(Flat(dropped, {-10, 0, -10}), 0.0f, 1e-3f);
    EXPECT_EQ(agent.ValidateYPoint({-100, 5, 0}), Vector3(-100, 5, 0));  // nothing below
}

TEST_F(MovementTest, ReachabilityAndNearestPoints) {
    EXPECT_TRUE(agent.IsPathReachable({5, 0, -5}, false));
    EXPECT_FALSE(agent.IsPathReachable({35, 0, 0}, false));
    // An infinite coordinate must come back as unreachable and leave isPathReachable false.
    EXPECT_FALSE(agent.IsPathReachable({engine::Mathf::Infinity, 0, 0}, true));
    EXPECT_FALSE(agent.isPathReachable);

    Vector3 nearest;
    EXPECT_FALSE(agent.ClosestNavMeshPoint({5, 0, 5}, 0.0f, nearest));
    EXPECT_EQ(nearest, Vector3::zero());
    // The island has mesh right there, so being near the mesh is not enough: the point must also
    // have a path from the agent.
    EXPECT_FALSE(agent.ClosestNavMeshPoint({35, 0, 0}, 3.0f, nearest));  // island: unreachable
    EXPECT_TRUE(agent.ClosestNavMeshPoint({5, 1.5f, 5}, 3.0f, nearest));
    EXPECT_NEAR(nearest.y, 0.0f, 0.05f);

    // A zero vector stands for no mesh within the range, so callers have to treat it as a failure
    // and not as a place to go.
    EXPECT_EQ(agent.GetSamplePosition({0, 30, 0}, 2.0f), Vector3::zero());
    const Vector3 around = agent.RandomSpherePoint({-5, 0, 5}, -1.0f, true);
    EXPECT_TRUE(agent.IsPointOnNavMesh(around, 0.05f));
    // The radius of -1 is not taken literally: the point may lie up to 6 m away, and it is still
    // on the mesh.
    EXPECT_LE(Flat(around, {-5, 0, 5}), 4.0f + 2.0f + 0.01f);
}

TEST_F(MovementTest, PathLengthsAndEdges) {
    const float around = agent.CalculateCornersDistanceFrom({-5, 0, -5}, {5, 0, -5});
    // Each half of the way runs 5 m across and 17 m along the wall, about 17.7 m, so the whole is
    // about 35.4 m. The straight line would be just 10 m.
    EXPECT_GT(around, 2.0f * std::sqrt(5.0f * 5.0f + 17.0f * 17.0f) - 1.0f);
    EXPECT_NEAR(agent.CalculateCornersDistanceFrom({-5, 0, -5}, {-5, 0, 0}), 5.0f, 0.05f);
    // No path gives a length of 0, which a caller must not mistake for a goal close by.
    EXPECT_EQ(agent.CalculateCornersDistanceFrom({-5, 0, -5}, {35, 0, 30}), 0.0f);

    Vector3 edge;
    EXPECT_TRUE(agent.FindClosestEdge({-2, 0, 0}, edge));
    // The point is 2 m from the wall's middle, and the mesh ends about 1 m short of it.
    EXPECT_NEAR(edge.x, -1.0f, 0.15f);
}

TEST_F(MovementTest, AnimationManagerStartsAStateOnceUnlessOverplayed) {
    auto* animator = agent.GetComponent<engine::Animator>();
    TarvixAISpace::AnimationManager& manager = agent.animManager;
    manager.Play("Walk", 0.25f, false);
    EXPECT_TRUE(animator->IsInTransition(0));
    // Half a second is longer than the 0.25 second blend, so a transition seen after this can come
    // only from a new start.
    Run(30);
    manager.Play("Walk", 0.25f, false);
    EXPECT_FALSE(animator->IsInTransition(0));

    manager.Play("Idle", 0.25f, true);
    // An overplayed state is not remembered by name, which is why the same request below starts it
    // again.
    EXPECT_EQ(manager.currentState, "");
    Run(30);
    manager.Play("Idle", 0.25f, true);
    EXPECT_TRUE(animator->IsInTransition(0));  // started again

    // An unknown name is neither remembered nor treated like an empty one: the animator stays
    // enabled.
    manager.Play("NoSuchState", 0.25f, false);
    EXPECT_TRUE(animator->enabled());
    EXPECT_EQ(manager.currentState, "");
    manager.Play("Walk", 0.25f, false);
    manager.Play("", 0.25f, false);
    EXPECT_FALSE(animator->enabled());  // an empty name freezes the animator
    // Forgets the last name, so that the next Play counts as new and wakes the frozen animator.
    manager.ResetLastState();
    manager.Play("Walk", 0.25f, false);
    EXPECT_TRUE(animator->enabled());
    EXPECT_FALSE(manager.CheckAnimExists(""));
    EXPECT_TRUE(manager.CheckAnimExists("Returning"));
}

}  // namespace
}  // namespace ai_test
