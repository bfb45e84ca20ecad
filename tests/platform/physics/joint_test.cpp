#include "physics_fixture.h"

namespace engine::testing {
namespace {

// A limb: a kinematic anchor body and a dynamic box hanging from it by a joint at the
// anchor's bottom.
class JointTest : public PhysicsTest {
  protected:
    JointTest() {
        GameObject& top = Object("shoulder", {0, 5, 0});
        top.AddComponent<BoxCollider>().SetSize({0.4f, 0.4f, 0.4f});
        shoulder = &top.AddComponent<Rigidbody>();
        shoulder->SetKinematic(true);
        GameObject& arm = Object("arm", {0, 4.2f, 0}, 0, &top.transform());
        arm.AddComponent<BoxCollider>().SetSize({0.2f, 1.0f, 0.2f});
        limb = &arm.AddComponent<Rigidbody>();
        joint = &arm.AddComponent<CharacterJoint>();
        joint->anchor = {0, 0.6f, 0};  // 0.2 below the shoulder's centre
        joint->axis = Vector3::up();
        joint->swingAxis = Vector3::right();
        joint->connectedBody = shoulder;  // set after the enable call: joined at the next step
        Steps(1);
    }
    Vector3 Pivot() const { return limb->transform().TransformPoint(joint->anchor); }

    Rigidbody* shoulder = nullptr;
    Rigidbody* limb = nullptr;
    CharacterJoint* joint = nullptr;
};

TEST_F(JointTest, JointHoldsTheLimbAtItsAnchor) {
    ASSERT_TRUE(joint->connected());
    limb->SetVelocity({3, 0, 2});
    Steps(100);
    EXPECT_TRUE(Near(Pivot(), {0, 4.8f, 0}, 0.02f));
}

TEST_F(JointTest, SwingStaysWithinItsLimit) {
    joint->swing1Limit = 20.0f;
    joint->swing2Limit = 20.0f;
    joint->SetEnabled(false);  // limits are read when the joint is built
    joint->SetEnabled(true);
    world.SetGravity(Vector3::zero());
    limb->SetAngularVelocity({0, 0, 8});  // swing about z, away from straight down
    float widest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Steps(1);
        widest = std::max(widest, Vector3::Angle(limb->transform().up(), Vector3::up()));
    }
    EXPECT_GT(widest, 10.0f);
    EXPECT_LT(widest, 26.0f);
}

TEST_F(JointTest, KinematicBonesFollowTheAnimationAndDynamicOnesWriteBack) {
    limb->SetKinematic(true);
    // Animation moves the shoulder; the kinematic arm comes along as its child.
    shoulder->transform().SetPosition({2, 5, 0});
    Steps(5);
    EXPECT_TRUE(Near(limb->transform().position(), {2, 4.2f, 0}));
    // Ragdoll: the arm falls under gravity but hangs on at the joint, and its bone transform
    // carries the simulated pose.
    limb->SetKinematic(false);
    limb->SetAngularVelocity({0, 0, 2});
    float widest = 0.0f;
    for (int i = 0; i < 50; ++i) {
        Steps(1);
        widest = std::max(widest, Vector3::Angle(limb->transform().up(), Vector3::up()));
    }
    EXPECT_TRUE(Near(Pivot(), {2, 4.8f, 0}, 0.02f));
    EXPECT_GT(widest, 5.0f);
    // A write to the dynamic bone moves its body before the next step.
    world.SetGravity(Vector3::zero());
    shoulder->SetKinematic(false);
    limb->SetVelocity(Vector3::zero());
    shoulder->SetVelocity(Vector3::zero());
    limb->SetAngularVelocity(Vector3::zero());
    shoulder->SetAngularVelocity(Vector3::zero());
    shoulder->transform().SetPosition({10, 5, 0});
    Steps(1);
    EXPECT_NEAR(shoulder->transform().position().x, 10.0f, 0.05f);
    EXPECT_NEAR(limb->transform().position().x, 10.0f, 0.6f);
}

TEST_F(JointTest, JointBreaksWhenABodyLeavesAndReturnsWithIt) {
    shoulder->SetEnabled(false);
    EXPECT_FALSE(joint->connected());
    Steps(10);
    EXPECT_LT(limb->transform().position().y, 4.0f);  // falling free
    shoulder->SetEnabled(true);
    EXPECT_TRUE(joint->connected());
    scene.DestroyImmediate(*shoulder);
    EXPECT_FALSE(joint->connected());
}

// The agents' ragdoll switch: at rest the bone colliders are triggers on kinematic bodies
// (queries still hit them); as a ragdoll they are solid and simulated, and back again.
TEST_F(JointTest, TriggerBonesSwitchToASolidRagdollAndBack) {
    Ground();
    Collider& shoulderCollider = *shoulder->GetComponent<Collider>();
    Collider& armCollider = *limb->GetComponent<Collider>();
    shoulderCollider.SetTrigger(true);
    armCollider.SetTrigger(true);
    limb->SetKinematic(true);
    Steps(5);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-3, 4.2f, 0}, Vector3::right(), hit));
    EXPECT_EQ(hit.collider, &armCollider);
    EXPECT_EQ(hit.rigidbody, limb);
    EXPECT_TRUE(Near(limb->transform().position(), {0, 4.2f, 0}));

    for (Collider* c : {&shoulderCollider, &armCollider}) {
        c->isTrigger = false;  // written as fields, taken at the next step
    }
    shoulder->isKinematic = false;
    limb->isKinematic = false;
    Steps(150);
    // Fallen to the ground in one piece.
    EXPECT_LT(shoulder->transform().position().y, 1.0f);
    EXPECT_LT((Pivot() - shoulder->transform().TransformPoint({0, -0.2f, 0})).magnitude(), 0.05f);

    for (Rigidbody* body : {shoulder, limb}) {
        body->GetComponent<Collider>()->SetTrigger(true);
        body->SetVelocity(Vector3::zero());
        body->SetKinematic(true);
    }
    const Vector3 resting = limb->transform().position();
    Steps(20);
    EXPECT_TRUE(Near(limb->transform().position(), resting));
    EXPECT_TRUE(joint->connected());
}

}  // namespace
}  // namespace engine::testing
