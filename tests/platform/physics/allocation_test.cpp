// Buffered queries must not allocate per call: count operator new while they run.
#include <atomic>
#include <cstdlib>
#include <new>

#include "physics_fixture.h"

// The replacements pair malloc with free on purpose; GCC cannot see that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (counting) {
        ++allocations;
    }
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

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
    allocations = 0;
    counting = true;
    for (int i = 0; i < 10; ++i) {
        queries();
    }
    counting = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({6, 1, 6}, 20.0f, colliders, 20), 20);
}

}  // namespace
}  // namespace engine::testing
