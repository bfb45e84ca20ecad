// Buffered queries must not allocate per call: count operator new while they run.
#include "physics_fixture.h"
#include "tests/support/allocation_counter.h"

namespace engine::testing {
namespace {

TEST_F(PhysicsTest, BufferedQueriesDoNotAllocatePerCall) {
    Ground();
    for (int i = 0; i < 30; ++i) {
        StaticBox("box", {static_cast<float>(i % 6) * 3.0f, 1, static_cast<float>(i / 6) * 3.0f},
                  {1, 2, 1});
        DynamicSphere("ball", {static_cast<float>(i % 6) * 3.0f + 1.5f, 0.5f, 2.0f}, 0.4f);
    }
    GameObject& rock = Object("rock", {-1, 1, 0});
    MeshCollider& hull = rock.AddComponent<MeshCollider>();
    hull.SetConvex(true);
    hull.SetMesh(Mesh::Cube(0.5f));
    Steps(5);
    RaycastHit hits[20];
    Collider* colliders[20];
    RaycastHit hit;
    auto queries = [&] {
        ASSERT_GT(Physics::RaycastNonAlloc({-2, 1, 0.1f}, Vector3::right(), hits, 20), 1);
        Physics::SphereCastNonAlloc({-2, 1, 2}, 0.5f, Vector3::right(), hits, 20);
        Physics::OverlapSphereNonAlloc({6, 1, 6}, 20.0f, colliders, 20);
        Physics::CheckSphere({6, 1, 6}, 2.0f);
        Physics::Raycast({-2, 1, 0.1f}, Vector3::right(), hit);
        Physics::SphereCast({-2, 1, 2}, 0.5f, Vector3::right(), hit);
    };
    queries();  // scratch space grows once
    long allocations = 0;
    {
        testsupport::AllocationScope scope;
        for (int i = 0; i < 10; ++i) {
            queries();
        }
        allocations = scope.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({6, 1, 6}, 20.0f, colliders, 20), 20);
}

}  // namespace
}  // namespace engine::testing
