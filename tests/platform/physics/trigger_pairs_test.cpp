// Trigger pairs that no component can hear stay out of Bullet's pair cache, so they cost no
// narrowphase test; every pair a listener would hear is still found, also when the listener
// comes or goes while the two overlap.
#include "physics_fixture.h"
#include "platform/physics/physics_internal.h"

namespace engine::testing {
namespace {

// Broadphase pairs between the Bullet objects of two colliders (a body's compound for a
// solid collider under a body).
int PairsBetween(detail::WorldState& state, const Collider& a, const Collider& b) {
    auto objectOf = [](const Collider& collider) -> const btCollisionObject* {
        const detail::ColliderState& s = detail::WorldState::StateOf(collider);
        return s.object ? s.object.get() : s.body ? s.body->body.get() : nullptr;
    };
    const btCollisionObject* objectA = objectOf(a);
    const btCollisionObject* objectB = objectOf(b);
    btOverlappingPairCache& cache = *state.broadphase.getOverlappingPairCache();
    int count = 0;
    for (int i = 0; i < cache.getNumOverlappingPairs(); ++i) {
        const btBroadphasePair& pair = cache.getOverlappingPairArray()[i];
        const auto* p0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto* p1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        count += (p0 == objectA && p1 == objectB) || (p0 == objectB && p1 == objectA) ? 1 : 0;
    }
    return count;
}

class CollisionOnly : public Component {
    SANDBOX_COMPONENT(CollisionOnly, Component)

  public:
    void OnCollisionBegin(const Collision&) override {}
};

// An animated ragdoll bone as agents carry them: a kinematic body whose collider is a trigger,
// its collider on the body's object or on a child of it.
struct Bone {
    Rigidbody* body = nullptr;
    CapsuleCollider* collider = nullptr;
};

class TriggerPairsTest : public PhysicsTest {
  protected:
    Bone AddBone(const std::string& name, const Vector3& position, bool colliderOnChild = false) {
        GameObject& object = Object(name, position);
        Bone bone;
        bone.body = &object.AddComponent<Rigidbody>();
        bone.body->SetKinematic(true);
        GameObject& holder =
            colliderOnChild ? Object(name + "-shape", position, 0, &object.transform()) : object;
        bone.collider = &holder.AddComponent<CapsuleCollider>();
        bone.collider->SetRadius(0.2f);
        bone.collider->SetHeight(0.8f);
        bone.collider->SetTrigger(true);
        return bone;
    }
};

// Where a listener sits decides whether a bone's pair with the ground is tested and heard.
TEST_F(TriggerPairsTest, PairsReachBulletOnlyWhenSomeSideHearsTriggers) {
    enum class Listener { None, Ground, Bone, BonesBody, CollisionOnly };
    struct Case {
        const char* name;
        Listener listener;
        bool heard;
    };
    const Case cases[] = {
        {"no listener", Listener::None, false},
        {"on the ground", Listener::Ground, true},
        {"on the bone", Listener::Bone, true},
        {"on the body above the bone's collider", Listener::BonesBody, true},
        {"a collision-only listener hears no trigger", Listener::CollisionOnly, false},
    };
    for (const Case& c : cases) {
        Scene local;
        PhysicsWorld& localWorld = local.AddSystem<PhysicsWorld>();
        GameObject& groundObject = local.CreateObject("ground");
        groundObject.transform().SetPosition({0, -0.5f, 0});
        BoxCollider& ground = groundObject.AddComponent<BoxCollider>();
        ground.SetSize({20, 1, 20});
        GameObject& boneObject = local.CreateObject("bone");
        boneObject.transform().SetPosition({0, 0.2f, 0});
        GameObject& shapeObject = local.CreateObject("shape", &boneObject.transform());
        boneObject.AddComponent<Rigidbody>().SetKinematic(true);
        CapsuleCollider& bone = shapeObject.AddComponent<CapsuleCollider>();
        bone.SetRadius(0.2f);
        bone.SetTrigger(true);
        ContactLog* log = nullptr;
        switch (c.listener) {
            case Listener::None:
                break;
            case Listener::Ground:
                log = &groundObject.AddComponent<ContactLog>();
                break;
            case Listener::Bone:
                log = &shapeObject.AddComponent<ContactLog>();
                break;
            case Listener::BonesBody:
                log = &boneObject.AddComponent<ContactLog>();
                break;
            case Listener::CollisionOnly:
                groundObject.AddComponent<CollisionOnly>();
                break;
        }
        local.Run(3, 0.02f);
        EXPECT_EQ(PairsBetween(localWorld.state(), ground, bone), c.heard ? 1 : 0) << c.name;
        if (log) {
            EXPECT_EQ(log->Count("enter"), 1) << c.name;
            EXPECT_EQ(log->Count("inside"), 2) << c.name;
        }
    }
}

// Bones of one agent overlap each other and the ground; none of those pairs is tested.
TEST_F(TriggerPairsTest, UnheardBonesMakeNoPairs) {
    Ground();
    std::vector<Bone> bones;
    for (int i = 0; i < 5; ++i) {
        bones.push_back(AddBone("bone" + std::to_string(i), {0, 0.1f + 0.3f * i, 0}, i % 2 == 1));
    }
    Steps(3);
    EXPECT_EQ(world.state().broadphase.getOverlappingPairCache()->getNumOverlappingPairs(), 0);
}

// A listener that comes while a bone overlaps the ground hears the overlap from the next
// step on; once the last listener goes, the pair leaves Bullet again. A listener on the other
// side keeps hearing while one side's goes.
TEST_F(TriggerPairsTest, ListenersAddedAndRemovedWhileOverlapping) {
    BoxCollider& ground = Ground();
    const Bone bone = AddBone("bone", {0, 0.2f, 0});
    detail::WorldState& state = world.state();
    Steps(2);
    ASSERT_EQ(PairsBetween(state, ground, *bone.collider), 0);

    ContactLog& onBone = bone.collider->gameObject().AddComponent<ContactLog>();
    Steps(2);
    EXPECT_EQ(PairsBetween(state, ground, *bone.collider), 1);
    EXPECT_THAT(onBone.calls, ::testing::ElementsAre("enter:ground", "inside:ground"));

    ContactLog& onGround = ground.gameObject().AddComponent<ContactLog>();
    scene.DestroyImmediate(onBone);
    Steps(2);
    EXPECT_EQ(PairsBetween(state, ground, *bone.collider), 1) << "the ground still listens";
    EXPECT_THAT(onGround.calls, ::testing::ElementsAre("inside:bone", "inside:bone"));

    scene.DestroyImmediate(onGround);
    Steps(2);
    EXPECT_EQ(PairsBetween(state, ground, *bone.collider), 0);

    // Heard again: the pair comes back though neither leaf has moved.
    ContactLog& again = ground.gameObject().AddComponent<ContactLog>();
    Steps(1);
    EXPECT_EQ(PairsBetween(state, ground, *bone.collider), 1);
    EXPECT_THAT(again.calls, ::testing::ElementsAre("enter:bone"));
}

// A body that moves into a zone nobody hears costs no pair, but solid contacts are still
// solved: a dynamic box resting on the ground rests there whether or not anyone listens.
TEST_F(TriggerPairsTest, SolidPairsAreKeptWithoutListeners) {
    BoxCollider& ground = Ground();
    Rigidbody& box = DynamicBox("box", {0, 2, 0});
    Steps(100);
    EXPECT_EQ(PairsBetween(world.state(), ground, *box.gameObject().GetComponent<Collider>()), 1);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.05f);
}

}  // namespace
}  // namespace engine::testing
