// The per-step sync looks at the poses of what moved only, and every kind of move still
// reaches Bullet before the step.
#include <functional>

#include "physics_fixture.h"
#include "platform/physics/physics_internal.h"

namespace engine::testing {
namespace {

class SyncVisitsTest : public PhysicsTest {
  protected:
    // Poses the next step's sync looks at.
    uint64_t VisitsOfOneStep() {
        const uint64_t before = world.state().poseVisits;
        Steps(1);
        return world.state().poseVisits - before;
    }
};

TEST_F(SyncVisitsTest, UnmovedCollidersAndBodiesAreNotVisited) {
    for (int i = 0; i < 20; ++i) {
        StaticBox("crate", {static_cast<float>(i) * 3.0f, 0.5f, 0}, Vector3::one());
    }
    Rigidbody& kinematic = DynamicBox("platform", {0, 5, 10});
    kinematic.SetKinematic(true);
    Steps(2);
    EXPECT_EQ(VisitsOfOneStep(), 0u);
}

// A collider moved by any setter, by a moving parent or by re-parenting is visited once and
// stands at its new place for the step; its unmoved neighbours are not visited.
TEST_F(SyncVisitsTest, EveryKindOfMoveReachesBulletAndOnlyThat) {
    struct Case {
        const char* name;
        std::function<void(Transform& crate, Transform& holder)> move;
        Vector3 expected;  // where the crate's centre ends up
    };
    const Case cases[] = {
        {"SetPosition",
         [](Transform& t, Transform&) {
             t.SetPosition({5, 0.5f, 0});
         },
         {5, 0.5f, 0}},
        {"SetLocalPosition",
         [](Transform& t, Transform&) {
             t.SetLocalPosition({0, 1, 5});
         },
         {0, 0.5f, 5}},
        {"Translate",
         [](Transform& t, Transform&) {
             t.Translate({-5, 0, 0}, Space::World);
         },
         {-5, 0.5f, 0}},
        {"RotateAround",
         [](Transform& t, Transform&) {
             t.RotateAround({0, 0, 2.5f}, Vector3::up(), 180);
         },
         {0, 0.5f, 5}},
        {"the holder moves",
         [](Transform&, Transform& h) {
             h.SetPosition({0, -0.5f, 5});
         },
         {0, 0.5f, 5}},
        {"re-parented to a holder elsewhere",
         [](Transform& t, Transform& h) {
             h.SetPosition({0, -0.5f, -5});
             t.SetParent(&h, false);
         },
         {0, 0.5f, -5}},
    };
    for (const Case& c : cases) {
        Scene local;
        local.AddSystem<PhysicsWorld>();
        for (int i = 0; i < 10; ++i) {
            GameObject& other = local.CreateObject("other");
            other.transform().SetPosition({20.0f + static_cast<float>(i) * 3.0f, 0.5f, 0});
            other.AddComponent<BoxCollider>();
        }
        GameObject& holder = local.CreateObject("holder");
        holder.transform().SetPosition({0, -0.5f, 0});
        GameObject& crate = local.CreateObject("crate", &holder.transform());
        crate.transform().SetLocalPosition({0, 1, 0});
        crate.AddComponent<BoxCollider>();
        detail::WorldState& state = local.GetSystem<PhysicsWorld>()->state();
        local.Run(2, 0.02f);
        c.move(crate.transform(), holder.transform());
        const uint64_t before = state.poseVisits;
        local.Run(1, 0.02f);
        EXPECT_EQ(state.poseVisits - before, 1u) << c.name;
        RaycastHit hit;
        const Vector3 above = c.expected + Vector3(0, 10, 0);
        ASSERT_TRUE(Physics::Raycast(above, Vector3::down(), hit, 20.0f)) << c.name;
        EXPECT_EQ(&hit.collider->gameObject(), &crate) << c.name;
        EXPECT_NEAR(hit.point.y, c.expected.y + 0.5f, 1e-3f) << c.name;
    }
}

// Re-parenting under a body makes the collider part of it; a body moved by its transform
// carries its colliders and triggers along.
TEST_F(SyncVisitsTest, MovesThatChangeOwnershipOrCarryChildren) {
    Rigidbody& cart = DynamicBox("cart", {0, 5, 0});
    cart.SetKinematic(true);
    GameObject& loose = Object("loose", {10, 5, 0});
    BoxCollider& box = loose.AddComponent<BoxCollider>();
    GameObject& sensorObject = Object("sensor", {0, 6, 0}, 0, &cart.transform());
    BoxCollider& sensor = sensorObject.AddComponent<BoxCollider>();
    sensor.SetTrigger(true);
    Steps(1);
    ASSERT_EQ(box.attachedRigidbody(), nullptr);
    loose.transform().SetParent(&cart.transform());
    Steps(1);
    EXPECT_EQ(box.attachedRigidbody(), &cart);

    cart.transform().SetPosition({0, 5, 30});
    Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({10, 20, 30}, Vector3::down(), hit, 30.0f));
    EXPECT_EQ(hit.collider, &box);
    ASSERT_TRUE(Physics::Raycast({0, 20, 30}, Vector3::down(), hit, 30.0f));
    EXPECT_EQ(hit.collider, &sensor);
    EXPECT_EQ(VisitsOfOneStep(), 0u) << "the kinematic cart rests";
}

}  // namespace
}  // namespace engine::testing
