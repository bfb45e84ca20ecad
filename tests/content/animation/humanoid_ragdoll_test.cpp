/*
 * Checks how the humanoid's ragdoll bodies pass between following the animator and being simulated
 * by physics. Each test builds a person, adds the ragdoll in Animated mode and runs some frames.
 * The tests that knock it down then switch the animator off before setting Simulated mode, so that
 * animation and physics don't both write the bones. FallAndSleep is the shared knock-down, while
 * two tests instead count consecutive frames in which enough bodies are still. Bodies sit on the
 * bones' own transforms, so bone positions show the outcome in either mode.
 */
#include <vector>

#include "content/humanoid_animation.h"
#include "tests/platform/animation/ragdoll_fixture.h"

namespace engine::testing {
namespace {

using content::HumanoidAnimation::BuildAnimated;

TEST_F(RagdollTest, AnimatedBodiesAreKinematicTriggersThatFollowTheAnimation) {
    Animator& animator = BuildAnimated(scene, "Person");
    auto colliders = Humanoid::AddRagdoll(animator.gameObject(), Humanoid::RagdollMode::Animated);
    // Stops the test on a wrong count, so that the loop below can't pass by running over an empty
    // list.
    ASSERT_EQ(colliders.size(), 11u);
    for (Collider* collider : colliders) {
        EXPECT_TRUE(collider->isTrigger);
        EXPECT_TRUE(collider->GetComponent<Rigidbody>()->isKinematic);
    }
    animator.Play("Walk");
    scene.Run(120);
    // After two seconds of walking the hips must still be at standing height, which shows that
    // kinematic bodies neither fall nor get pushed about.
    EXPECT_NEAR(Bone(animator.gameObject(), Humanoid::Hips).position().y, 0.95f, 0.05f);
}

TEST_F(RagdollTest, TheRagdollFallsComesToRestAndPosesTheBones) {
    Animator& animator = BuildAnimated(scene, "Person");
    GameObject& person = animator.gameObject();
    auto colliders = Humanoid::AddRagdoll(person, Humanoid::RagdollMode::Animated);
    scene.Run(10);
    // The animator goes off first. Left on, it would keep writing its pose to the bones that the
    // simulation is about to move.
    animator.SetEnabled(false);
    Humanoid::SetRagdollMode(person, Humanoid::RagdollMode::Simulated);
    for (Collider* collider : colliders) {
        EXPECT_FALSE(collider->isTrigger);
    }
    Bone(person, Humanoid::Chest)
        .GetComponent<Rigidbody>()
        ->AddForce({0, 0, -20}, ForceMode::Impulse);
    // Read after the push but before the next step, so this is still the standing height.
    float headStart = Bone(person, Humanoid::Head).position().y;

    // Counts consecutive frames in which every body is still. One moving body sets the count back
    // to zero, even after 29 good frames. The loop ends at 30 or after 600 frames, which is 10 s.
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
    for (Collider* collider : colliders) {
        // A body without a joint yields null here and is passed over.
        if (auto* joint = collider->GetComponent<CharacterJoint>()) {
            EXPECT_TRUE(joint->connected()) << collider->gameObject().name();
            EXPECT_FALSE(joint->enableCollision) << "joined bodies would push each other apart";
        }
    }
    EXPECT_EQ(stillFrames, 30) << "the ragdoll never came to rest";
    // The two distance limits catch a ragdoll whose joints have let its parts drift away from each
    // other.
    EXPECT_LT(Vector3::Distance(Bone(person, Humanoid::Head).position(),
                                Bone(person, Humanoid::Hips).position()),
              0.9f);
    EXPECT_LT(Vector3::Distance(Bone(person, Humanoid::LeftShin).position(),
                                Bone(person, Humanoid::LeftThigh).position()),
              0.6f);
}

// A knocked-out body: the animated ragdoll let go with a shove, stepped until every body
// sleeps (or `maxFrames` pass). Returns the frames it took.
int FallAndSleep(Scene& scene, GameObject& person, const std::vector<Collider*>& colliders,
                 int maxFrames) {
    // The caller must already have switched the animator off, since this function changes only the
    // ragdoll's mode.
    Humanoid::SetRagdollMode(person, Humanoid::RagdollMode::Simulated);
    colliders[0]->GetComponent<Rigidbody>()->AddForce({0, 0, -15}, ForceMode::Impulse);
    for (int frame = 1; frame <= maxFrames; ++frame) {
        scene.Step(kFrame);
        bool asleep = true;
        for (Collider* collider : colliders) {
            // One waking body is enough to turn the flag false, and it starts afresh each frame,
            // so all the bodies must be asleep in the same frame.
            asleep &= collider->GetComponent<Rigidbody>()->IsSleeping();
        }
        if (asleep) {
            return frame;
        }
    }
    // One more than the limit marks a failure: with a limit of 600 the result is 601, which can't
    // be mistaken for falling asleep in the very last frame.
    return maxFrames + 1;
}

TEST_F(RagdollTest, ALyingRagdollFallsAsleepAndItsSleepingBodiesReportNoVelocity) {
    Animator& animator = BuildAnimated(scene, "Person");
    GameObject& person = animator.gameObject();
    auto colliders = Humanoid::AddRagdoll(person, Humanoid::RagdollMode::Animated);
    animator.Play("Walk");
    // Half a second of walking moves the bodies before they are let go, so the zero velocities
    // below are not just the values they started with.
    scene.Run(30);
    animator.SetEnabled(false);
    EXPECT_LE(FallAndSleep(scene, person, colliders, 600), 600) << "still awake after 10 s";
    // The comparison with zero is exact and is repeated over three frames, so neither a small
    // remainder nor a body that wakes again gets through.
    for (int frame = 0; frame < 3; ++frame) {
        for (Collider* collider : colliders) {
            const Rigidbody& body = *collider->GetComponent<Rigidbody>();
            EXPECT_EQ(body.velocity(), Vector3::zero()) << collider->gameObject().name();
            EXPECT_EQ(body.angularVelocity(), Vector3::zero()) << collider->gameObject().name();
        }
        scene.Step(kFrame);
    }
}

// The knock-out cycle: lie as a ragdoll, come back under the animator, fall again.
TEST_F(RagdollTest, TheRagdollSwitchesBetweenAnimatedAndSimulatedAgainAndAgain) {
    Animator& animator = BuildAnimated(scene, "Person");
    GameObject& person = animator.gameObject();
    auto colliders = Humanoid::AddRagdoll(person, Humanoid::RagdollMode::Animated);
    Transform& hips = Bone(person, Humanoid::Hips);
    scene.Run(10);
    // The second round starts from what the first left behind, so it fails if switching back did
    // not fully restore the ragdoll.
    for (int round = 0; round < 2; ++round) {
        animator.SetEnabled(false);
        FallAndSleep(scene, person, colliders, 600);
        EXPECT_LT(hips.position().y, 0.4f) << "round " << round;

        // The reverse of the knock-down order: the bodies become kinematic first, and only then
        // does the animator start writing the bones again.
        Humanoid::SetRagdollMode(person, Humanoid::RagdollMode::Animated);
        animator.SetEnabled(true);
        animator.Play("Idle");
        scene.Run(30);
        EXPECT_NEAR(hips.position().y, 0.95f, 0.05f) << "round " << round;
        for (Collider* collider : colliders) {
            const Rigidbody& body = *collider->GetComponent<Rigidbody>();
            EXPECT_TRUE(body.isKinematic);
            EXPECT_TRUE(collider->isTrigger);
            if (auto* joint = collider->GetComponent<CharacterJoint>()) {
                EXPECT_TRUE(joint->connected()) << collider->gameObject().name();
            }
        }
    }
}

// A blend writes the bones' local poses while the bodies are still simulated: the next
// step starts from the written pose instead of putting the bones back where they lay.
TEST_F(RagdollTest, WritesToTheBonesMoveTheSimulatedBodiesWithThem) {
    Animator& animator = BuildAnimated(scene, "Person");
    GameObject& person = animator.gameObject();
    auto colliders = Humanoid::AddRagdoll(person, Humanoid::RagdollMode::Animated);
    scene.Run(2);
    animator.SetEnabled(false);
    FallAndSleep(scene, person, colliders, 600);

    std::vector<Vector3> written;
    for (int bone = 0; bone < Humanoid::kBoneCount; ++bone) {
        Transform& t = Bone(person, bone);
        t.SetLocalPosition(Humanoid::Bones()[bone].restPosition);
        t.SetLocalRotation(Quaternion::identity());
    }
    // World positions are read in a loop of their own, once every bone is written, because writing
    // a parent bone moves all the bones below it.
    for (Collider* collider : colliders) {
        written.push_back(collider->transform().position());
    }
    scene.Step(kFrame);
    for (size_t i = 0; i < colliders.size(); ++i) {
        // One frame of free fall from rest is only about 3 mm, so 2 cm leaves room for it. A body
        // put back where it lay would miss by far more.
        EXPECT_LT(Vector3::Distance(colliders[i]->transform().position(), written[i]), 0.02f)
            << colliders[i]->gameObject().name();
        // Writing a bone must also wake its body, or the written pose would hang in the air.
        EXPECT_FALSE(colliders[i]->GetComponent<Rigidbody>()->IsSleeping());
    }
}

// A body knocked down on a 30 degree slope must come to rest there: getting up waits for
// at least half of the bodies to be still (every velocity component at most 0.3 m/s).
TEST_F(RagdollTest, ARagdollOnAThirtyDegreeSlopeComesToRest) {
    GameObject& slope = scene.CreateObject("Slope");
    slope.transform().SetPositionAndRotation({0, 3, 0}, Quaternion::Euler(30, 0, 0));
    slope.AddComponent<BoxCollider>().SetSize({20, 1, 20});
    Animator& animator = BuildAnimated(scene, "Person");
    GameObject& person = animator.gameObject();
    // The slope's top face is 0.5 m from its centre along the tilted normal, so above the centre
    // it lies at 3 + 0.5 / cos 30° = 3.58 m. At 3.6 m the person starts just clear of it.
    person.transform().SetPosition({0, 3.6f, 0});
    auto colliders = Humanoid::AddRagdoll(person, Humanoid::RagdollMode::Animated);
    scene.Run(2);
    animator.SetEnabled(false);
    Humanoid::SetRagdollMode(person, Humanoid::RagdollMode::Simulated);
    const Vector3 start = Bone(person, Humanoid::Hips).position();
    int stillFrames = 0;
    int frame = 0;
    for (; frame < 600 && stillFrames < 60; ++frame) {
        scene.Step(kFrame);
        int still = 0;
        for (Collider* collider : colliders) {
            still += Still(*collider->GetComponent<Rigidbody>());
        }
        // Integer division: with eleven bodies the threshold is 5. A frame with fewer still bodies
        // starts the count again, and 60 such frames in a row, one second, are needed.
        stillFrames = still >= static_cast<int>(colliders.size()) / 2 ? stillFrames + 1 : 0;
    }
    EXPECT_EQ(stillFrames, 60) << "still sliding after 10 s";
    // It stops on the slope, not at its foot 10 m down.
    EXPECT_LT(Vector3::Distance(Bone(person, Humanoid::Hips).position(), start), 2.5f);
}

}  // namespace
}  // namespace engine::testing
