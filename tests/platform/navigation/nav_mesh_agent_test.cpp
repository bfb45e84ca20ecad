/*
 * Checks how a NavMeshAgent stays tied to the baked mesh while three parties may move it: the
 * agent's own calls, outside writes to its transform, and a rebake. The agent holds a mesh
 * position (nextPosition) beside the transform, and the tests establish when one follows the
 * other. Move and Warp write both at once, SetNextPosition changes only the mesh position, and an
 * outside transform write is taken in at the next Move or scene step. Each test gets its own scene
 * and freshly baked level from NavTest.
 */
#include <cmath>

#include "nav_fixture.h"
#include "platform/core/scene_file.h"

namespace engine::testing {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class AgentTest : public NavTest {
  protected:
    NavMeshAgent& AddAgent(const Vector3& at) {
        GameObject& object = scene.CreateObject("agent");
        // The position must be set before the component is added: adding it enables the agent,
        // which snaps to the mesh from wherever the transform is at that moment.
        object.transform().SetPosition(at);
        return object.AddComponent<NavMeshAgent>();
    }
};

TEST_F(AgentTest, EnablingSnapsOntoTheMesh) {
    NavMeshAgent& agent = AddAgent({-3, 1.2f, 2});
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_NEAR(agent.nextPosition().y, 0, 0.05f);
    EXPECT_NEAR(Flat(agent.nextPosition(), {-3, 0, 2}), 0, 1e-3f);
    EXPECT_EQ(agent.transform().position(), agent.nextPosition());
    EXPECT_EQ(world.agentCount(), 1);
}

// Snapping has a limited reach: 1.2 m above the floor is found in the test above, 30 m is not. An
// agent without a place on the mesh ignores Move and leaves its transform alone.
TEST_F(AgentTest, AnAgentFarFromTheMeshIsNotOnItAndDoesNotMove) {
    NavMeshAgent& agent = AddAgent({0, 30, 0});
    EXPECT_FALSE(agent.isOnNavMesh());
    agent.Move({1, 0, 0});
    EXPECT_EQ(agent.transform().position(), Vector3(0, 30, 0));
}

TEST_F(AgentTest, MoveFollowsTheSurfaceAndWritesTheTransformAtOnce) {
    NavMeshAgent& agent = AddAgent({-5, 0, -5});
    // From (-5, -5) this reaches (-7, -4) in x and z, while the 0.7 m of rise is dropped. No scene
    // step runs before the checks, so Move itself has to update the transform.
    agent.Move({-2, 0.7f, 1});
    EXPECT_NEAR(Flat(agent.nextPosition(), {-7, 0, -4}), 0, 1e-3f);
    EXPECT_NEAR(agent.nextPosition().y, 0, 0.05f);  // the height comes from the mesh
    EXPECT_EQ(agent.transform().position(), agent.nextPosition());
}

TEST_F(AgentTest, MoveSlidesAlongTheBoundaryInsteadOfLeavingTheMesh) {
    NavMeshAgent& agent = AddAgent({-3, 0, 0});
    // The goal is (2, 0, 1), beyond the wall. Only the blocked part of the move is lost: x stops
    // at the mesh edge, while z still gains its full metre.
    agent.Move({5, 0, 1});  // into the wall, slightly north
    EXPECT_NEAR(agent.nextPosition().x, -Level::kWallEdge, 0.02f);
    EXPECT_NEAR(agent.nextPosition().z, 1.0f, 0.05f);
    EXPECT_TRUE(OnMesh(agent.transform().position()));

    agent.Move({0, 0, -30});  // off the floor's south side
    EXPECT_NEAR(agent.nextPosition().z, -Level::kFloorEdge, Level::kEdgeTolerance);
    EXPECT_TRUE(OnMesh(agent.transform().position()));
}

TEST_F(AgentTest, WalkingFramesOfMovesAroundTheWallStaysOnTheMesh) {
    NavMeshAgent& agent = AddAgent({-5, 0, -10});
    NavMeshPath path;
    // The walk through the gap and back is roughly 48 m. At 4 m/s, 1200 frames allow 80 m, so the
    // limit only ends a walk that gets stuck.
    for (int frame = 0; frame < 1200; ++frame) {
        ASSERT_TRUE(
            world.CalculatePath(agent.nextPosition(), {5, 0, -10}, NavMeshAreas::kAllAreas, path));
        // The path is computed anew from the agent's position each frame, so corners[1] is the
        // next point to head for. With fewer than two corners there is nowhere left to go.
        if (path.corners.size() < 2) {
            break;
        }
        // The step has a fixed length of about 0.067 m and is not shortened near a corner. The
        // agent may overshoot, and the next frame's path turns it back; the final tolerance of 0.1
        // m leaves room for this.
        const Vector3 step = (path.corners[1] - agent.nextPosition()).normalized() * 4 * kFrame;
        agent.Move(step);
        scene.Step(kFrame);
        ASSERT_TRUE(OnMesh(agent.transform().position()));
    }
    EXPECT_LT(Flat(agent.nextPosition(), {5, 0, -10}), 0.1f);
}

TEST_F(AgentTest, AnOutsideTransformWriteIsPulledBackOntoTheMesh) {
    NavMeshAgent& agent = AddAgent({-3, 0, 0});
    // The write counts as a move along the surface from the agent's last mesh position, not as a
    // jump to the nearest mesh point. A jump would leave the agent on the far side at x = 3; here
    // it stops at the wall's near edge.
    agent.transform().SetPosition({3, 0, 0.5f});  // through the wall
    scene.Step(kFrame);
    EXPECT_NEAR(agent.transform().position().x, -Level::kWallEdge, 0.02f);
    EXPECT_NEAR(agent.transform().position().z, 0.5f, 0.05f);
    EXPECT_EQ(agent.transform().position(), agent.nextPosition());

    agent.transform().SetPosition({-3, 2.5f, 1});  // lifted: the mesh gives the height
    scene.Step(kFrame);
    EXPECT_NEAR(agent.transform().position().y, 0, 0.05f);
    EXPECT_NEAR(Flat(agent.transform().position(), {-3, 0, 1}), 0, 1e-3f);
}

TEST_F(AgentTest, AWriteIsTakenInBeforeTheNextMove) {
    NavMeshAgent& agent = AddAgent({-5, 0, -5});
    agent.transform().SetPosition({-6, 0, -5});
    // No step runs between the write and the move. If Move started from the stale mesh position,
    // the agent would end at (-5, 0, -4) and the write would be lost.
    agent.Move({0, 0, 1});
    EXPECT_NEAR(Flat(agent.nextPosition(), {-6, 0, -4}), 0, 1e-3f);
}

TEST_F(AgentTest, RotatingTheTransformDoesNotMoveTheAgent) {
    NavMeshAgent& agent = AddAgent({-5, 0, -5});
    // Mesh position and transform now differ by 1 m on purpose. If a rotation counted as a
    // position write, the step would drag the agent back to x = -5.
    agent.SetNextPosition({-4, 0, -5});
    agent.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    scene.Step(kFrame);
    EXPECT_NEAR(Flat(agent.nextPosition(), {-4, 0, -5}), 0, 1e-3f);
}

// The agent's position and its transform may stay apart across steps. The step only takes in a
// transform that was really written, otherwise the old value at x = -3 would undo the new
// position.
TEST_F(AgentTest, SettingTheNextPositionIsAConstrainedMoveThatLeavesTheTransform) {
    NavMeshAgent& agent = AddAgent({-3, 0, 0});
    agent.SetNextPosition({4, 3, 0});
    EXPECT_NEAR(agent.nextPosition().x, -Level::kWallEdge, 0.02f);
    EXPECT_NEAR(agent.nextPosition().y, 0, 0.05f);
    EXPECT_NEAR(Flat(agent.transform().position(), {-3, 0, 0}), 0, 1e-4f);
    scene.Step(kFrame);  // an unchanged transform is not a write
    EXPECT_NEAR(agent.nextPosition().x, -Level::kWallEdge, 0.02f);
}

TEST_F(AgentTest, ADisabledAgentKeepsItsLastNextPositionAndIgnoresMoves) {
    NavMeshAgent& agent = AddAgent({-5, 0, -5});
    agent.Move({1, 0, 0});
    // The last position stays readable after disabling, and neither the calls nor the transform
    // write below may change it. The transform itself is free while the agent is disabled, so the
    // step does not pull it back.
    const Vector3 kept = agent.nextPosition();
    agent.SetEnabled(false);
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_EQ(world.agentCount(), 0);
    agent.Move({1, 0, 0});
    agent.SetNextPosition({0, 0, 0});
    agent.transform().SetPosition({-8, 0, -8});
    scene.Step(kFrame);
    EXPECT_EQ(agent.nextPosition(), kept);
    EXPECT_EQ(agent.transform().position(), Vector3(-8, 0, -8));

    agent.SetEnabled(true);  // snaps where the transform is now
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_NEAR(Flat(agent.nextPosition(), {-8, 0, -8}), 0, 1e-3f);
}

// Unlike Move, a warp is not stopped by the wall: it goes straight from x = -5 to x = 5. If no
// mesh is within reach it returns false and leaves the agent where it was.
TEST_F(AgentTest, WarpJumpsToTheNearestMeshPoint) {
    NavMeshAgent& agent = AddAgent({-5, 0, -5});
    EXPECT_TRUE(agent.Warp({5, 0.5f, 5}));
    EXPECT_NEAR(Vector3::Distance(agent.transform().position(), {5, 0, 5}), 0, 0.05f);
    EXPECT_FALSE(agent.Warp({5, 40, 5}));
    EXPECT_NEAR(Vector3::Distance(agent.transform().position(), {5, 0, 5}), 0, 0.05f);
}

TEST_F(AgentTest, AgentsArePlacedAgainAfterARebake) {
    world.Clear();
    NavMeshAgent& agent = AddAgent({-5, 1, -5});
    EXPECT_FALSE(agent.isOnNavMesh());
    // The bake itself places waiting agents; no scene step is needed before isOnNavMesh() turns
    // true.
    ASSERT_TRUE(world.Bake(Level::Geometry()));
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_NEAR(agent.transform().position().y, 0, 0.05f);
}

TEST_F(AgentTest, StoredSettingsAndTheirLimits) {
    NavMeshAgent& agent = AddAgent({-5, 0, -5});
    agent.SetRadius(0.3f);
    agent.SetHeight(1.8f);
    agent.SetStoppingDistance(0.0f);
    agent.SetObstacleAvoidanceType(ObstacleAvoidanceType::LowQuality);
    agent.SetAvoidancePriority(20);
    // Rejected values keep the previous setting instead of being clamped. Zero is invalid for
    // radius and height but valid for the stopping distance, hence the exception in the loop.
    for (float bad : {kNaN, kInf, -kInf, -1.0f, 0.0f}) {
        agent.SetRadius(bad);
        agent.SetHeight(bad);
        if (bad != 0.0f) {
            agent.SetStoppingDistance(bad);
        }
    }
    agent.SetObstacleAvoidanceType(static_cast<ObstacleAvoidanceType>(9));
    EXPECT_EQ(agent.radius, 0.3f);
    EXPECT_EQ(agent.height, 1.8f);
    EXPECT_EQ(agent.stoppingDistance, 0.0f);
    EXPECT_EQ(agent.obstacleAvoidanceType, ObstacleAvoidanceType::LowQuality);
    EXPECT_EQ(agent.avoidancePriority, 20);
    // Priority is the setting that is clamped, to the range 0 to 99, rather than rejected.
    agent.SetAvoidancePriority(150);
    EXPECT_EQ(agent.avoidancePriority, 99);
    agent.SetAvoidancePriority(-3);
    EXPECT_EQ(agent.avoidancePriority, 0);
}

TEST_F(AgentTest, NonFiniteMovesAndPositionsChangeNothing) {
    NavMeshAgent& agent = AddAgent({-5, 0, -5});
    const Vector3 start = agent.nextPosition();
    for (const Vector3 bad : {Vector3(kNaN, 0, 0), Vector3(0, kInf, 0), Vector3(0, 0, -kInf)}) {
        agent.Move(bad);
        agent.SetNextPosition(bad);
        EXPECT_FALSE(agent.Warp(bad));
        // The transform accepts no lasting damage either: after the step it must be finite again,
        // with the agent still at its starting point.
        agent.transform().SetPosition(bad);
        scene.Step(kFrame);
        EXPECT_EQ(agent.nextPosition(), start);
        EXPECT_TRUE(agent.transform().position().IsFinite());
        EXPECT_TRUE(agent.isOnNavMesh());
    }
}

TEST_F(AgentTest, ASceneFileSetsTheAgentAndItSnapsOnLoad) {
    // Registration has to come before the load, so that the type name "NavMeshAgent" in the file
    // can be resolved to the component.
    RegisterNavigationComponents();
    const Json file = Json::parse(R"({"objects": [{"name": "guard", "position": [-4, 0.8, 3],
        "components": [{"type": "NavMeshAgent", "radius": 0.3, "height": 1.8,
                        "stoppingDistance": 0.5, "avoidancePriority": 30,
                        "obstacleAvoidanceType": "LowQualityObstacleAvoidance",
                        "areaMask": 1}]}]})");
    ASSERT_TRUE(SceneFile::Load(scene, file, "guard.json"));
    NavMeshAgent* agent = scene.Find("guard")->GetComponent<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->radius, 0.3f);
    EXPECT_EQ(agent->height, 1.8f);
    EXPECT_EQ(agent->stoppingDistance, 0.5f);
    EXPECT_EQ(agent->avoidancePriority, 30);
    EXPECT_EQ(agent->obstacleAvoidanceType, ObstacleAvoidanceType::LowQuality);
    EXPECT_EQ(agent->areaMask, 1);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(agent->transform().position().y, 0, 0.05f);
}

}  // namespace
}  // namespace engine::testing
