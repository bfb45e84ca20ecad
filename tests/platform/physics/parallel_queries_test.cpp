/*
 * Checks that rays cast from worker threads through ParallelRayQueries give the same hits as
 * Physics::RaycastNonAlloc on the main thread. One fixture scene serves both tests. The first runs
 * a table of rays down both paths and compares the hits field by field. The second splits a query
 * in two: Cast gathers candidates, and Resolve later turns them into hits, or answers -1 once the
 * world or a layer has changed since the cast.
 */
#include "platform/physics/physics_parallel_queries.h"

#include <array>

#include "physics_fixture.h"
#include "platform/core/job_system.h"

namespace engine::testing {
namespace {

// None of these is layer 0, where the other colliders sit, so a mask of kWalls selects the wall
// alone.
constexpr int kWalls = 8, kTriggers = 9, kBodies = 10;

// Shapes of every kind along and across the rays: a box round the origin, boxes, a trigger, a
// mesh quad seen from both sides, a sphere, a capsule, and a kinematic body of two colliders
// (a compound), some on layers of their own.
class ParallelQueryTest : public PhysicsTest {
  protected:
    ParallelQueryTest() {
        Ground();
        StaticBox("inside", {0, 1, 0}, {1, 1, 1});
        StaticBox("wall", {0, 1, 10}, {4, 4, 0.5f}, kWalls);
        StaticBox("trigger", {0, 1, 5}, {1, 1, 1}, kTriggers).SetTrigger(true);
        // Stands on the first ray, between the box and the trigger, so a query that failed to skip
        // disabled colliders would count four hits there, not three.
        StaticBox("disabled", {0, 1, 3}, {1, 1, 1}).SetEnabled(false);
        GameObject& quad = Object("quad", {3, 1, 6});
        quad.transform().SetEulerAngles({90, 0, 0});
        quad.AddComponent<MeshCollider>().SetMesh(Mesh::Plane(4, 4));
        Object("ball", {-3, 1, 4}).AddComponent<SphereCollider>().SetRadius(0.7f);
        auto& capsule = Object("capsule", {3, 1, -4}).AddComponent<CapsuleCollider>();
        capsule.SetHeight(2.0f);
        GameObject& body = Object("body", {-3, 1, -4}, kBodies);
        body.AddComponent<Rigidbody>().SetKinematic(true);
        body.AddComponent<BoxCollider>().SetSize({1, 1, 1});
        GameObject& arm = Object("arm", {-3, 1, -6}, kBodies, &body.transform());
        arm.AddComponent<BoxCollider>().SetSize({0.5f, 0.5f, 2});
        scene.Step(1.0f / 60.0f);
    }

    // Floats are compared for exact equality and hits slot by slot, so both paths must give
    // identical numbers in the same order. The count is asserted first because the loop reads that
    // many entries of both arrays; a mismatch leaves only this helper, and the caller goes on to
    // its next ray.
    static void ExpectSameHits(const RaycastHit* expected, int expectedCount,
                               const RaycastHit* actual, int actualCount, const char* label) {
        ASSERT_EQ(actualCount, expectedCount) << label;
        for (int i = 0; i < expectedCount; ++i) {
            EXPECT_EQ(actual[i].collider, expected[i].collider) << label << " hit " << i;
            EXPECT_EQ(actual[i].transform, expected[i].transform) << label << " hit " << i;
            EXPECT_EQ(actual[i].distance, expected[i].distance) << label << " hit " << i;
            EXPECT_EQ(actual[i].point, expected[i].point) << label << " hit " << i;
            EXPECT_EQ(actual[i].normal, expected[i].normal) << label << " hit " << i;
            EXPECT_EQ(actual[i].triangleIndex, expected[i].triangleIndex) << label << " hit " << i;
        }
    }
};

struct ParallelRay {
    const char* label;
    Vector3 origin;
    Vector3 direction;
    float length;
    LayerMask mask;
    QueryTriggers triggers;
};

// The first ray meets the box at 9.5, the trigger at 14.5 and the wall at 19.75, so the length of
// 19 in the fifth row ends just short of the wall. The last two rows give no usable ray, and both
// paths must agree on those as well.
const std::array<ParallelRay, 11> kRays = {{
    {"along z through everything",
     {0, 1, -10},
     {0, 0, 1},
     kInf,
     LayerMask::All(),
     QueryTriggers::Collide},
    {"from inside a box", {0, 1, 0}, {0, 0, 1}, 30, LayerMask::All(), QueryTriggers::Collide},
    {"triggers ignored", {0, 1, -10}, {0, 0, 1}, kInf, LayerMask::All(), QueryTriggers::Ignore},
    {"walls only", {0, 1, -10}, {0, 0, 1}, kInf, LayerMask::Of(kWalls), QueryTriggers::Collide},
    {"short of the wall", {0, 1, -10}, {0, 0, 1}, 19, LayerMask::All(), QueryTriggers::Collide},
    {"down onto the ground", {1, 5, 1}, {0, -1, 0}, kInf, LayerMask::All(), QueryTriggers::Collide},
    {"through the compound",
     {-10, 1, -4},
     {1, 0, 0},
     kInf,
     LayerMask::All(),
     QueryTriggers::Collide},
    {"into the mesh from behind",
     {3, 1, 10},
     {0, 0, -1},
     kInf,
     LayerMask::All(),
     QueryTriggers::Collide},
    {"slanted over sphere and capsule",
     {-8, 1.2f, 8},
     {1, 0, -1},
     kInf,
     LayerMask::All(),
     QueryTriggers::Collide},
    {"zero direction", {0, 1, -10}, {0, 0, 0}, kInf, LayerMask::All(), QueryTriggers::Collide},
    {"not a number", {kNaN, 1, 0}, {0, 0, 1}, kInf, LayerMask::All(), QueryTriggers::Collide},
}};

TEST_F(ParallelQueryTest, RaysCastOnFourThreadsHitWhatTheMainThreadsRaysHit) {
    constexpr int kCapacity = 16;
    std::array<std::array<RaycastHit, kCapacity>, kRays.size()> expected;
    std::array<int, kRays.size()> expectedCounts{};
    for (size_t i = 0; i < kRays.size(); ++i) {
        const ParallelRay& ray = kRays[i];
        expectedCounts[i] = Physics::RaycastNonAlloc(ray.origin, ray.direction, expected[i].data(),
                                                     kCapacity, ray.length, ray.mask, ray.triggers);
    }
    // Guards the comparison below: two paths that both found nothing would agree too.
    ASSERT_EQ(expectedCounts[0], 3);  // the box round the origin, the trigger, the wall
    ASSERT_EQ(expectedCounts[6], 2);  // both colliders of the compound

    JobSystem jobs(4);
    ParallelRayQueries queries(&world, jobs.threadCount());
    constexpr int kRounds = 50;  // every ray many times over, on whichever thread takes it
    std::vector<std::array<RaycastHit, kCapacity>> got(kRays.size() * kRounds);
    std::vector<int> counts(got.size());
    // Index modulo 11 picks the ray: job 24 casts ray 2. Each job writes only its own slots of
    // vectors sized beforehand, so the results need no lock, and the thread number tells queries
    // which thread is calling.
    jobs.ParallelFor(static_cast<int>(got.size()), [&](int index, int thread) {
        const ParallelRay& ray = kRays[index % kRays.size()];
        counts[index] =
            queries.RaycastNonAlloc(thread, ray.origin, ray.direction, got[index].data(), kCapacity,
                                    ray.length, ray.mask, ray.triggers);
    });
    for (size_t index = 0; index < got.size(); ++index) {
        const size_t ray = index % kRays.size();
        ExpectSameHits(expected[ray].data(), expectedCounts[ray], got[index].data(), counts[index],
                       kRays[ray].label);
    }
}

TEST_F(ParallelQueryTest, CandidatesResolveAsTheRayNowWouldUntilTheWorldOrALayerChanges) {
    ParallelRayQueries queries(&world, 1);
    RayCandidates candidates;
    const Vector3 origin(0, 1, -10);
    std::array<RaycastHit, 16> now{};
    std::array<RaycastHit, 16> resolved{};

    // Bullet still has the box round z = 0 where it was, but it now holds the ray's origin:
    // the ray, cast now, leaves it out, and so do the candidates.
    queries.Cast(0, origin, Vector3::forward(), kInf, candidates);
    // The order matters: cast, move, then resolve. A move that has not been synced leaves the
    // candidates valid, so Resolve has to judge the box by its present transform.
    scene.Find("inside")->transform().SetPosition(origin);
    const int expected = Physics::RaycastNonAlloc(origin, Vector3::forward(), now.data(), 16);
    const int count = ParallelRayQueries::Resolve(&world, candidates, resolved.data(), 16);
    EXPECT_EQ(expected, 2);  // the trigger and the wall
    ExpectSameHits(now.data(), expected, resolved.data(), count, "origin held by a moved box");

    // Anything Bullet would see differently, and any layer change, makes them stale.
    struct Change {
        const char* label;
        std::function<void()> apply;
    };
    // The changes run in this order on one scene and pile up, so each must differ from the state
    // the earlier ones left. The ball, at x = -3, is not even on the ray: staleness covers the
    // whole world, not just what the ray could meet.
    const std::vector<Change> changes = {
        {"a layer change", [&] { scene.Find("wall")->SetLayer(kTriggers); }},
        {"a step", [&] { scene.Step(1.0f / 60.0f); }},
        {"a collider disabled",
         [&] { scene.Find("ball")->GetComponent<Collider>()->SetEnabled(false); }},
        {"a moved collider synced",
         [&] {
             // The sync is what counts here: the unsynced move of the box earlier in this test
             // left its candidates usable.
             scene.Find("wall")->transform().SetPosition({0, 1, 12});
             Physics::SyncTransforms();
         }},
        {"a collider added",
         [&] {
             StaticBox("late", {0, 1, 15}, {1, 1, 1});
         }},
        {"a body made dynamic",
         [&] { scene.Find("body")->GetComponent<Rigidbody>()->SetKinematic(false); }},
    };
    for (const Change& change : changes) {
        // Fresh candidates are cast for each change and first shown to resolve, so the -1
        // afterwards can come only from that change. Zero would be a valid answer without hits.
        queries.Cast(0, origin, Vector3::forward(), kInf, candidates);
        EXPECT_GE(ParallelRayQueries::Resolve(&world, candidates, resolved.data(), 16), 0)
            << change.label;
        change.apply();
        EXPECT_EQ(ParallelRayQueries::Resolve(&world, candidates, resolved.data(), 16), -1)
            << change.label;
    }
}

}  // namespace
}  // namespace engine::testing
