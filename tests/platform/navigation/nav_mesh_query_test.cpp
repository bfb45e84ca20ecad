/*
 * Checks navigation mesh baking and the queries that run on the baked mesh: nearest point, path,
 * closest edge, raycast and random point. Tests built on NavTest share a level that is already
 * baked, and they compare query results with distances worked out from the level's dimensions. The
 * remaining tests build their own scene, because they need a missing world, special areas,
 * rejected settings or a much larger mesh. A recurring rule is that a failed query must still
 * overwrite its output, so several tests look at the hit or path after a false return as well.
 */
#include <cmath>

#include "nav_fixture.h"

namespace engine::testing {
namespace {

// Position must be infinite after a failure, so a caller that ignores the return value cannot
// mistake a leftover or zero position for a point on the mesh. Distance is not checked here; the
// sampling test does that itself.
void ExpectNoPoint(const NavMeshHit& hit) {
    EXPECT_FALSE(hit.hit);
    EXPECT_EQ(hit.position.x, kInf);
    EXPECT_EQ(hit.position.y, kInf);
    EXPECT_EQ(hit.position.z, kInf);
}

TEST_F(NavTest, BakesTilesAndReportsTheTime) {
    EXPECT_TRUE(world.HasMesh());
    EXPECT_GT(world.TileCount(), 1);
    EXPECT_GT(world.PolygonCount(), 4);
    EXPECT_GT(world.lastBakeSeconds(), 0.0f);
    EXPECT_FALSE(world.HasMesh(7));
}

// One row of the sampling table. Rows with found set to false leave distance at 0, and that value
// is not compared.
struct SampleCase {
    const char* name;
    Vector3 point;
    float radius;
    bool found;
    float distance;  // expected when found
};

TEST_F(NavTest, SamplePositionIsTheEuclideanNearestPointInsideTheSphere) {
    // The box top is 4 m above the floor and the mesh keeps 1.5 m away from the box's centre
    // horizontally, so the nearest mesh point is sqrt(4^2 + 1.5^2) = 4.27 m away: inside a
    // box search of half-size 4, but outside a sphere of radius 4.
    const float boxTopDistance = std::sqrt(4.0f * 4.0f + 1.5f * 1.5f);
    // The rows pair up around their limits: a point 0.5 m above the floor is found with radius 1
    // but not with 0.45, and the box top, 4.27 m from the mesh, is found with 4.5 but not with 4.
    // Beside the wall, x = -0.6 is 0.4 m from the mesh edge at x = -1. For the infinite radius, a
    // sideways offset of 1 m at a height of 100 m would add only 0.005 m, well inside the
    // tolerance.
    const SampleCase cases[] = {
        {"above the floor", {3, 0.5f, 3}, 1.0f, true, 0.5f},
        {"just out of reach", {3, 0.5f, 3}, 0.45f, false, 0},
        {"beside the wall", {-0.6f, 0, 0}, 1.0f, true, 0.4f},
        {"raised box, sphere too small", Level::kRaisedBoxTop, 4.0f, false, 0},
        {"raised box, sphere large enough", Level::kRaisedBoxTop, 4.5f, true, boxTopDistance},
        {"patch narrower than two radii", Level::kPatchTop, 0.3f, false, 0},
        {"infinite radius", {0, 100, 0}, kInf, true, 100},
        {"NaN point", {kNaN, 0, 0}, 10, false, 0},
        {"infinite point", {kInf, 0, 0}, 10, false, 0},
        {"NaN radius", {3, 0, 3}, kNaN, false, 0},
        {"negative radius", {3, 0, 3}, -1, false, 0},
    };
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        NavMeshHit hit;
        const bool found = world.SamplePosition(c.point, hit, c.radius, kAll);
        // Stops at a mismatch, since the branch below picks its checks by the expected result and
        // would otherwise read the wrong kind of hit.
        ASSERT_EQ(found, c.found);
        if (c.found) {
            EXPECT_TRUE(hit.hit);
            EXPECT_NEAR(hit.distance, c.distance, 0.1f);
            // The expected distance gets a loose 0.1 m because baking approximates the surface,
            // but the reported distance has to agree with the reported position almost exactly.
            EXPECT_NEAR(Vector3::Distance(hit.position, c.point), hit.distance, 1e-4f);
            EXPECT_EQ(hit.mask, NavMeshAreas::MaskOf(NavMeshAreas::kWalkable));
        } else {
            ExpectNoPoint(hit);
            EXPECT_EQ(hit.distance, kInf);
        }
    }
}

TEST_F(NavTest, SampleRespectsTheAreaMask) {
    NavMeshHit hit;
    // The point lies on the floor, well within the radius, so only the mask can make this fail.
    EXPECT_FALSE(world.SamplePosition({3, 0, 3}, hit, 1.0f, NavMeshAreas::MaskOf(2)));
    ExpectNoPoint(hit);
}

TEST_F(NavTest, PathAroundTheWallGoesThroughTheGap) {
    NavMeshPath path;
    // The start is raised 0.3 m so that the first corner shows whether the path begins on the mesh
    // or at the raw input point.
    const Vector3 from(-5, 0.3f, -10), to(5, 0, -10);
    ASSERT_TRUE(world.CalculatePath(from, to, kAll, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    // Start and goal alone would be a straight line through the wall; going round its end takes at
    // least two more corners.
    ASSERT_GE(path.corners.size(), 4u);
    // The first corner is the start projected onto the mesh, the last the goal.
    EXPECT_NEAR(Vector3::Distance(path.corners.front(), Vector3(-5, 0, -10)), 0, 0.1f);
    EXPECT_NEAR(Vector3::Distance(path.corners.back(), to), 0, 0.1f);
    // Every leg that crosses the wall's line does so inside the gap, clear of the wall.
    for (size_t i = 1; i < path.corners.size(); ++i) {
        const Vector3 a = path.corners[i - 1], b = path.corners[i];
        if ((a.x < 0) != (b.x < 0)) {
            // Interpolates z where the leg meets x = 0. The signs of a.x and b.x differ, so the
            // divisor cannot be zero. With a.x = -1 and b.x = 3 the factor is 1/4, so z lies a
            // quarter of the way from a to b.
            const float z = a.z + (b.z - a.z) * (-a.x / (b.x - a.x));
            EXPECT_GE(z, 12.4f);
            EXPECT_LE(z, 15.6f);
        }
    }
    // The direct line is only 10 m. With a turn near z = 12.5 at x = -1 and x = 1, each long leg
    // is sqrt(4^2 + 22.5^2) = 22.9 m, and 2 m across gives about 47.7 m. The upper bound catches
    // needless detours.
    EXPECT_GT(path.Length(), 45.0f);
    EXPECT_LT(path.Length(), 50.0f);
}

TEST_F(NavTest, PathToTheIslandIsPartialAndEndsAtTheNearestReachablePoint) {
    NavMeshPath path;
    // A partial path still returns true, so callers have to read the status to learn whether the
    // goal was reached.
    ASSERT_TRUE(world.CalculatePath({-5, 0, 2}, {35, 0, 1}, kAll, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Partial);
    ASSERT_GE(path.corners.size(), 2u);
    // The floor's edge nearest the goal lies at x = 19.5 level with it.
    EXPECT_NEAR(path.corners.back().x, Level::kFloorEdge, 0.25f);
    EXPECT_NEAR(path.corners.back().z, 1.0f, 0.25f);
    EXPECT_NEAR(path.corners.back().y, 0.0f, 0.1f);
}

TEST_F(NavTest, PathFromOrToAPointFarOffTheMeshIsInvalidWithoutCorners) {
    // Either end alone must be enough to reject the path: each kind of bad input, too far away or
    // not finite, appears with a valid partner at (-5, 0, -5).
    const Vector3 ends[][2] = {
        {{0, 50, -5}, {-5, 0, -5}},
        {{-5, 0, -5}, {100, 0, 100}},
        {{kNaN, 0, 0}, {-5, 0, -5}},
        {{-5, 0, -5}, {0, kInf, 0}},
    };
    for (const auto& end : ends) {
        NavMeshPath path;
        // Seeds a stale corner, so the empty check below proves that a failing call clears the
        // path it is given.
        path.corners.push_back(Vector3::one());
        EXPECT_FALSE(world.CalculatePath(end[0], end[1], kAll, path));
        EXPECT_EQ(path.status, NavMeshPathStatus::Invalid);
        EXPECT_TRUE(path.corners.empty());
    }
}

TEST_F(NavTest, PathWithinOnePolygonAreaIsAStraightLine) {
    NavMeshPath path;
    ASSERT_TRUE(world.CalculatePath({-5, 0, -5}, {-6, 0, -6}, kAll, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    // Exactly two corners: shared polygon borders along the way must not leave extra points on a
    // straight line.
    EXPECT_EQ(path.corners.size(), 2u);
    EXPECT_NEAR(path.Length(), std::sqrt(2.0f), 0.05f);
}

TEST_F(NavTest, LongPathAcrossTheWholeFloorIsComplete) {
    NavMeshPath path;
    ASSERT_TRUE(world.CalculatePath({-19, 0, -19}, {19, 0, -19}, kAll, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    // Guards against a path that is reported complete but stops short of the goal 38 m away.
    EXPECT_NEAR(path.corners.back().x, 19, 0.05f);
}

// A query point with the boundary point expected nearest to it, and the unit normal pointing from
// that edge into the mesh.
struct EdgeCase {
    const char* name;
    Vector3 point;
    Vector3 position;
    Vector3 normal;
};

TEST_F(NavTest, ClosestEdgeAtStraightEdgesHasTheInwardNormal) {
    // At the north-east corner the east side is 0.3 m away and the north side 1.5 m, so the east
    // normal must win. In the last row the point sits on the edge at distance 0, so the normal
    // cannot be derived from the offset between point and edge.
    const EdgeCase cases[] = {
        {"west of the wall", {-3, 0, 0}, {-Level::kWallEdge, 0, 0}, {-1, 0, 0}},
        {"east of the wall", {2.5f, 0, -6}, {Level::kWallEdge, 0, -6}, {1, 0, 0}},
        {"floor's south side", {-10, 0, -19}, {-10, 0, -Level::kFloorEdge}, {0, 0, 1}},
        {"floor's north-east corner, nearer the east side",
         {19.2f, 0, 18},
         {19.5f, 0, 18},
         {-1, 0, 0}},
        {"on the edge itself", {-Level::kWallEdge, 0, -3}, {-Level::kWallEdge, 0, -3}, {-1, 0, 0}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        NavMeshHit hit;
        ASSERT_TRUE(world.FindClosestEdge(c.point, hit, kAll));
        EXPECT_NEAR(Flat(hit.position, c.position), 0, Level::kEdgeTolerance);
        EXPECT_NEAR(hit.position.y, 0, 0.05f);
        EXPECT_NEAR(hit.distance, Flat(c.point, c.position), Level::kEdgeTolerance);
        EXPECT_NEAR(Vector3::Distance(hit.normal, c.normal), 0, 1e-3f);
    }
}

TEST_F(NavTest, ClosestEdgeAtACornerPointsIntoTheMesh) {
    // Near the end of the wall by the gap the nearest boundary point is the rounded corner
    // around the wall's end.
    for (const Vector3 point : {Vector3(-1.6f, 0, 12.6f), Vector3(1.6f, 0, 15.4f)}) {
        // The two points mirror each other across the gap, so both wall ends are covered.
        NavMeshHit hit;
        ASSERT_TRUE(world.FindClosestEdge(point, hit, kAll));
        EXPECT_FALSE(std::isnan(hit.normal.x) || std::isnan(hit.normal.z));
        EXPECT_EQ(hit.normal.y, 0.0f);
        EXPECT_NEAR(hit.normal.magnitude(), 1.0f, 1e-4f);
        // Tests the direction by use: a step of 0.3 m along the normal has to land on the mesh,
        // which an outward normal would not do.
        EXPECT_TRUE(OnMesh(hit.position + hit.normal * 0.3f, 0.02f));
        // The point lies on the mesh, so the inward normal leans towards it.
        EXPECT_GT(Vector3::Dot(hit.normal, point - hit.position), 0.0f);
        EXPECT_NEAR(hit.distance, Flat(point, hit.position), 1e-3f);
        EXPECT_LT(hit.distance, 1.0f);
    }
}

TEST_F(NavTest, ClosestEdgeFailsOffTheMesh) {
    NavMeshHit hit;
    EXPECT_FALSE(world.FindClosestEdge({0, 30, 0}, hit, kAll));
    ExpectNoPoint(hit);
    // The same hit is passed again, this time with a point that is not finite, which must fail
    // just like one that is too far away.
    EXPECT_FALSE(world.FindClosestEdge({kNaN, 0, 0}, hit, kAll));
    ExpectNoPoint(hit);
}

TEST_F(NavTest, RaycastStopsWhereTheRayLeavesTheMesh) {
    NavMeshHit hit;
    // True means the ray was blocked. It starts at x = -5 and meets the mesh edge at x = -1, hence
    // the distance of 4.
    EXPECT_TRUE(world.Raycast({-5, 0, -10}, {5, 0, -10}, hit, kAll));
    EXPECT_TRUE(hit.hit);
    EXPECT_NEAR(hit.position.x, -Level::kWallEdge, 0.05f);
    EXPECT_NEAR(hit.position.z, -10, 0.05f);
    EXPECT_NEAR(hit.distance, 4.0f, 0.05f);
    EXPECT_NEAR(Vector3::Distance(hit.normal, Vector3(-1, 0, 0)), 0, 1e-3f);

    // A clear ray returns false, yet the position is still filled in, with the end of the ray.
    EXPECT_FALSE(world.Raycast({-5, 0, -10}, {-5, 0, 10}, hit, kAll));
    EXPECT_FALSE(hit.hit);
    EXPECT_NEAR(Vector3::Distance(hit.position, Vector3(-5, 0, 10)), 0, 0.05f);

    // A start off the mesh also returns true, but with hit.hit false and no position. Callers must
    // check hit.hit before using the point.
    EXPECT_TRUE(world.Raycast({0, 40, 0}, {5, 0, 0}, hit, kAll));
    ExpectNoPoint(hit);
}

TEST_F(NavTest, RandomPointsLieOnTheMeshAndRepeatWithTheSeed) {
    std::vector<Vector3> first;
    Random::Seed(99);
    for (int i = 0; i < 40; ++i) {
        NavMeshHit hit;
        ASSERT_TRUE(world.RandomPoint(hit, kAll));
        EXPECT_TRUE(OnMesh(hit.position, 0.05f));
        first.push_back(hit.position);
    }
    // Reseeding must replay the whole sequence, so the second loop makes the same number of draws
    // in the same order and compares them exactly, without tolerance.
    Random::Seed(99);
    for (const Vector3& expected : first) {
        NavMeshHit hit;
        ASSERT_TRUE(world.RandomPoint(hit, kAll));
        EXPECT_EQ(hit.position, expected);
    }
}

TEST_F(NavTest, FreeFunctionsUseTheCurrentScenesWorld) {
    NavMeshHit hit;
    // No world is passed to these calls; they have to find the one belonging to the fixture's
    // scene.
    EXPECT_TRUE(NavMesh::SamplePosition({3, 1, 3}, hit, 2, kAll));
    NavMeshPath path;
    EXPECT_TRUE(NavMesh::CalculatePath({-5, 0, -10}, {5, 0, -10}, kAll, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    EXPECT_TRUE(NavMesh::FindClosestEdge({-3, 0, 0}, hit, kAll));
    EXPECT_TRUE(NavMesh::Raycast({-5, 0, -10}, {5, 0, -10}, hit, kAll));
    EXPECT_TRUE(NavMesh::RandomPoint(hit, kAll));
    NavMesh::SetAvoidancePredictionTime(0.5f);
    EXPECT_EQ(NavMesh::avoidancePredictionTime(), 0.5f);
}

TEST(NavMeshWithoutWorld, QueriesFailCleanly) {
    Scene scene;
    NavMeshHit hit;
    NavMeshPath path;
    // At this point the scene has no navigation world at all, so the free functions have nothing
    // to forward to and must return false.
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 10, kAll));
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 0}, kAll, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Invalid);
    EXPECT_FALSE(NavMesh::FindClosestEdge({0, 0, 0}, hit, kAll));
    EXPECT_FALSE(NavMesh::RandomPoint(hit, kAll));
    // From here a world exists but nothing has been baked, which is a separate case that must fail
    // in the same way.
    NavMeshWorld& world = scene.AddSystem<NavMeshWorld>();
    EXPECT_FALSE(world.HasMesh());
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 10, kAll));
    ExpectNoPoint(hit);
}

// A floor split into three strips, the middle one (z in [-2, 2]) of area 3.
TEST(NavMeshAreas, PolygonsCarryTheirAreaFlagAndMasksExcludeThem) {
    Scene scene;
    Log::SetStderrEnabled(false);
    NavMeshWorld& world = scene.AddSystem<NavMeshWorld>();
    NavMeshGeometry g;
    // Each box is 1 m high and centred at y = -0.5, which puts the top at y = 0. In z the strips
    // span [-10, -2], [-2, 2] and [2, 10], so they touch and form one continuous floor.
    g.AddBox({0, -0.5f, -6}, Quaternion::identity(), {20, 1, 8});
    g.AddBox({0, -0.5f, 0}, Quaternion::identity(), {20, 1, 4}, 3);
    g.AddBox({0, -0.5f, 6}, Quaternion::identity(), {20, 1, 8});
    ASSERT_TRUE(world.Bake(g));
    NavMeshHit hit;
    ASSERT_TRUE(world.SamplePosition({0, 0, 0}, hit, 0.5f, kAll));
    // The mask holds one bit per area: area 3 gives 8, and the outer strips, baked without an
    // explicit area, give 1.
    EXPECT_EQ(hit.mask, 1 << 3);
    ASSERT_TRUE(world.SamplePosition({0, 0, -6}, hit, 0.5f, kAll));
    EXPECT_EQ(hit.mask, 1);

    NavMeshPath path;
    ASSERT_TRUE(world.CalculatePath({0, 0, -6}, {0, 0, 6}, kAll, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    // With only area 0 allowed, the middle strip cuts the floor in two, so the path ends at its
    // near edge, z = -2.
    ASSERT_TRUE(world.CalculatePath({0, 0, -6}, {0, 0, 6}, NavMeshAreas::MaskOf(0), path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Partial);
    EXPECT_NEAR(path.corners.back().z, -2, 0.3f);
    Log::SetStderrEnabled(true);
}

TEST(NavMeshBake, RefusesBadSettingsAndEmptyGeometry) {
    Scene scene;
    Log::SetStderrEnabled(false);
    LogCapture log;
    NavMeshWorld& world = scene.AddSystem<NavMeshWorld>();
    // Applies one change to otherwise default settings, so each list built this way is refused for
    // that change alone.
    const auto with = [](auto change) {
        NavMeshBuildSettings s;
        change(s);
        return std::vector<NavMeshBuildSettings>{s};
    };
    const std::vector<NavMeshBuildSettings> bad[] = {
        with([](auto& s) { s.agentRadius = kNaN; }),
        with([](auto& s) { s.agentHeight = kInf; }),
        with([](auto& s) { s.agentClimb = -1; }),
        with([](auto& s) { s.agentSlope = 90; }),
        with([](auto& s) { s.cellSize = 0; }),
        with([](auto& s) { s.cellSize = 1; }),  // larger than the radius
        with([](auto& s) { s.cellHeight = kNaN; }),
        with([](auto& s) { s.tileSize = 8; }),
        with([](auto& s) { s.minRegionArea = -kInf; }),
        {NavMeshBuildSettings{}, NavMeshBuildSettings{}},  // the same id twice
    };
    for (const auto& types : bad) {
        EXPECT_FALSE(world.SetAgentTypes(types));
    }
    // Refused lists must leave the previous agent types in place, here the single default one.
    EXPECT_EQ(world.agentTypes().size(), 1u);
    EXPECT_TRUE(world.agentTypes()[0].IsValid());
    EXPECT_FALSE(world.Bake(NavMeshGeometry{}));
    EXPECT_FALSE(world.HasMesh());
    EXPECT_TRUE(log.Contains("nothing to bake", LogLevel::Info));
    Log::SetStderrEnabled(true);
}

TEST_F(NavTest, TheBakeIsTheSameOnOneThreadAsOnSeveral) {
    // Has to be a copy: DebugData returns a reference, and the bake below replaces the mesh it
    // describes.
    const NavMeshDebugData several = world.DebugData();
    world.bakeThreads = 1;
    ASSERT_TRUE(world.Bake(Level::Geometry()));
    const NavMeshDebugData& one = world.DebugData();
    EXPECT_EQ(one.vertices.size(), several.vertices.size());
    EXPECT_EQ(one.triangles, several.triangles);
    EXPECT_EQ(one.triangleAreas, several.triangleAreas);
    // The size check above does not stop the test, so the loop is limited to the shorter list.
    // Vertices must match exactly and in the same order, whatever order the threads finish in.
    for (size_t i = 0; i < std::min(one.vertices.size(), several.vertices.size()); ++i) {
        ASSERT_EQ(one.vertices[i], several.vertices[i]);
    }
}

TEST_F(NavTest, EachAgentTypeGetsItsOwnMesh) {
    NavMeshBuildSettings wide;
    wide.agentTypeID = 1;
    wide.agentRadius = 1.5f;
    wide.cellSize = 0.25f;
    // The types have to be set before the bake, which then builds a mesh for both.
    ASSERT_TRUE(world.SetAgentTypes({NavMeshBuildSettings{}, wide}));
    ASSERT_TRUE(world.Bake(Level::Geometry()));
    NavMeshHit thin, thick;
    ASSERT_TRUE(world.FindClosestEdge({-4, 0, 0}, thin, kAll, 0));
    ASSERT_TRUE(world.FindClosestEdge({-4, 0, 0}, thick, kAll, 1));
    // The mesh edge lies at the wall's half thickness plus the agent's radius: 0.5 + 0.5 = 1 for
    // the default type and 0.5 + 1.5 = 2 for the wide one.
    EXPECT_NEAR(thin.position.x, -1.0f, 0.1f);
    EXPECT_NEAR(thick.position.x, -2.0f, 0.15f);
}

TEST_F(NavTest, DebugDataCoversTheMeshAndThePath) {
    const NavMeshDebugData& data = world.DebugData();
    EXPECT_EQ(&world.DebugData(), &data);  // built once per bake
    ASSERT_FALSE(data.triangles.empty());
    EXPECT_EQ(data.triangles.size(), data.triangleAreas.size() * 3);
    EXPECT_FALSE(data.boundaryEdges.empty());
    EXPECT_EQ(data.polygonEdges.size() % 2, 0u);
    // Polygon edges include those between neighbouring polygons as well as the outer ones, so the
    // boundary list must be shorter.
    EXPECT_LT(data.boundaryEdges.size(), data.polygonEdges.size());
    for (const Vector3& v : data.vertices) {
        ASSERT_TRUE(OnMesh(v, 0.05f));
    }
    NavMeshPath path;
    ASSERT_TRUE(world.CalculatePath({-5, 0, -10}, {5, 0, -10}, kAll, path));
    const std::vector<Vector3> lines = PathDebugLines(path);
    // Lines are stored as pairs of points, so n corners give n - 1 legs and 2(n - 1) points; four
    // corners give six.
    ASSERT_EQ(lines.size(), 2 * (path.corners.size() - 1));
    EXPECT_EQ(lines.front(), path.corners.front());
    EXPECT_EQ(lines.back(), path.corners.back());
    EXPECT_TRUE(world.DebugData(5).triangles.empty());
}

TEST_F(NavTest, AvoidancePredictionTimeRefusesNonFiniteAndNegative) {
    // A valid value is set first, so the loop can show that refused values leave it untouched.
    world.SetAvoidancePredictionTime(0.5f);
    for (float bad : {kNaN, kInf, -kInf, -1.0f}) {
        world.SetAvoidancePredictionTime(bad);
        EXPECT_EQ(world.avoidancePredictionTime(), 0.5f);
    }
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// A long path through a field of pillars visits more polygons than the quick search pool
// holds; it must still come back complete rather than partial.
TEST(NavLargeMesh, PathThroughAFieldOfPillarsIsComplete) {
    Log::SetStderrEnabled(false);
    Scene scene;
    NavMeshWorld& world = scene.AddSystem<NavMeshWorld>();
    world.bakeOnSceneLoad = false;
    NavMeshGeometry geometry;
    geometry.AddBox({0, -0.5f, 0}, Quaternion::identity(), {160, 1, 160});
    // Places 39 x 39 = 1521 pillars, 4 m apart and 1 m wide, with centres from -76 to 76. The
    // path's ends at 78 therefore lie outside the outermost pillars, which reach 76.5, and inside
    // the floor's edge at 80.
    for (int x = -19; x <= 19; ++x) {
        for (int z = -19; z <= 19; ++z) {
            geometry.AddBox({x * 4.0f, 1.0f, z * 4.0f}, Quaternion::identity(), {1, 2, 1});
        }
    }
    ASSERT_TRUE(world.Bake(geometry));
    // Polygons have at most six sides, so at least a quarter as many polygons as triangles.
    ASSERT_GT(world.DebugData().triangles.size() / 3, 4u * NavMeshWorld::kQuickSearchNodes);
    NavMeshPath path;
    // Running from one corner to the opposite one makes the search cross the whole field.
    ASSERT_TRUE(world.CalculatePath({-78, 0, -78}, {78, 0, 78}, NavMeshAreas::kAllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    EXPECT_NEAR(path.corners.back().x, 78, 0.1f);
    EXPECT_NEAR(path.corners.back().z, 78, 0.1f);
    Log::SetStderrEnabled(true);
}

}  // namespace
}  // namespace engine::testing
