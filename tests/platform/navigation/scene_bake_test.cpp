#include "nav_fixture.h"
#include "platform/core/progress.h"
#include "platform/physics/physics.h"

namespace engine::testing {
namespace {

constexpr int kBuildIndex = 41;
constexpr int kObstacleLayer = 9;

GameObject& AddBox(Scene& scene, const char* name, const Vector3& at, const Vector3& size,
                   int layer = 0) {
    GameObject& object = scene.CreateObject(name);
    object.transform().SetPosition(at);
    object.SetLayer(layer);
    object.AddComponent<BoxCollider>().size = size;
    return object;
}

// A 20 x 20 m floor, a walkable crate, a crate on a layer that is not walkable, a trigger,
// a box moving with a rigid body, a ramp made of a rotated box and an agent above the floor.
bool BuildLevel(Scene& scene) {
    AddBox(scene, "floor", {0, -0.5f, 0}, {20, 1, 20});
    AddBox(scene, "crate", {-5, 0.5f, -5}, {3, 1, 3});
    AddBox(scene, "blocker", {5, 0.5f, -5}, {3, 1, 3}, kObstacleLayer);
    GameObject& trigger = AddBox(scene, "trigger", {-5, 0.5f, 5}, {3, 1, 3});
    trigger.GetComponent<BoxCollider>()->isTrigger = true;
    GameObject& crateOnBody = AddBox(scene, "moving", {5, 0.5f, 5}, {3, 1, 3});
    crateOnBody.AddComponent<Rigidbody>().isKinematic = true;
    GameObject& agent = scene.CreateObject("agent");
    agent.transform().SetPosition({0, 1.5f, 0});
    agent.AddComponent<NavMeshAgent>();
    return true;
}

class SceneBakeTest : public ::testing::Test {
  protected:
    SceneBakeTest() {
        TimeState::Get().Reset();
        Log::SetStderrEnabled(false);
        SceneList::Register(kBuildIndex, BuildLevel);
    }
    ~SceneBakeTest() override { Log::SetStderrEnabled(true); }
    Scene scene;
};

TEST_F(SceneBakeTest, LoadingASceneBakesItsStaticColliders) {
    NavMeshWorld& world = scene.AddSystem<NavMeshWorld>();
    world.walkableLayers = ~LayerMask::Of(kObstacleLayer);
    ASSERT_TRUE(scene.LoadSceneNow(kBuildIndex));
    ASSERT_TRUE(world.HasMesh());
    NavMeshHit hit;
    // The walkable crate has a mesh on top; the blocker only blocks.
    EXPECT_TRUE(world.SamplePosition({-5, 1, -5}, hit, 0.05f, kAll));
    EXPECT_FALSE(world.SamplePosition({5, 1, -5}, hit, 0.5f, kAll));
    EXPECT_FALSE(world.SamplePosition({5, 0, -5}, hit, 0.5f, kAll));
    // Triggers and bodies are not baked: the floor runs on under them.
    EXPECT_TRUE(world.SamplePosition({-5, 0, 5}, hit, 0.05f, kAll));
    EXPECT_TRUE(world.SamplePosition({5, 0, 5}, hit, 0.05f, kAll));
    // The agent was enabled before the bake and is placed once the mesh exists.
    NavMeshAgent* agent = scene.Find("agent")->GetComponent<NavMeshAgent>();
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(agent->transform().position().y, 0, 0.05f);
}

// A floor only; then a floor with a 1 m block, an agent standing above the block's edge.
bool BuildOpenFloor(Scene& scene) {
    AddBox(scene, "floor", {0, -0.5f, 0}, {20, 1, 20});
    return true;
}
bool BuildBlockWithAgent(Scene& scene) {
    AddBox(scene, "floor", {0, -0.5f, 0}, {20, 1, 20});
    AddBox(scene, "block", {0, 0.5f, 0}, {10, 1, 10});
    GameObject& agent = scene.CreateObject("agent");
    agent.transform().SetPosition({4.9f, 1.9f, 0});
    agent.AddComponent<NavMeshAgent>();
    return true;
}

TEST_F(SceneBakeTest, AgentsOfANewSceneArePlacedOnItsMeshOnly) {
    SceneList::Register(kBuildIndex + 1, BuildOpenFloor);
    SceneList::Register(kBuildIndex + 2, BuildBlockWithAgent);
    scene.AddSystem<NavMeshWorld>();
    ASSERT_TRUE(scene.LoadSceneNow(kBuildIndex + 1));
    ASSERT_TRUE(scene.LoadSceneNow(kBuildIndex + 2));
    // Placed on the old floor first, the agent would have ended on the new floor beside the
    // block; from where it stands the block's top is nearest.
    const Vector3 at = scene.Find("agent")->transform().position();
    EXPECT_NEAR(at.y, 1.0f, 0.05f);
    EXPECT_LT(at.x, 4.9f);
}

TEST_F(SceneBakeTest, AWorldAddedToABuiltSceneBakesItAndTakesInItsAgents) {
    BuildLevel(scene);
    NavMeshWorld& world = scene.AddSystem<NavMeshWorld>(scene);
    EXPECT_TRUE(world.HasMesh());
    EXPECT_EQ(world.agentCount(), 1);
    NavMeshAgent* agent = scene.Find("agent")->GetComponent<NavMeshAgent>();
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(agent->transform().position().y, 0, 0.05f);
}

TEST_F(SceneBakeTest, ModifiersSetAreasAndLeaveCollidersOut) {
    NavMeshWorld& world = scene.AddSystem<NavMeshWorld>();
    world.bakeOnSceneLoad = false;
    AddBox(scene, "floor", {0, -0.5f, 0}, {20, 1, 20});
    // A raised road (area 4) whose modifier sits on its parent, and a crate left out.
    GameObject& roads = scene.CreateObject("roads");
    NavMeshModifier& roadArea = roads.AddComponent<NavMeshModifier>();
    roadArea.overrideArea = true;
    roadArea.area = 4;
    AddBox(scene, "road", {0, 0.1f, 5}, {20, 0.2f, 4}).transform().SetParent(&roads.transform());
    AddBox(scene, "ghost", {-5, 0.5f, -5}, {3, 1, 3})
        .AddComponent<NavMeshModifier>()
        .ignoreFromBuild = true;
    ASSERT_TRUE(world.BakeFromScene(scene));
    NavMeshHit hit;
    ASSERT_TRUE(world.SamplePosition({0, 0.2f, 5}, hit, 0.05f, kAll));
    EXPECT_EQ(hit.mask, NavMeshAreas::MaskOf(4));
    EXPECT_FALSE(world.SamplePosition({0, 0.2f, 5}, hit, 0.1f, NavMeshAreas::MaskOf(0)));
    EXPECT_TRUE(world.SamplePosition({-5, 0, -5}, hit, 0.05f, kAll));
    EXPECT_EQ(hit.mask, NavMeshAreas::MaskOf(0));

    // A disabled modifier changes nothing. (The road then joins the floor's polygons, whose
    // detail surface follows the 0.2 m step only roughly.)
    roadArea.SetEnabled(false);
    ASSERT_TRUE(world.BakeFromScene(scene));
    ASSERT_TRUE(world.SamplePosition({0, 0.2f, 5}, hit, 0.15f, kAll));
    EXPECT_EQ(hit.mask, NavMeshAreas::MaskOf(0));
}

TEST_F(SceneBakeTest, MeshAndSphereCollidersBakeFromTheirTriangles) {
    NavMeshWorld& world = scene.AddSystem<NavMeshWorld>();
    world.bakeOnSceneLoad = false;
    GameObject& ground = scene.CreateObject("ground");
    ground.transform().SetPosition({0, 1, 0});
    ground.transform().SetLocalScale({2, 1, 2});
    ground.AddComponent<MeshCollider>().mesh = Mesh::Plane(10, 10, 4);
    GameObject& rock = scene.CreateObject("rock");
    rock.transform().SetPosition({4, 1, 4});
    rock.AddComponent<SphereCollider>().radius = 1.5f;
    ASSERT_TRUE(world.BakeFromScene(scene));
    NavMeshHit hit;
    // The scaled plane covers x and z in [-10, 10] at y = 1.
    EXPECT_TRUE(world.SamplePosition({-8, 1, -8}, hit, 0.05f, kAll));
    EXPECT_FALSE(world.SamplePosition({4, 1, 4}, hit, 1.5f, kAll));
    ASSERT_TRUE(world.FindClosestEdge({4, 1, 1}, hit, kAll));
    EXPECT_NEAR(hit.position.z, 4 - 1.5f - 0.5f, 0.3f);  // the rock's radius plus the agent's
}

TEST_F(SceneBakeTest, ARotatedBoxIsSolidAndItsSlopeDecidesWalkability) {
    NavMeshWorld& world = scene.AddSystem<NavMeshWorld>();
    world.bakeOnSceneLoad = false;
    AddBox(scene, "floor", {0, -0.5f, 0}, {20, 1, 20});
    // A 1 m thick slab tilted 20 degrees (walkable) and one tilted 60 degrees (too steep).
    GameObject& ramp = AddBox(scene, "ramp", {-4, 0, 0}, {3, 1, 6});
    ramp.transform().SetRotation(Quaternion::Euler(-20, 0, 0));
    GameObject& steep = AddBox(scene, "steep", {4, 0, 0}, {3, 1, 6});
    steep.transform().SetRotation(Quaternion::Euler(-60, 0, 0));
    ASSERT_TRUE(world.BakeFromScene(scene));
    NavMeshHit hit;
    // The ramp's top surface at its middle is 0.5 / cos(20) above its centre.
    const float rampTop = 0.5f / std::cos(20 * Mathf::Deg2Rad);
    EXPECT_TRUE(world.SamplePosition({-4, rampTop, 0}, hit, 0.15f, kAll));
    EXPECT_FALSE(
        world.SamplePosition({4, 0.5f / std::cos(60 * Mathf::Deg2Rad), 0}, hit, 0.3f, kAll));
    // Nothing inside either slab.
    EXPECT_FALSE(world.SamplePosition({-4, 0, 0}, hit, 0.3f, kAll));
}

// A 200 x 200 m ground and, by the build option, an agent at (-60, 0, -60).
bool BuildWideGround(Scene& scene) {
    AddBox(scene, "ground", {0, -0.5f, 0}, {200, 1, 200});
    return true;
}
bool BuildWideGroundWithAgent(Scene& scene) {
    BuildWideGround(scene);
    GameObject& agent = scene.CreateObject("agent");
    agent.transform().SetPosition({-60, 0.5f, -60});
    agent.AddComponent<NavMeshAgent>();
    return true;
}

TEST_F(SceneBakeTest, ALoadWithoutAgentsDefersTheBakeToTheFirstQuery) {
    SceneList::Register(kBuildIndex + 3, BuildWideGround);
    NavMeshWorld& world = scene.AddSystem<NavMeshWorld>();
    ASSERT_TRUE(scene.LoadSceneNow(kBuildIndex + 3));
    scene.Run(3);
    EXPECT_TRUE(world.bakePending());
    EXPECT_FALSE(world.HasMesh());
    // With no agents and no volumes, the query does not know where it is needed: all of it.
    NavMeshHit hit;
    EXPECT_TRUE(world.SamplePosition({90, 0, 90}, hit, 0.1f, kAll));
    EXPECT_FALSE(world.bakePending());
    EXPECT_TRUE(world.HasMesh());
}

TEST_F(SceneBakeTest, TheBakeCoversTheAgentsSquaresAndGrowsForAnAgentAddedOutside) {
    SceneList::Register(kBuildIndex + 4, BuildWideGroundWithAgent);
    NavMeshWorld& world = scene.AddSystem<NavMeshWorld>();
    world.agentBakeRadius = 20.0f;
    ASSERT_TRUE(scene.LoadSceneNow(kBuildIndex + 4));
    EXPECT_FALSE(world.bakePending());
    const int tilesAroundOne = world.TileCount();
    NavMeshHit hit;
    EXPECT_TRUE(world.SamplePosition({-45, 0, -45}, hit, 0.1f, kAll));
    EXPECT_FALSE(world.SamplePosition({60, 0, 60}, hit, 1.0f, kAll));
    EXPECT_TRUE(scene.Find("agent")->GetComponent<NavMeshAgent>()->isOnNavMesh());

    // An agent enabled at run time inside the squares changes nothing; one outside grows them.
    const uint64_t version = world.meshVersion();
    GameObject& near = scene.CreateObject("near");
    near.transform().SetPosition({-50, 0.5f, -50});
    EXPECT_TRUE(near.AddComponent<NavMeshAgent>().isOnNavMesh());
    EXPECT_EQ(world.meshVersion(), version);
    GameObject& far = scene.CreateObject("far");
    far.transform().SetPosition({60, 0.5f, 60});
    EXPECT_TRUE(far.AddComponent<NavMeshAgent>().isOnNavMesh());
    EXPECT_TRUE(world.SamplePosition({60, 0, 60}, hit, 0.1f, kAll));
    EXPECT_TRUE(world.SamplePosition({-45, 0, -45}, hit, 0.1f, kAll));
    EXPECT_FALSE(world.SamplePosition({0, 0, 0}, hit, 1.0f, kAll));
    EXPECT_GT(world.TileCount(), tilesAroundOne);
    EXPECT_TRUE(scene.Find("agent")->GetComponent<NavMeshAgent>()->isOnNavMesh());
}

TEST_F(SceneBakeTest, BakeVolumesBoundTheBakeWhateverTheAgents) {
    SceneList::Register(kBuildIndex + 5, [](Scene& built) {
        BuildWideGroundWithAgent(built);
        GameObject& area = built.CreateObject("patrol area");
        area.transform().SetPosition({50, 0, 50});
        area.AddComponent<NavMeshBakeVolume>().size = {30, 4, 30};
        return true;
    });
    NavMeshWorld& world = scene.AddSystem<NavMeshWorld>();
    ASSERT_TRUE(scene.LoadSceneNow(kBuildIndex + 5));
    NavMeshHit hit;
    EXPECT_TRUE(world.SamplePosition({60, 0, 60}, hit, 0.1f, kAll));
    EXPECT_FALSE(world.SamplePosition({-60, 0, -60}, hit, 1.0f, kAll));
    EXPECT_FALSE(world.SamplePosition({0, 0, 0}, hit, 1.0f, kAll));
}

TEST_F(SceneBakeTest, ABakeReportsItsProgressInOrder) {
    std::vector<ProgressStatus> heard;
    Progress::SetListener([&](const ProgressStatus& status) { heard.push_back(status); });
    NavMeshWorld& world = scene.AddSystem<NavMeshWorld>();
    world.bakeOnSceneLoad = false;
    BuildWideGround(scene);
    ASSERT_TRUE(world.BakeFromScene(scene));
    Progress::SetListener({});
    ASSERT_GE(heard.size(), 3u);
    EXPECT_EQ(heard.front().depth, 1);
    EXPECT_EQ(heard.front().fraction, 0.0f);
    EXPECT_EQ(heard.back().depth, 0);
    float last = 0.0f;
    for (size_t i = 1; i + 1 < heard.size(); ++i) {
        EXPECT_EQ(heard[i].task, "Baking the navigation mesh");
        EXPECT_GE(heard[i].fraction, last);
        last = heard[i].fraction;
    }
    EXPECT_EQ(last, 1.0f);
}

}  // namespace
}  // namespace engine::testing
