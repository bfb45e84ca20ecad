/*
 * Checks what NavMeshGeometry accepts as bake input and how the bake treats surfaces at the
 * agent's limits. Bad input is dropped while geometry is collected, whereas unwalkable input is
 * kept and marked. The later tests bake small scenes and query them with SamplePosition and
 * CalculatePath, so they see the mesh only through its results.
 */
#include <cmath>

#include "nav_fixture.h"

namespace engine::testing {
namespace {

TEST(NavMeshGeometry, SkipsBadTrianglesAndBoxes) {
    NavMeshGeometry g;
    const std::vector<Vector3> vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {kNaN, 0, 0}};
    // The ten indices form three triples and one leftover. Each triple is judged alone, so a bad
    // one does not discard its neighbours.
    g.AddTriangles(vertices, {0, 1, 2, 0, 1, 3, 0, 1, 9, 2}, 0, true);
    EXPECT_EQ(g.triangleCount(), 1);  // the NaN vertex, the index 9 and the loose index go
    g.AddBox({kInf, 0, 0}, Quaternion::identity(), {1, 1, 1});
    g.AddBox({0, 0, 0}, Quaternion::identity(), {kNaN, 1, 1});
    g.AddBox({0, 0, 0}, Quaternion(kNaN, 0, 0, 1), {1, 1, 1});
    EXPECT_EQ(g.triangleCount(), 1);
    EXPECT_TRUE(g.boxes().empty());
    // The bounds must come from the accepted triangle alone; a rejected NaN or infinite coordinate
    // would otherwise spoil them.
    EXPECT_EQ(g.bounds().min(), Vector3(0, 0, 0));
    EXPECT_EQ(g.bounds().max(), Vector3(1, 0, 1));
}

TEST(NavMeshGeometry, AreasOutsideTheRangeAndUnwalkableFlagsDoNotWalk) {
    NavMeshGeometry g;
    const std::vector<Vector3> vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    g.AddTriangles(vertices, {0, 1, 2}, 3, true);
    g.AddTriangles(vertices, {0, 1, 2}, 16, true);
    g.AddTriangles(vertices, {0, 1, 2}, -1, true);
    g.AddTriangles(vertices, {0, 1, 2}, 2, false);
    // All four triangles are still present, one area entry each. An area of 16 or -1 becomes
    // kNotWalkable, and a false walkable flag overrides the valid area 2.
    EXPECT_EQ(g.triangleAreas(),
              (std::vector<uint8_t>{3, NavMeshGeometry::kNotWalkable, NavMeshGeometry::kNotWalkable,
                                    NavMeshGeometry::kNotWalkable}));
}

TEST(NavMeshGeometry, MeshesArePlacedByTheirMatrixAndOnlyUpFacingSidesWalk) {
    Scene scene;
    NavMeshWorld& world = scene.AddSystem<NavMeshWorld>();
    // Mesh::Plane faces up; placed 2 m up and turned upside down it faces down.
    const auto plane = Mesh::Plane(10, 10);
    NavMeshGeometry up, down;
    up.AddMesh(*plane, Matrix4x4::TRS({5, 2, 5}, Quaternion::identity(), Vector3::one()));
    down.AddMesh(*plane, Matrix4x4::TRS({5, 2, 5}, Quaternion::Euler(180, 0, 0), Vector3::one()));
    ASSERT_TRUE(world.Bake(up));
    NavMeshHit hit;
    EXPECT_TRUE(world.SamplePosition({5, 2, 5}, hit, 0.05f, NavMeshAreas::kAllAreas));
    Log::SetStderrEnabled(false);
    // With no up-facing surface there is nothing to walk on and the bake fails. The wide 1 m query
    // afterwards shows that the mesh from the first bake does not survive the failed one.
    EXPECT_FALSE(world.Bake(down));
    Log::SetStderrEnabled(true);
    EXPECT_FALSE(world.SamplePosition({5, 2, 5}, hit, 1.0f, NavMeshAreas::kAllAreas));
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

struct LimitCase {
    const char* name;
    float value;  // the overhang's clearance or the step's height, metres
    bool passes;
};

// Clearance under an overhang and step height right at the agent's limits (2 m, 0.4 m).
TEST(NavMeshLimits, ClearanceAndClimbAtTheirExactLimits) {
    const LimitCase clearances[] = {{"exactly the height", 2.0f, true}, {"lower", 1.9f, false}};
    for (const LimitCase& c : clearances) {
        SCOPED_TRACE(c.name);
        Scene scene;
        NavMeshWorld& world = scene.AddSystem<NavMeshWorld>();
        NavMeshGeometry g;
        g.AddBox({0, -0.5f, 0}, Quaternion::identity(), {20, 1, 20});
        // The slab is 0.5 m thick, so a centre 0.25 m above the value puts its underside exactly
        // there: for 2.0 the centre is 2.25 and the clearance 2.0.
        g.AddBox({0, c.value + 0.25f, 0}, Quaternion::identity(), {8, 0.5f, 8});
        ASSERT_TRUE(world.Bake(g));
        NavMeshHit hit;
        // The small tolerance keeps the slab's top and the open floor around it, 4 m or more away,
        // from answering for the covered spot.
        EXPECT_EQ(world.SamplePosition({0, 0, 0}, hit, 0.05f, NavMeshAreas::kAllAreas), c.passes);
    }
    const LimitCase steps[] = {{"exactly the climb", 0.4f, true}, {"higher", 0.5f, false}};
    for (const LimitCase& c : steps) {
        SCOPED_TRACE(c.name);
        Scene scene;
        NavMeshWorld& world = scene.AddSystem<NavMeshWorld>();
        NavMeshGeometry g;
        g.AddBox({0, -0.5f, 0}, Quaternion::identity(), {20, 1, 20});
        // Centring the box at half its height puts its base on the floor and its top at the tested
        // value.
        g.AddBox({5, c.value * 0.5f, 0}, Quaternion::identity(), {6, c.value, 6});
        ASSERT_TRUE(world.Bake(g));
        NavMeshPath path;
        // The call succeeds for both heights, even when the top cannot be reached, so only the
        // path's status tells a full route from a partial one.
        ASSERT_TRUE(
            world.CalculatePath({-5, 0, 0}, {5, c.value, 0}, NavMeshAreas::kAllAreas, path));
        EXPECT_EQ(path.status == NavMeshPathStatus::Complete, c.passes);
    }
}

}  // namespace
}  // namespace engine::testing
