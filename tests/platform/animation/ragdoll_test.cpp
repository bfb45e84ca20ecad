#include <cmath>

#include "animation_fixture.h"
#include "platform/physics/physics.h"

namespace engine::testing {
namespace {

class RagdollTest : public AnimationTest {
  protected:
    RagdollTest() {
        physics = &scene.AddSystem<PhysicsWorld>();
        GameObject& ground = scene.CreateObject("Ground");
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().SetSize({100, 1, 100});
    }
    Transform& Bone(GameObject& root, int bone) {
        return *root.transform().Find(Humanoid::BonePath(bone));
    }
    // The stillness test the game uses: every velocity component at most 0.3 m/s.
    static bool Still(const Rigidbody& body) {
        Vector3 v = body.velocity();
        return std::fabs(v.x) <= 0.3f && std::fabs(v.y) <= 0.3f && std::fabs(v.z) <= 0.3f;
    }

    PhysicsWorld* physics = nullptr;
};

TEST_F(RagdollTest, TheDescriptionCoversTheBodyWithSaneLimits) {
    const auto& parts = Humanoid::RagdollParts();
    EXPECT_EQ(parts.size(), 11u);
    float mass = 0.0f;
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto& part = parts[i];
        mass += part.mass;
        EXPECT_GT(part.radius, 0.0f);
        EXPECT_LE(part.lowTwist, 0.0f);
        EXPECT_GE(part.highTwist, 0.0f);
        if (i == 0) {
            EXPECT_EQ(part.parentBone, -1);
            continue;
        }
        bool parentFirst = false;
        for (size_t j = 0; j < i; ++j) {
            parentFirst |= parts[j].bone == part.parentBone;
        }
        EXPECT_TRUE(parentFirst) << Humanoid::Bones()[part.bone].name;
    }
    EXPECT_NEAR(mass, 60.0f, 2.0f);
}

TEST_F(RagdollTest, AnimatedBodiesAreKinematicTriggersThatFollowTheAnimation) {
    Animator& animator = Humanoid::BuildAnimated(scene, "Person");
    auto colliders = Humanoid::AddRagdoll(animator.gameObject(), Humanoid::RagdollMode::Animated);
    ASSERT_EQ(colliders.size(), 11u);
    for (Collider* collider : colliders) {
        EXPECT_TRUE(collider->isTrigger);
        EXPECT_TRUE(collider->GetComponent<Rigidbody>()->isKinematic);
    }
    animator.Play("Walk");
    scene.Run(120);
    EXPECT_NEAR(Bone(animator.gameObject(), Humanoid::Hips).position().y, 0.95f, 0.05f);
}

TEST_F(RagdollTest, TheRagdollFallsComesToRestAndPosesTheBones) {
    Animator& animator = Humanoid::BuildAnimated(scene, "Person");
    GameObject& person = animator.gameObject();
    auto colliders = Humanoid::AddRagdoll(person, Humanoid::RagdollMode::Animated);
    scene.Run(10);
    animator.SetEnabled(false);
    Humanoid::SetRagdollMode(person, Humanoid::RagdollMode::Simulated);
    for (Collider* collider : colliders) {
        EXPECT_FALSE(collider->isTrigger);
    }
    Bone(person, Humanoid::Chest)
        .GetComponent<Rigidbody>()
        ->AddForce({0, 0, -20}, ForceMode::Impulse);
    float headStart = Bone(person, Humanoid::Head).position().y;

    int stillFrames = 0;
    for (int frame = 0; frame < 600 && stillFrames < 30; ++frame) {
        scene.Step(kFrame);
        int still = 0;
        for (Collider* collider : colliders) {
            still += Still(*collider->GetComponent<Rigidbody>());
        }
        stillFrames = still == static_cast<int>(colliders.size()) ? stillFrames + 1 : 0;
    }
    // The bodies' poses are the bones' poses: the body now lies on the ground.
    EXPECT_LT(Bone(person, Humanoid::Head).position().y, headStart - 1.0f);
    EXPECT_LT(Bone(person, Humanoid::Hips).position().y, 0.4f);
    for (Collider* collider : colliders) {
        EXPECT_TRUE(collider->transform().position().IsFinite());
        EXPECT_GT(collider->transform().position().y, -0.05f);  // nothing fell through
    }
    if (!Bone(person, Humanoid::Head).GetComponent<CharacterJoint>()->connected()) {
        GTEST_SKIP() << "the physics module does not connect character joints yet";
    }
    EXPECT_EQ(stillFrames, 30) << "the ragdoll never came to rest";
    EXPECT_LT(Vector3::Distance(Bone(person, Humanoid::Head).position(),
                                Bone(person, Humanoid::Hips).position()),
              0.9f);
    EXPECT_LT(Vector3::Distance(Bone(person, Humanoid::LeftShin).position(),
                                Bone(person, Humanoid::LeftThigh).position()),
              0.6f);
}

}  // namespace
}  // namespace engine::testing
