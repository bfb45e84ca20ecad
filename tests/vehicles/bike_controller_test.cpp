/*
 * Checks the bike controller and its parking brake on a bike assembled by hand, with gravity off
 * so that speed changes come from the forces under test. Each test writes the static input fields,
 * runs frames, and then reads the body, wheel colliders, sounds and light. The parameterized suite
 * covers the torque table, and the remaining tests cover unfreezing, righting, logging, engine
 * pitch, steering and parking. The expected numbers depend on the mass and tuning set in the
 * fixture's constructor.
 */
#include "vehicles/bike_controller.h"
#include "tests/support/readable_param_name.h"
#include "tests/vehicles/vehicle_fixture.h"
#include "vehicles/automatic_bike_brakes.h"

namespace vehicles_test {
namespace {

using Dravik::BikeController::BikeController;

// A stand-alone bike floating at z = 30 with its rotations frozen, as a parked bike starts.
class BikeControllerTest : public VehicleTest {
  protected:
    BikeControllerTest() {
        root = &Object("Bike", nullptr, {0, 5, 30});
        body = &root->AddComponent<Rigidbody>();
        // The push-back test divides by this mass, so a change here must be repeated there.
        body->SetMass(250.0f);
        body->SetUseGravity(false);
        body->SetConstraints(RigidbodyConstraints::FreezeRotation);
        root->AddComponent<BoxCollider>().SetSize({0.5f, 1.0f, 2.0f});
        Transform* t = &root->transform();
        front = &Object("FrontCollider", t, {0, -0.3f, 0.7f}).AddComponent<WheelCollider>();
        rear = &Object("RearCollider", t, {0, -0.3f, -0.7f}).AddComponent<WheelCollider>();
        frontMesh = &Object("FrontWheel", t).transform();
        rearMesh = &Object("RearWheel", t).transform();
        idle = &Object("Idle", t);
        running = &Object("Running", t, {}, false);
        squeal = &Object("Squeal", t, {}, false);
        light = &Object("BrakeLight", t, {}, false);
        bike = &root->AddComponent<BikeController>();
        bike->CarBody = body;
        bike->AudioIdleGameObject = idle;
        bike->AudioRunningGameObject = running;
        bike->AudioDriftSound = squeal;
        bike->LeftBreakLight = light;
        // With one wheel at each end, the bike fills the controller's left-hand slots for
        // colliders, meshes and brake light.
        bike->FrontLeftWheelCollider = front;
        bike->RearLeftWheelCollider = rear;
        bike->FrontLeftWheel = frontMesh;
        bike->RearLeftWheel = rearMesh;
        bike->RunningAudioSource = &running->AddComponent<AudioSource>();
        // The tests repeat these values as literals (400, 10 and 25), so they have to change
        // together.
        bike->AccelerationTorque = 400.0f;
        bike->BrakeTorque = 10.0f;
        bike->SteeringAngle = 25.0f;
    }

    GameObject* root = nullptr;
    Rigidbody* body = nullptr;
    WheelCollider* front = nullptr;
    WheelCollider* rear = nullptr;
    Transform* frontMesh = nullptr;
    Transform* rearMesh = nullptr;
    GameObject* idle = nullptr;
    GameObject* running = nullptr;
    GameObject* squeal = nullptr;
    GameObject* light = nullptr;
    BikeController* bike = nullptr;
};

// Steering and throttle are tried separately, both with negative values, so the release must react
// to any non-zero direction tested here and not just to positive input.
TEST_F(BikeControllerTest, FrozenUntilTheFirstInputThenFreeForGood) {
    Frames(5);
    EXPECT_EQ(body->constraints, RigidbodyConstraints::FreezeRotation);
    Input::HorizontalInput = -1.0f;
    Frames(1);
    EXPECT_EQ(body->constraints, RigidbodyConstraints::None);
    Input::HorizontalInput = 0.0f;
    // Freezing again by hand shows that the release comes from input in the current frame; an
    // earlier release does not repeat by itself.
    body->SetConstraints(RigidbodyConstraints::FreezeRotation);
    Frames(3);
    EXPECT_EQ(body->constraints, RigidbodyConstraints::FreezeRotation)
        << "nothing frees them without input";
    Input::Accelerator = -1.0f;
    Frames(1);
    EXPECT_EQ(body->constraints, RigidbodyConstraints::None);
}

// The target keeps the yaw and drops pitch and roll. The blend factor is 10 times the frame time,
// so one 1/60 s frame covers about 0.167 of the way.
TEST_F(BikeControllerTest, RightsItselfWhileNotSteered) {
    const Quaternion leaning = Quaternion::Euler(20, 45, 10);
    root->transform().SetRotation(leaning);
    Frames(1);
    EXPECT_EQ(
        root->transform().rotation(),
        Quaternion::Lerp(leaning, Quaternion::Euler(0, leaning.eulerAngles().y, 0), 10 * kFrame));

    Input::HorizontalInput = 1.0f;
    // The earlier frame already moved the bike towards upright, so the lean is set again to give
    // the steering check a known start.
    root->transform().SetRotation(leaning);
    Frames(1);
    EXPECT_EQ(root->transform().rotation(), leaning) << "no righting while steering";

    Input::HorizontalInput = 0.0f;
    scene.Step(0.1f);  // factor 1: upright at once
    const Vector3 euler = root->transform().eulerAngles();
    // Euler angles can come back just under 360. DeltaAngle wraps them, so 359.995 counts as 0.005
    // away from upright.
    EXPECT_NEAR(Mathf::DeltaAngle(euler.x, 0), 0.0f, 0.01f);
    EXPECT_NEAR(Mathf::DeltaAngle(euler.z, 0), 0.0f, 0.01f);
}

TEST_F(BikeControllerTest, LogsTheThrottleEveryFrame) {
    LogCapture log;
    for (float throttle : {1.0f, 0.0f, -1.0f}) {
        Input::Accelerator = throttle;
        Frames(2);
    }
    std::vector<std::string> lines;
    for (const LogLine& line : log.lines()) {
        lines.push_back(line.text);
    }
    // The match is exact in order and number, so one extra log line from the bike would fail it.
    // Whole values print without decimals.
    EXPECT_THAT(lines, ::testing::ElementsAre("1", "1", "0", "0", "-1", "-1"));
}

// There is no column for the rear motor torque because the test expects 0 in each case.
struct BikeTorqueCase {
    float accelerator;
    bool brake;
    float frontBrake;  // multiples of BrakeTorque
    float rearBrake;
    float frontMotor;  // multiples of AccelerationTorque
};

// GoogleTest finds this by argument lookup, and ReadableParamName builds the test name from it.
// The text must differ between cases: {1, braked} prints "accelerator 1 braked" and becomes
// "accelerator_1_braked".
void PrintTo(const BikeTorqueCase& c, std::ostream* os) {
    *os << "accelerator " << c.accelerator << (c.brake ? " braked" : "");
}

class BikeTorqueTest : public BikeControllerTest,
                       public ::testing::WithParamInterface<BikeTorqueCase> {};

TEST_P(BikeTorqueTest, TorquesAndLights) {
    const BikeTorqueCase& c = GetParam();
    Input::Accelerator = c.accelerator;
    Input::Brake = c.brake;
    Frames(1);
    EXPECT_FLOAT_EQ(front->brakeTorque(), c.frontBrake * 10.0f);
    EXPECT_FLOAT_EQ(rear->brakeTorque(), c.rearBrake * 10.0f);
    EXPECT_FLOAT_EQ(front->motorTorque(), c.frontMotor * 400.0f);
    EXPECT_FLOAT_EQ(rear->motorTorque(), 0.0f);
    EXPECT_EQ(light->activeSelf(), c.brake);
    // The car swaps its rear grip while braking; the bike is expected to keep the same curve,
    // braked or not.
    EXPECT_FLOAT_EQ(rear->sidewaysFriction.extremumSlip, 0.2f) << "friction never changes";
}

// The front brake depends on the throttle alone: coasting gives 1000 * 10 = 10000, and throttle in
// either direction gives 0. The rear brake depends on the brake input alone, 100000 * 10 = 1000000
// when held, even under throttle.
INSTANTIATE_TEST_SUITE_P(Inputs, BikeTorqueTest,
                         ::testing::Values(BikeTorqueCase{0.0f, false, 1000.0f, 0.0f, 0.0f},
                                           BikeTorqueCase{0.0f, true, 1000.0f, 100000.0f, 0.0f},
                                           BikeTorqueCase{1.0f, false, 0.0f, 0.0f, 1.0f},
                                           BikeTorqueCase{1.0f, true, 0.0f, 100000.0f, 1.0f},
                                           BikeTorqueCase{-1.0f, false, 0.0f, 0.0f, -1.0f}),
                         testsupport::ReadableParamName());

TEST_F(BikeControllerTest, SameGearBandsAndPushBackAsTheCar) {
    Input::Accelerator = 1.0f;
    // Starting from 1.5 makes the reset visible. At 18.1 the pitch first returns to 1 and then
    // moves towards 2 at rate 1, giving 1 + 1/60. Without the reset it would end above 1.5.
    bike->RunningAudioSource->SetPitch(1.5f);
    body->SetVelocity({0, 0, 18.1f});
    Frames(1);
    EXPECT_NEAR(bike->RunningAudioSource->pitch, 1.0f + kFrame, 1e-5f);
    EXPECT_TRUE(running->activeSelf());
    EXPECT_FALSE(idle->activeSelf());

    body->SetVelocity({0, 0, 30});
    Frames(3);
    // The force is expected to act in two fixed steps. Each takes 10000 / 250 * 0.02 = 0.8 m/s, so
    // 30 falls to 28.4.
    EXPECT_NEAR(body->velocity().z, 30.0f - 2 * 10000.0f / 250.0f * 0.02f, 1e-3f);
}

TEST_F(BikeControllerTest, SteersTheFrontWheelAndCopiesWheelPoses) {
    Input::HorizontalInput = 1.0f;
    Frames(2);
    EXPECT_FLOAT_EQ(front->steerAngle(), 25.0f);
    EXPECT_FLOAT_EQ(rear->steerAngle(), 0.0f);
    Vector3 position;
    Quaternion rotation;
    front->GetWorldPose(position, rotation);
    EXPECT_EQ(frontMesh->position(), position);
    rear->GetWorldPose(position, rotation);
    EXPECT_EQ(rearMesh->position(), position);
}

TEST_F(BikeControllerTest, ParkingBrakeHoldsBothWheels) {
    // The controller is switched off first, since it writes the same brake and motor torques each
    // frame and would compete with the parking brake.
    bike->SetEnabled(false);
    AutomaticBikeBrakes& parking = root->AddComponent<AutomaticBikeBrakes>();
    parking.FRWheelCollider = front;
    parking.BRWheelCollider = rear;
    parking.BrakeForce = 0.02f;
    // A leftover motor torque and an active running sound are planted so the test can tell what
    // the parking brake changes: the torque goes to 0, the sound stays on.
    front->SetMotorTorque(300.0f);
    running->SetActive(true);
    Frames(1);
    EXPECT_FLOAT_EQ(front->motorTorque(), 0.0f);
    // The expected value is BrakeForce times 100000: 0.02 * 100000 = 2000.
    EXPECT_FLOAT_EQ(front->brakeTorque(), 2000.0f);
    EXPECT_FLOAT_EQ(rear->brakeTorque(), 2000.0f);
    EXPECT_TRUE(running->activeSelf()) << "the bike's parking brake leaves the sounds alone";
}

}  // namespace
}  // namespace vehicles_test
