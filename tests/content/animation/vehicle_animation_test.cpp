/*
 * Plays the car door and bike rider controllers in a test scene and checks the result after a
 * stretch of simulated time. The door test starts states by name and measures the rotation of a
 * child of the fixture's body; the rider test sets bools and leaves the choice of state to the
 * controller's transitions.
 */
#include "content/vehicle_animation.h"
#include "content/register_content.h"
#include "tests/platform/animation/animation_fixture.h"

namespace engine::testing {
namespace {

using namespace content;

TEST_F(AnimationTest, CarDoorsSwingOpenAndShut) {
    RegisterAnimationComponents();
    RegisterAnimationAssets();
    EXPECT_NE(AssetLibrary<AnimatorController>::Find("Car Door"), nullptr);
    EXPECT_NE(AssetLibrary<AnimatorController>::Find("Bike Rider"), nullptr);
    EXPECT_NE(TypeRegistry::Find("Animator"), nullptr);
    GameObject& door = scene.CreateObject("RightDoor", &body->transform());
    Animator& animator = AddAnimator(VehicleAnimation::CarDoorController());
    // Both states are a full swing: -70 degrees about y after the first run, back to no rotation
    // after the second.
    for (const char* state : {"Door Open", "Exiting Car"}) {
        animator.Play(state);
        scene.Run(30);
        EXPECT_NEAR(
            Quaternion::Angle(door.transform().localRotation(), Quaternion::Euler(0, -70, 0)), 0.0f,
            0.1f)
            << state;
        scene.Run(60);
        EXPECT_NEAR(Quaternion::Angle(door.transform().localRotation(), Quaternion::identity()),
                    0.0f, 0.1f);
    }
}

TEST_F(AnimationTest, TheBikeRiderLeansWithTheBools) {
    GameObject& rider = Humanoid::Build(scene, "Rider");
    Animator& animator = rider.AddComponent<Animator>();
    animator.controller = VehicleAnimation::BikeRiderController();
    struct Case {
        const char* parameter;
        const char* state;
    };
    for (Case c :
         {Case{"Right", "Lean Right"}, Case{"Left", "Lean Left"}, Case{"Normal", "Ride"}}) {
        // Writes all three bools, so exactly one is true: for "Left", the "Right" of the case
        // before goes false in the same pass.
        for (const char* name : {"Right", "Normal", "Left"}) {
            animator.SetBool(name, std::string(name) == c.parameter);
        }
        scene.Run(30);
        EXPECT_EQ(animator.GetCurrentStateInfo(0).name, c.state);
    }
}

}  // namespace
}  // namespace engine::testing
