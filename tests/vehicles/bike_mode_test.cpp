/*
 * Covers the two-wheeler branch of CarController: spinning wheel meshes, leaning body, turning
 * handlebar, rider flags and the bike's own grip values. The fixture takes an ordinary car from
 * Car and switches it to bike mode before the first frame, so the controller's start step already
 * sees the flag. Tests then set throttle or steering and compare local rotations, because wheels
 * and handlebar hang under the leaning body.
 */
#include "tests/vehicles/vehicle_fixture.h"

namespace vehicles_test {
namespace {

// A car controller driving a two-wheeler: wheel meshes, a leaning body, a handlebar and the
// rider's animator.
class BikeModeTest : public VehicleTest {
  protected:
    BikeModeTest() {
        Transform* root = &bike.root->transform();
        body = &Object("BikeBody", root);
        frontWheel = &Object("BikeWheel1", &body->transform(), {0, 0, 0.7f});
        rearWheel = &Object("BikeWheel2", &body->transform(), {0, 0, -0.7f});
        handlebar = &Object("Handlebar", &body->transform(), {0, 0.6f, 0.5f});
        rider = &Object("Rider", root).AddComponent<Animator>();
        rider->controller = VehicleAnimatorController();
        CarController& c = *bike.controller;
        c.Bike = true;
        c.BikeBody = body;
        c.BikeWheel1 = frontWheel;
        c.BikeWheel2 = rearWheel;
        c.Steering = handlebar;
        c.BikeAnimator = rider;
    }
    // Compares all three flags, so a lean flag left over from the previous direction fails the
    // check too.
    void ExpectLean(bool right, bool normal, bool left) {
        EXPECT_EQ(rider->GetBool("Right"), right);
        EXPECT_EQ(rider->GetBool("Normal"), normal);
        EXPECT_EQ(rider->GetBool("Left"), left);
    }

    // Built as a member initializer, so the root is ready when the constructor body attaches the
    // bike parts to it.
    CarParts bike = Car({0, 5, 20});
    GameObject* body = nullptr;
    GameObject* frontWheel = nullptr;
    GameObject* rearWheel = nullptr;
    GameObject* handlebar = nullptr;
    Animator* rider = nullptr;
};

TEST_F(BikeModeTest, WheelMeshesSpinTheSameWayForThrottleAndReverse) {
    for (float throttle : {1.0f, -1.0f}) {
        // Both wheels go back to identity on each pass, so forward and reverse are measured from
        // the same start.
        frontWheel->transform().SetLocalRotation(Quaternion::identity());
        rearWheel->transform().SetLocalRotation(Quaternion::identity());
        Input::Accelerator = throttle;
        Frames(6);
        // The spin is 70 degrees per second, so six frames of 1/60 s add up to 7 degrees, with the
        // same sign for both throttle directions.
        const Quaternion spun = Quaternion::Euler(70.0f * 6 * kFrame, 0, 0);
        EXPECT_EQ(frontWheel->transform().localRotation(), spun) << throttle;
        EXPECT_EQ(rearWheel->transform().localRotation(), spun) << throttle;
    }
    Input::Accelerator = 0.0f;
    const Quaternion before = frontWheel->transform().localRotation();
    Frames(3);
    EXPECT_EQ(frontWheel->transform().localRotation(), before) << "coasting does not spin";
}

TEST_F(BikeModeTest, LeansBodyAndHandlebarIntoTheTurn) {
    Input::HorizontalInput = 1.0f;
    Frames(1);
    // The body turns slowly, with a factor of 1.5 / 60 = 0.025, towards a roll of 324.35, which is
    // -35.65 degrees. The handlebar uses 5 / 60, about 0.083, towards a yaw of 32.
    EXPECT_EQ(
        body->transform().localRotation(),
        Quaternion::Lerp(Quaternion::identity(), Quaternion::Euler(0, 0, 324.35f), 1.5f * kFrame));
    EXPECT_EQ(handlebar->transform().localRotation(),
              Quaternion::Lerp(Quaternion::identity(), Quaternion::Euler(0, 32, 0), 5 * kFrame));
    ExpectLean(true, false, false);

    // From here only the rider flags are checked, as the rotations no longer start from identity.
    Input::HorizontalInput = -1.0f;
    Frames(1);
    ExpectLean(false, false, true);
    Input::HorizontalInput = 0.0f;
    Frames(1);
    ExpectLean(false, true, false);
}

TEST_F(BikeModeTest, LongFrameReachesTheLeanAtOnce) {
    Input::HorizontalInput = -1.0f;
    scene.Step(1.0f);  // factors 1.5 and 5 act as 1
    // Left is not a mirror of right: the body rolls to 35 degrees and the handlebar yaws to 346,
    // which is -14. With steering released the body returns to identity, but the handlebar rests
    // at 1.163.
    EXPECT_NEAR(body->transform().localEulerAngles().z, 35.0f, 1e-3f);
    EXPECT_NEAR(handlebar->transform().localEulerAngles().y, 346.0f, 1e-3f);
    Input::HorizontalInput = 0.0f;
    scene.Step(1.0f);
    EXPECT_EQ(body->transform().localRotation(), Quaternion::identity());
    EXPECT_NEAR(handlebar->transform().localEulerAngles().y, 1.163f, 1e-3f);
}

TEST_F(BikeModeTest, BikePartsAreRequired) {
    LogCapture log;
    // The missing animator ends the update partway. The steering angle is already set by then,
    // while the wheel meshes have not been moved to their colliders, which pins the order of the
    // steps.
    bike.controller->BikeAnimator.Reset();
    Input::HorizontalInput = 1.0f;
    Frames(1);
    EXPECT_GE(log.Count(LogLevel::Error), 1);
    EXPECT_FLOAT_EQ(bike.wheel[0]->steerAngle(), 30.0f) << "steered before the rider step";
    Vector3 position;
    Quaternion rotation;
    bike.wheel[0]->GetWorldPose(position, rotation);
    EXPECT_NE(bike.wheelMesh[0]->position(), position) << "the wheel step did not run";
}

TEST_F(BikeModeTest, StartTakesTheBikeGrip) {
    Frames(1);
    const WheelFrictionCurve& normal = bike.controller->DefaultFrictionCurve;
    // These differ from the car's curve, which has 0.2, 0.5 and 0.75 for the two slips and the
    // asymptote value.
    EXPECT_FLOAT_EQ(normal.extremumSlip, 0.1f);
    EXPECT_FLOAT_EQ(normal.extremumValue, 1.0f);
    EXPECT_FLOAT_EQ(normal.asymptoteSlip, 3.0f);
    EXPECT_FLOAT_EQ(normal.asymptoteValue, 0.5f);
}

}  // namespace
}  // namespace vehicles_test
