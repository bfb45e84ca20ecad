// Buffered queries and steady steps must not allocate: count operator new while they run.
#include <cmath>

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

// Counts the stays it hears, without allocating.
class StayCounter : public Component {
    SANDBOX_COMPONENT(StayCounter, Component)

  public:
    int collisionStays = 0;
    int triggerStays = 0;
    void OnCollisionStay(const Collision&) override { ++collisionStays; }
    void OnTriggerStay(Collider&) override { ++triggerStays; }
};

// Resting bodies in contact (heard and unheard), a body inside a trigger, a static capsule
// walked every frame past the bodies and a car on wheel colliders: once the buffers have grown,
// a fixed step (sync, wheels, Bullet, contacts and their delivery) allocates nothing.
TEST_F(PhysicsTest, ASteadyStepAllocatesNothing) {
    Ground();
    Rigidbody& heard = DynamicBox("heard", {0, 0.5f, 0});
    StayCounter& counter = heard.gameObject().AddComponent<StayCounter>();
    DynamicBox("unheard", {3, 0.5f, 0});
    StaticBox("zone", {6, 1, 0}, {3, 2, 3}).SetTrigger(true);
    StayCounter& inside =
        DynamicSphere("inside", {6, 0.5f, 0}).gameObject().AddComponent<StayCounter>();
    GameObject& walker = Object("walker", {0, 0, 4});
    walker.AddComponent<CapsuleCollider>().SetCenter({0, 0.9f, 0});
    GameObject& car = Object("car", {0, 0.8f, -6});
    car.AddComponent<BoxCollider>().SetSize({1.8f, 0.5f, 4.0f});
    for (int i = 0; i < 4; ++i) {
        GameObject& wheel = Object("wheel", {}, 0, &car.transform());
        wheel.transform().SetLocalPosition({i % 2 ? 0.8f : -0.8f, -0.2f, i < 2 ? 1.4f : -1.4f});
        wheel.AddComponent<WheelCollider>().SetMotorTorque(i < 2 ? 50.0f : 0.0f);
    }
    car.AddComponent<Rigidbody>().SetMass(1000.0f);
    world.SetSleepingAllowed(false);  // keep the contacts coming
    float x = 0.0f;
    auto step = [&] {
        x += 0.03f;
        walker.transform().SetPosition({std::fmod(x, 8.0f) - 4.0f, 0, 4});
        world.FixedStep(scene, 0.02f);
    };
    for (int i = 0; i < 120; ++i) {
        step();
    }
    const int staysBefore = counter.collisionStays;
    const int insideBefore = inside.triggerStays;
    long allocations = 0;
    {
        testsupport::AllocationScope scope;
        for (int i = 0; i < 60; ++i) {
            step();
        }
        allocations = scope.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(counter.collisionStays - staysBefore, 60);  // the listener still hears every step
    EXPECT_EQ(inside.triggerStays - insideBefore, 60);
}

}  // namespace
}  // namespace engine::testing
