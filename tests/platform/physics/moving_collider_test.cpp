// A collider without a rigid body that its transform walks every step (an agent's capsule) is
// moved where its leaf lies in the broadphase and looks for new pairs among the few objects it
// can pair with: it must still meet bodies and triggers, and queries must still find it.
#include <array>

#include "physics_fixture.h"
#include "platform/physics/physics_parallel_queries.h"

namespace engine::testing {
namespace {

class SteadyWalker : public Component {
    SANDBOX_COMPONENT(SteadyWalker, Component)

  public:
    Vector3 velocity;  // metres per second
    void OnFixedUpdate() override {
        transform().SetPosition(transform().position() + velocity * 0.02f);
    }
};

class MovingColliderTest : public PhysicsTest {
  protected:
    CapsuleCollider& Walking(const std::string& name, const Vector3& at, const Vector3& velocity) {
        GameObject& object = Object(name, at);
        auto& capsule = object.AddComponent<CapsuleCollider>();
        capsule.SetCenter({0, 1, 0});
        object.AddComponent<SteadyWalker>().velocity = velocity;
        return capsule;
    }
};

// Bodies beyond the few a walker tests one by one send it back to the broadphase trees' search.
TEST_F(MovingColliderTest, WalkerPushesAnAwakeBodyStandingInItsWay) {
    for (int bodies : {1, 80}) {
        SCOPED_TRACE(std::to_string(bodies) + " bodies");
        Scene scene;
        scene.AddSystem<PhysicsWorld>();
        GameObject& ground = scene.CreateObject("ground");
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().SetSize({400, 1, 400});
        std::vector<Rigidbody*> boxes;
        for (int i = 0; i < bodies; ++i) {
            GameObject& box = scene.CreateObject("box");
            box.transform().SetPosition({4, 0.5f, 3.0f * static_cast<float>(i)});
            box.AddComponent<BoxCollider>();
            boxes.push_back(&box.AddComponent<Rigidbody>());
            boxes.back()->canSleep = false;
        }
        scene.Run(50, 0.02f);
        GameObject& walker = scene.CreateObject("walker");
        walker.AddComponent<CapsuleCollider>().SetCenter({0, 1, 0});
        walker.AddComponent<SteadyWalker>().velocity = {1.5f, 0, 0};
        scene.Run(150, 0.02f);  // 4.5 m: the capsule's front ends at x = 5
        EXPECT_GT(boxes.front()->transform().position().x, 5.2f);
        if (bodies > 1) {
            EXPECT_NEAR(boxes.back()->transform().position().x, 4.0f, 1e-3f);
        }
    }
}

TEST_F(MovingColliderTest, TriggerOnAStillBodyHearsTheWalkerComeAndGo) {
    Ground();
    GameObject& zone = Object("zone", {3, 1, 0});
    zone.AddComponent<Rigidbody>().SetKinematic(true);
    zone.AddComponent<BoxCollider>().SetTrigger(true);
    ContactLog& log = zone.AddComponent<ContactLog>();
    Walking("walker", {0, 0, 0}, {1.5f, 0, 0});
    Steps(200);  // through the zone and 3 m past it
    ASSERT_FALSE(log.calls.empty());
    EXPECT_EQ(log.calls.front(), "enter:walker");
    EXPECT_EQ(log.Count("enter"), 1);
    EXPECT_EQ(log.Count("exit"), 1);
    EXPECT_EQ(log.calls.back(), "exit:walker");
}

// An animated bone's trigger hears nothing itself: it pairs only with what hears, searched
// one by one while those are few and in the broadphase trees beyond.
TEST_F(MovingColliderTest, ZoneHearsABoneTriggerCarriedThroughIt) {
    for (int zones : {1, 80}) {
        SCOPED_TRACE(std::to_string(zones) + " zones");
        Scene scene;
        scene.AddSystem<PhysicsWorld>();
        std::vector<ContactLog*> logs;
        for (int i = 0; i < zones; ++i) {
            GameObject& zone = scene.CreateObject("zone");
            zone.transform().SetPosition({3, 1, 4.0f * static_cast<float>(i)});
            zone.AddComponent<BoxCollider>().SetTrigger(true);
            logs.push_back(&zone.AddComponent<ContactLog>());
        }
        GameObject& bone = scene.CreateObject("bone");
        bone.transform().SetPosition({0, 1, 0});
        bone.AddComponent<Rigidbody>().SetKinematic(true);
        bone.AddComponent<SphereCollider>().SetTrigger(true);
        bone.AddComponent<SteadyWalker>().velocity = {1.5f, 0, 0};
        scene.Run(200, 0.02f);  // through the first zone and 2 m past it
        EXPECT_EQ(logs.front()->Count("enter"), 1);
        EXPECT_EQ(logs.front()->Count("exit"), 1);
        EXPECT_TRUE(logs.back()->calls.empty() || zones == 1);
    }
}

TEST_F(MovingColliderTest, QueriesFindAWalkerWhereverItHasGot) {
    Ground();
    CapsuleCollider& walker = Walking("walker", {0, 0, 0}, {1.0f, 0, 0.5f});
    ParallelRayQueries rays(&world, 1);  // walks Bullet's trees itself
    RayCandidates candidates;
    std::array<RaycastHit, 4> hits{};
    for (int leg = 1; leg <= 4; ++leg) {
        SCOPED_TRACE("leg " + std::to_string(leg));
        Steps(leg == 4 ? 1 : 40);  // the last leg right after a step that moved it
        const Vector3 at = walker.transform().position() + Vector3(0, 1, 0);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(at + Vector3(0, 0, -5), Vector3::forward(), hit, 10.0f));
        EXPECT_EQ(hit.collider, &walker);
        rays.Cast(0, at + Vector3(0, 0, -5), Vector3::forward(), 10.0f, candidates);
        ASSERT_EQ(ParallelRayQueries::Resolve(&world, candidates, hits.data(), 4), 1);
        EXPECT_EQ(hits[0].collider, &walker);
        const std::vector<Collider*> found = Physics::OverlapSphere(at, 0.1f);
        EXPECT_EQ(found, std::vector<Collider*>{&walker});
    }
}

}  // namespace
}  // namespace engine::testing
