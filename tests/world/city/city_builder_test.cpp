/*
 * Generates a small city, builds it into a scene, bakes its navigation mesh and then probes the
 * result with mesh samples, a path query, rays and object counts. The costly setup runs once for
 * the suite and is held in static members, so the tests share one scene and must only read it. The
 * layout supplies the expected positions, which are compared with what the scene really contains.
 * Tests that need the mesh first assert that the bake succeeded.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/core.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "world/city/city_builder.h"

namespace {

using namespace engine;
using city::CityLayout;

constexpr int kAll = NavMeshAreas::kAllAreas;

// A small city (four blocks a side) built and baked once for all the tests here.
class BuiltCity : public ::testing::Test {
  protected:
    // The order matters: the physics and navigation systems and the agent type are in place before
    // the city is built, three frames run on the finished scene, and only then is the mesh baked.
    // Baking on load is off, so this explicit call is the one whose result `baked_` keeps.
    static void SetUpTestSuite() {
        Log::SetStderrEnabled(false);
        TimeState::Get().Reset();
        Random::Seed(7);
        city::CitySettings settings;
        settings.seed = 5;
        settings.blocksPerSide = 4;
        layout_ = new CityLayout(city::GenerateCity(settings));
        scene_ = new Scene();
        scene_->AddSystem<PhysicsWorld>(*scene_);
        world_ = &scene_->AddSystem<NavMeshWorld>();
        world_->bakeOnSceneLoad = false;
        world_->SetAgentTypes({city::CityNavigationSettings()});
        city::BuildCity(*scene_, *layout_);
        scene_->Run(3, 1.0f / 60.0f);
        baked_ = world_->BakeWhereAgentsWalk(*scene_);
    }
    // The scene goes first, so the layout it was built from outlives it. `world_` belongs to the
    // scene and is not deleted separately.
    static void TearDownTestSuite() {
        delete scene_;
        delete layout_;
        Log::SetStderrEnabled(true);
    }

    // True when some walkable point lies within `within` metres. A larger reach makes a positive
    // check looser but a negative one stricter.
    static bool OnMesh(const Vector3& point, float within = 0.4f) {
        NavMeshHit hit;
        return world_->SamplePosition(point, hit, within, kAll);
    }
    static const city::Block& SomeBuildingBlock() {
        for (const city::Block& block : layout_->blocks) {
            if (block.kind == city::BlockKind::Buildings) {
                return block;
            }
        }
        // The function returns a reference, so there is no null to give back when the layout lacks
        // such a block.
        throw std::runtime_error("no building block");
    }

    static CityLayout* layout_;
    static Scene* scene_;
    static NavMeshWorld* world_;
    static bool baked_;
};

CityLayout* BuiltCity::layout_ = nullptr;
Scene* BuiltCity::scene_ = nullptr;
NavMeshWorld* BuiltCity::world_ = nullptr;
bool BuiltCity::baked_ = false;

// Agents walk pavements, crossings, the park and the yards; not the roads between crossings,
// roofs, or the land outside the city.
TEST_F(BuiltCity, MeshCoversWhereAgentsWalkOnly) {
    ASSERT_TRUE(baked_);
    const float kerb = layout_->settings.kerbHeight;
    const city::Block& block = SomeBuildingBlock();
    // Half a pavement width in from the block's west edge; a pavement 3 m wide would be sampled
    // 1.5 m in.
    const float pavementMiddle = block.area.minX + layout_->settings.pavementWidth * 0.5f;
    EXPECT_TRUE(OnMesh({pavementMiddle, kerb, block.area.Center().z}));
    for (const city::Crossing& crossing : layout_->crossings) {
        EXPECT_TRUE(OnMesh(crossing.area.Center(0.03f))) << crossing.area.minX;
    }
    EXPECT_TRUE(OnMesh(layout_->parkCenter + Vector3(6, 0, 6), 0.5f));
    EXPECT_TRUE(OnMesh(layout_->coverYard.Center(kerb) + Vector3(0.3f, 0, 0.3f), 0.5f));
    for (const city::RoadPiece& road : layout_->roads) {
        if (!road.junction) {
            // With a reach of 1.5 m, this demands that no walkable surface comes near the middle
            // of the road piece. Junction pieces are not checked.
            EXPECT_FALSE(OnMesh(road.area.Center(), 1.5f))
                << road.area.minX << " " << road.area.minZ;
        }
    }
    for (const city::Building& building : layout_->buildings) {
        EXPECT_FALSE(OnMesh(building.footprint.Center(kerb + building.height), 1.0f));
    }
    // Sampled 30 m beyond the east edge with a 5 m reach, so the mesh may not extend 25 m out at
    // that spot.
    EXPECT_FALSE(OnMesh({layout_->bounds.maxX + 30.0f, 0.0f, 0.0f}, 5.0f));
}

// A walk from one block to the one across an inner road goes over a crossing.
TEST_F(BuiltCity, PathBetweenBlocksUsesACrossing) {
    ASSERT_TRUE(baked_);
    const float kerb = layout_->settings.kerbHeight;
    // Blocks are stored column by column, so the index is column * 4 + row. Entries 5 and 9 are
    // the same row in neighbouring columns, with one road between them.
    const city::Block& a = layout_->blocks[1 * 4 + 1];
    const city::Block& b = layout_->blocks[2 * 4 + 1];  // the next column east
    // Both ends are 1.5 m in from the edges that face each other, so the road is the main obstacle
    // between them.
    const Vector3 from(a.area.maxX - 1.5f, kerb, a.area.Center().z);
    const Vector3 to(b.area.minX + 1.5f, kerb, b.area.Center().z);
    NavMeshPath path;
    ASSERT_TRUE(world_->CalculatePath(from, to, kAll, path));
    // Finding a path is not enough: the status must say that it reaches the far block.
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    bool crossed = false;
    for (size_t i = 1; i < path.corners.size(); ++i) {
        // A leg over the road can have its corners on the kerbs at either side, so its middle is
        // tested instead. The negative inset grows each crossing by half a metre to allow for a
        // path that cuts its edge.
        const Vector3 middle = (path.corners[i - 1] + path.corners[i]) * 0.5f;
        for (const city::Crossing& crossing : layout_->crossings) {
            crossed = crossed || crossing.area.Inset(-0.5f).Contains(middle.x, middle.z);
        }
    }
    EXPECT_TRUE(crossed);
}

// Everything solid has a static collider: the roads, a building's full height, the lights.
TEST_F(BuiltCity, SolidPiecesStopRays) {
    RaycastHit hit;
    const city::RoadPiece& road = layout_->roads.back();
    ASSERT_TRUE(Physics::Raycast(road.area.Center(5.0f), Vector3::down(), hit, 10.0f));
    EXPECT_NEAR(hit.point.y, 0.0f, 0.05f);
    const city::Building& building = layout_->buildings.front();
    // Buildings stand on the kerb, so the roof is at kerb height plus building height: 12 m on a
    // 0.15 m kerb gives 12.15.
    const Vector3 roof = building.footprint.Center(layout_->settings.kerbHeight + building.height);
    ASSERT_TRUE(Physics::Raycast(roof + Vector3(0, 20, 0), Vector3::down(), hit, 40.0f));
    EXPECT_NEAR(hit.point.y, roof.y, 0.05f);
    const Vector3 light = layout_->streetLights.front();
    // Starts 3 m west of the post and 2 m above its foot, then casts 6 m east, so the post should
    // be met about half way.
    EXPECT_TRUE(Physics::Raycast(light + Vector3(-3, 2, 0), Vector3::right(), hit, 6.0f));
    EXPECT_EQ(hit.collider->gameObject().layer(), city::kGroundLayer);
}

// The static pieces draw merged per material and quarter: thousands of pieces, colliders
// for each, and only a few dozen renderers.
TEST_F(BuiltCity, ThousandsOfPiecesDrawInAFewDozenRenderers) {
    const auto renderers = scene_->FindObjectsOfType<MeshRenderer>();
    const auto colliders = scene_->FindObjectsOfType<BoxCollider>();
    EXPECT_GT(colliders.size(), 300u);
    EXPECT_LE(renderers.size(), 100u);
    size_t triangles = 0;
    for (MeshFilter* filter : scene_->FindObjectsOfType<MeshFilter>()) {
        // Three indices make one triangle. Over 20000 triangles in at most 100 renderers shows
        // that the pieces were merged, not left out.
        triangles += filter->sharedMesh->triangles.size() / 3;
    }
    EXPECT_GT(triangles, 20000u);
}

}  // namespace
