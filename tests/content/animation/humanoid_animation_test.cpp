/*
 * Steps a scene frame by frame and checks what the humanoid's controller and clips do to states,
 * bone positions, root motion and clip events. The fixture builds an animated person and puts a
 * PunchReceiver on the same object, so events fired by clips land in its call log in firing order.
 * A test sets parameters, layer weights or a state by name, steps the scene or samples a clip, and
 * then reads the result back. The last test starts from the plain animation fixture instead and
 * loads its person from JSON, which needs the component types and assets registered first.
 */
#include <cmath>

#include "content/humanoid_animation.h"
#include "content/register_content.h"
#include "platform/core/scene_file.h"
#include "tests/platform/animation/animation_fixture.h"

namespace engine::testing {
namespace {

using namespace content;

using ::testing::ElementsAre;

// Clears the punch bools when a punch ends, as the game's event receiver does.
class PunchReceiver : public Component {
    SANDBOX_COMPONENT(PunchReceiver, Component)

  public:
    // Clip events name their target by string, so a method can be reached only under the name it
    // is given here. The strings must match the event names in the clips.
    static void Describe(TypeBuilder<PunchReceiver>& t) {
        t.Operation("ControlIt", &PunchReceiver::ControlIt)
            .Operation("CarControl", &PunchReceiver::CarControl)
            .Operation("CarUnControl", &PunchReceiver::CarUnControl)
            .Operation("Attacking", &PunchReceiver::Attacking)
            .Operation("MeleeHitFinished", &PunchReceiver::MeleeHitFinished);
    }
    // Both punches end in this one event, so it clears both bools without asking which punch ran.
    // It looks the Animator up on its own object, so the receiver has to sit beside one.
    void ControlIt() {
        calls.push_back("ControlIt");
        GetComponent<Animator>()->SetBool("punch", false);
        GetComponent<Animator>()->SetBool("CrossPunch", false);
    }
    void CarControl() { calls.push_back("CarControl"); }
    void CarUnControl() { calls.push_back("CarUnControl"); }
    void Attacking() { calls.push_back("Attacking"); }
    void MeleeHitFinished() { calls.push_back("MeleeHitFinished"); }
    // The log grows through a whole test unless the test clears it, so a second punch is expected
    // to show two entries, not one.
    std::vector<std::string> calls;
};

class HumanoidTest : public AnimationTest {
  protected:
    // These three initialisers depend on each other in declaration order: the animator creates the
    // person, person refers to its object, and the receiver is added to that. Reordering them
    // would use a reference before it is bound.
    Animator& animator = HumanoidAnimation::BuildAnimated(scene, "Person");
    GameObject& person = animator.gameObject();
    PunchReceiver& receiver = person.AddComponent<PunchReceiver>();

    // The result of Find is dereferenced directly, so the index must name a bone of the built
    // skeleton.
    Transform& Bone(int bone) { return *person.transform().Find(Humanoid::BonePath(bone)); }
    Vector3 World(int bone) { return Bone(bone).position(); }
};

TEST_F(HumanoidTest, EveryStateTheGameUsesExists) {
    const std::vector<std::string> base = {"Idle",
                                           "Walk",
                                           "Run",
                                           "Jump",
                                           "In Air",
                                           "Aim",
                                           "Gun Hold",
                                           "Entering Car (1)",
                                           "Player Go",
                                           "Standing Up",
                                           "Turn Left",
                                           "Turn Right",
                                           "Alert Walk",
                                           "Alert Run",
                                           "Strafe Left",
                                           "Strafe Right",
                                           "Walk Backwards",
                                           "Hit Front",
                                           "Hit Side",
                                           "Death",
                                           "Stand Up Face Up",
                                           "Stand Up Face Down",
                                           "Melee Attack",
                                           "Shoot",
                                           "Cover Crouch Idle",
                                           "Cover Stand Idle",
                                           "Search",
                                           "Surprised"};
    // Vectors compare element by element, so the order of the names is checked as well as their
    // presence.
    EXPECT_EQ(HumanoidAnimation::BaseStateNames(), base);
    EXPECT_EQ(animator.layerCount(), 5);
    struct Stance {
        int layer;
        const char* state;
    };
    // Layer 0 holds the base states above. Layers 1 to 3 are checked for one stance each and layer
    // 4 for three states, which accounts for the five layers.
    for (Stance s : {Stance{1, "Unarmed"}, Stance{2, "GunHold"}, Stance{3, "Aim"},
                     Stance{4, "Fight"}, Stance{4, "punch"}, Stance{4, "CrossPunch"}}) {
        EXPECT_TRUE(animator.HasState(s.layer, s.state)) << s.state;
    }
    // Writing back the value just read touches every bool by name and leaves the machine's inputs
    // unchanged.
    for (const char* parameter : {"idle", "walk", "run", "jump", "inair", "punch", "CrossPunch"}) {
        animator.SetBool(parameter, animator.GetBool(parameter));
    }
    animator.SetFloat("Blend", 0.5f);
    EXPECT_EQ(animator.GetFloat("Blend"), 0.5f);
    EXPECT_NE(animator.controller->FindClip("Stand Up Face Down"), nullptr);
    // The library must hand out the very controller the animator uses, since the pointers are
    // compared and not the contents.
    EXPECT_EQ(AssetLibrary<AnimatorController>::Find("Humanoid"), animator.controller);
}

TEST_F(HumanoidTest, WalkingAlternatesTheLegsAndCarriesRootMotionAtWalkingSpeed) {
    animator.applyRootMotion = true;
    animator.SetBool("walk", true);
    animator.Play("Walk");
    Vector3 covered;
    std::vector<float> leftAhead;
    // Sixty frames make one second, so the summed root motion can be compared directly with a
    // speed in metres per second.
    for (int frame = 1; frame <= 60; ++frame) {
        scene.Step(kFrame);
        covered += animator.deltaPosition();
        // The two samples lie half a second apart, at opposite points of the stride. Left minus
        // right along z must therefore change sign, from above 0.2 m to below -0.2 m.
        if (frame == 15 || frame == 45) {
            leftAhead.push_back(World(Humanoid::LeftFoot).z - World(Humanoid::RightFoot).z);
        }
    }
    EXPECT_GT(leftAhead[0], 0.2f);
    EXPECT_LT(leftAhead[1], -0.2f);
    EXPECT_NEAR(covered.z, HumanoidAnimation::kWalkSpeed, 1e-3f);
    EXPECT_NEAR(covered.x, 0.0f, 1e-5f);
    EXPECT_EQ(animator.GetCurrentStateInfo(0).name, "Walk");
}

TEST_F(HumanoidTest, RunAndStrafeRootMotionMatchTheirDirections) {
    struct Case {
        const char* state;
        Vector3 perSecond;
    };
    // Each case gives the displacement expected for one second, with +z forward and +x to the
    // right.
    for (Case c :
         {Case{"Run", {0, 0, HumanoidAnimation::kRunSpeed}}, Case{"Strafe Left", {-1.2f, 0, 0}},
          Case{"Strafe Right", {1.2f, 0, 0}}, Case{"Walk Backwards", {0, 0, -1.0f}}}) {
        animator.Play(c.state);
        float length = animator.GetCurrentStateInfo(0).length;
        // The update by zero settles the newly played state without moving time, so the next
        // update covers exactly one clip length. A Strafe Left clip of 0.5 s, for example, would
        // have to report x = -1.2 * 0.5 = -0.6.
        animator.Update(0.0f);
        animator.Update(length);
        EXPECT_EQ(animator.deltaPosition(), c.perSecond * length) << c.state;
    }
}

// With default parameters nothing moves the machine on: gameplay that plays states by name
// (agents, cut-scenes) keeps them until it plays another.
TEST_F(HumanoidTest, AStatePlayedByNameStaysWithDefaultParameters) {
    for (const char* state : {"Walk", "Run", "Idle", "Alert Run", "Strafe Left", "Search"}) {
        animator.Play(state);
        // 150 frames are 2.5 s, which gives an unwanted transition time to show itself.
        scene.Run(150);
        EXPECT_EQ(animator.GetCurrentStateInfo(0).name, state);
        EXPECT_FALSE(animator.IsInTransition(0)) << state;
    }
    // The fade takes 0.2 s, or 12 frames, so it is long finished when the state is read, and its
    // target must hold just as a played state does.
    animator.CrossFadeInFixedTime("Walk", 0.2f);
    scene.Run(150);
    EXPECT_EQ(animator.GetCurrentStateInfo(0).name, "Walk");
    // Switching the animator off and on resets the machine. The state played next must also hold
    // against the parameters as they stand after that reset.
    animator.SetEnabled(false);
    animator.SetEnabled(true);
    animator.Play("Run");
    scene.Run(150);
    EXPECT_EQ(animator.GetCurrentStateInfo(0).name, "Run") << "the defaults after a reset";
}

TEST_F(HumanoidTest, TheLocomotionMachineFollowsTheMovementBools) {
    // Sets exactly one of the three bools and clears the other two: settle("run") gives idle =
    // false, walk = false, run = true. The 20 frames leave time for the transition to finish.
    auto settle = [&](const char* parameter) {
        for (const char* name : {"idle", "walk", "run"}) {
            animator.SetBool(name, std::string(name) == parameter);
        }
        scene.Run(20);
        return animator.GetCurrentStateInfo(0).name;
    };
    EXPECT_EQ(settle("walk"), "Walk");
    EXPECT_EQ(settle("run"), "Run");
    EXPECT_EQ(settle("idle"), "Idle");

    // The jump bool is up for a single frame, and inair takes over from there. Eleven frames after
    // the start the state is still Jump, and after 41 it has become In Air.
    animator.SetBool("jump", true);
    scene.Step(kFrame);
    animator.SetBool("jump", false);
    animator.SetBool("inair", true);
    scene.Run(10);
    EXPECT_EQ(animator.GetCurrentStateInfo(0).name, "Jump");
    scene.Run(30);
    EXPECT_EQ(animator.GetCurrentStateInfo(0).name, "In Air");
    // The idle bool is still set from the last settle call, so clearing inair is enough to lead
    // back to Idle.
    animator.SetBool("inair", false);
    scene.Run(20);
    EXPECT_EQ(animator.GetCurrentStateInfo(0).name, "Idle");
}

TEST_F(HumanoidTest, TheAimStanceRaisesTheArmsForward) {
    scene.Step(kFrame);
    Vector3 lowered = World(Humanoid::RightHand);
    EXPECT_LT(lowered.y, 1.0f);

    // Only the layer's weight changes. No state is played, because the layer already rests in its
    // aiming state, and a single step shows the pose.
    animator.SetLayerWeight(HumanoidAnimation::AimLayer, 1.0f);
    scene.Step(kFrame);
    Vector3 raised = World(Humanoid::RightHand);
    Vector3 shoulder = World(Humanoid::RightUpperArm);
    EXPECT_NEAR(raised.y, shoulder.y, 0.1f);
    EXPECT_GT(raised.z, shoulder.z + 0.45f);
}

TEST_F(HumanoidTest, TheRigWeightBlendsTheAimPoseOverTheAnimation) {
    Rig& rig = person.AddComponent<Rig>();
    rig.pose = HumanoidAnimation::AimPose();
    // The rig joins an animator that is already built, so the rebind comes after the pose is set
    // and before the first step.
    animator.Rebind();
    float shoulder = 0.0f;
    std::vector<float> heights;
    for (float weight : {0.0f, 0.5f, 1.0f}) {
        rig.SetWeight(weight);
        scene.Step(kFrame);
        heights.push_back(World(Humanoid::RightHand).y);
        // Overwritten on each pass, so after the loop it holds the shoulder height at weight 1,
        // the one that heights[2] is compared with.
        shoulder = World(Humanoid::RightUpperArm).y;
    }
    EXPECT_LT(heights[0], 1.0f);
    EXPECT_GT(heights[1], heights[0] + 0.15f);
    EXPECT_NEAR(heights[2], shoulder, 0.1f);
    // The loop left the weight at 1. A NaN must not displace it, and 3 must come out as 1.
    rig.SetWeight(std::nanf(""));
    EXPECT_EQ(rig.weight, 1.0f);
    rig.SetWeight(3.0f);
    EXPECT_EQ(rig.weight, 1.0f);
}

TEST_F(HumanoidTest, PunchesAlternateAndEndThroughTheirEvent) {
    animator.SetLayerWeight(HumanoidAnimation::FightLayer, 1.0f);
    animator.SetBool("punch", true);
    scene.Run(10);
    EXPECT_EQ(animator.GetCurrentStateInfo(HumanoidAnimation::FightLayer).name, "punch");
    // The event has fired once by frame 40, and its receiver has cleared the bool. Ten frames
    // later the layer is back in Fight.
    scene.Run(30);
    EXPECT_THAT(receiver.calls, ElementsAre("ControlIt"));
    scene.Run(10);
    EXPECT_EQ(animator.GetCurrentStateInfo(HumanoidAnimation::FightLayer).name, "Fight");

    animator.SetBool("CrossPunch", true);
    scene.Run(45);
    EXPECT_THAT(receiver.calls, ElementsAre("ControlIt", "ControlIt"));
    EXPECT_EQ(animator.GetCurrentStateInfo(HumanoidAnimation::FightLayer).name, "Fight");
}

TEST_F(HumanoidTest, VehicleAndMeleeClipsFireTheirEvents) {
    struct Case {
        const char* state;
        std::vector<std::string> calls;
    };
    // Player Go has to stay last, because the check after the loop expects the Idle state it leads
    // back to.
    for (const Case& c : {Case{"Entering Car (1)", {"CarControl"}},
                          Case{"Melee Attack", {"Attacking", "MeleeHitFinished"}},
                          Case{"Player Go", {"CarUnControl"}}}) {
        // Without this, the calls of the previous case would count towards this one.
        receiver.calls.clear();
        animator.Play(c.state);
        scene.Run(120);
        // The whole list is compared, so an event that fires twice or out of order fails as well
        // as one that is missing.
        EXPECT_EQ(receiver.calls, c.calls) << c.state;
    }
    EXPECT_EQ(animator.GetCurrentStateInfo(0).name, "Idle");  // Player Go returned to Idle
}

TEST_F(HumanoidTest, StandUpClipsStartLyingOnTheRightSide) {
    struct Case {
        const char* clip;
        float facing;  // dot of the hips' forward axis with world up
    };
    // A facing of 1 means the hips' forward axis points straight up, so the figure lies on its
    // back. With -1 it lies on its front.
    for (Case c : {Case{"Stand Up Face Up", 1.0f}, Case{"Stand Up Face Down", -1.0f},
                   Case{"Standing Up", 1.0f}}) {
        // SampleOnto writes the pose straight to the bones, so no scene step is needed before
        // reading them.
        animator.controller->FindClip(c.clip)->SampleOnto(person, 0.0f);
        EXPECT_NEAR(Vector3::Dot(Bone(Humanoid::Hips).forward(), Vector3::up()), c.facing, 1e-3f)
            << c.clip;
        EXPECT_LT(World(Humanoid::Hips).y, 0.2f);
        // Ten seconds is taken to lie past the clip's end, where the hips must have reached
        // standing height.
        animator.controller->FindClip(c.clip)->SampleOnto(person, 10.0f);
        EXPECT_NEAR(World(Humanoid::Hips).y, 0.95f, 1e-4f);
    }
}

// A getting-up blend reads the first frame of the stand-up clip from the skeleton while the
// animator is off: the pose must be there at once, not at the next animation step.
TEST_F(HumanoidTest, SampleClipPosesTheSkeletonAtOnceWithTheAnimatorOff) {
    scene.Run(2);
    animator.SetEnabled(false);
    ASSERT_TRUE(animator.SampleClip("Stand Up Face Down", 0.0f));
    EXPECT_NEAR(Vector3::Dot(Bone(Humanoid::Hips).forward(), Vector3::up()), -1.0f, 1e-3f);
    EXPECT_LT(World(Humanoid::Hips).y, 0.2f);

    const Vector3 lying = World(Humanoid::Head);
    // A refused sample, whether for an unknown name or a NaN time, must return false and leave the
    // bones untouched. The head position stored above shows whether they moved.
    EXPECT_FALSE(animator.SampleClip("No Such Clip", 0.0f));
    EXPECT_FALSE(animator.SampleClip("Stand Up Face Up", std::nanf("")));
    EXPECT_EQ(World(Humanoid::Head), lying);

    ASSERT_TRUE(animator.SampleClip("Stand Up Face Down", 100.0f));  // clamped to its end
    EXPECT_NEAR(World(Humanoid::Hips).y, 0.95f, 1e-4f);
    scene.Run(5);
    EXPECT_NEAR(World(Humanoid::Hips).y, 0.95f, 1e-4f);  // a disabled animator leaves it
}

TEST_F(AnimationTest, AnimatorsLoadFromSceneFilesWithControllersByName) {
    // Registration must come before the load, because the file refers to component types,
    // controller, avatar and pose only by name.
    RegisterAnimationComponents();
    RegisterAnimationAssets();
    Json file = Json::parse(R"({"objects": [{"name": "Person", "components": [
        {"type": "Animator", "controller": "Humanoid", "avatar": "Humanoid",
         "applyRootMotion": true, "speed": 2},
        {"type": "Rig", "pose": "Aim Pose", "weight": 0.5}]}]})");
    ASSERT_TRUE(SceneFile::Load(scene, file, "person.json"));
    GameObject* person = scene.Find("Person");
    Animator* animator = person->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    // The names must resolve to the shared assets themselves, so pointers are compared.
    EXPECT_EQ(animator->controller, HumanoidAnimation::Controller());
    EXPECT_EQ(animator->avatar, Humanoid::AvatarAsset());
    EXPECT_TRUE(animator->applyRootMotion);
    EXPECT_EQ(animator->speed, 2.0f);
    EXPECT_EQ(animator->GetCurrentStateInfo(0).name, "Idle");
    EXPECT_EQ(person->GetComponent<Rig>()->pose, HumanoidAnimation::AimPose());
    scene.Step(kFrame);  // no bones under it: nothing to pose, nothing breaks
}

}  // namespace
}  // namespace engine::testing
