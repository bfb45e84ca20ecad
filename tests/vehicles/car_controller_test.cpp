/*
 * Tests the car controller and the automatic brakes on a car floating without ground contact, so
 * results come from the controller's own writes and forces. FrameAt sets a body speed and runs one
 * frame, after which a test reads torques, steering, pitch, grip, sounds and lights. Three
 * parameterized suites hold the tables for gear pitch, push-back force and wheel torques. The
 * later tests cover start values, missing references, non-finite tuning and the hand-over to the
 * parking brakes.
 */
#include "tests/support/readable_param_name.h"
#include "tests/vehicles/vehicle_fixture.h"

namespace vehicles_test {
namespace {

// Used as an index into the fixture's wheel arrays, so the order must match theirs: front pair 0
// and 1, rear pair 2 and 3.
enum Wheel { FL, FR, RL, RR };

class CarControllerTest : public VehicleTest {
  protected:
    // Floating at z = 50 so the direction from the world origin is +z.
    CarParts car = Car({0, 5, 50});

    // One frame with the body moving at `velocity` when the update reads it.
    void FrameAt(const Vector3& velocity) {
        // The speed is set again before each frame, so a change left by an earlier frame does not
        // carry into the next check.
        car.body->SetVelocity(velocity);
        Frames(1);
    }
};

// Pitch after one throttle frame at a speed, from a starting pitch (rates 0.25 / 0.5 / 1 /
// 1.25, target 2, frame 1/60 s).
struct GearCase {
    float speed;
    float startPitch;
    float expectedPitch;
};

// The test name is made from this text, so speed and starting pitch together must be unique:
// "speed 10.2 from 1.8" becomes "speed_10p2_from_1p8".
void PrintTo(const GearCase& c, std::ostream* os) {
    *os << "speed " << c.speed << " from " << c.startPitch;
}

class GearBandTest : public CarControllerTest, public ::testing::WithParamInterface<GearCase> {};

TEST_P(GearBandTest, PitchAfterOneThrottleFrame) {
    const GearCase& c = GetParam();
    Input::Accelerator = 1.0f;
    // The starting pitch decides whether a reset can be seen. From 1.8, a result near 1 proves the
    // reset, while from 1.0 the two paths would look alike.
    car.runningSource->SetPitch(c.startPitch);
    FrameAt({0, 0, c.speed});
    // The tolerance is far below the smallest expected step, 0.25 / 60 or about 0.004, so a wrong
    // rate cannot pass as rounding.
    EXPECT_NEAR(car.runningSource->pitch, c.expectedPitch, 1e-5f) << "at " << c.speed << " m/s";
}

constexpr float kStep = 1.0f / 60.0f;
// Each approach adds (2 - pitch) * rate * kStep. At 12 m/s that is 1.5 + 0.5 * 0.5 / 60 = 1.50417.
// At 18.5 two bands overlap and run one after the other: the first gives 1.50417, then the second
// adds the remaining 0.49583 / 60, ending at 1.51243. The values at 4, 10 and 24 pin the band
// edges as exclusive.
INSTANTIATE_TEST_SUITE_P(
    Bands, GearBandTest,
    ::testing::Values(
        GearCase{3.0f, 1.5f, 1.5f},                         // below band 1: unchanged
        GearCase{4.0f, 1.5f, 1.5f},                         // band 1 starts above 4
        GearCase{5.0f, 1.0f, 1.0f + 1.0f * 0.25f * kStep},  // band 1
        GearCase{10.0f, 1.5f, 1.5f},                        // exactly 10: no band
        GearCase{10.2f, 1.8f, 1.0f + 1.0f * 0.5f * kStep},  // band 2 resets below 10.3
        GearCase{12.0f, 1.5f, 1.5f + 0.5f * 0.5f * kStep},  // band 2 without reset
        // 18.1: band 2 approaches, then band 3 resets to 1 and approaches at 1.0
        GearCase{18.1f, 1.5f, 1.0f + 1.0f * 1.0f * kStep},
        // 18.5: band 2 then band 3, neither resetting
        GearCase{18.5f, 1.5f,
                 (1.5f + 0.5f * 0.5f * kStep) + (0.5f - 0.5f * 0.5f * kStep) * 1.0f * kStep},
        GearCase{24.0f, 1.5f, 1.5f},  // exactly 24: no band
        GearCase{30.0f, 1.0f, 1.0f + 1.0f * 1.25f * kStep}),
    testsupport::ReadableParamName());  // band 4

// Speed change along the forward axis after three frames of 1/60 s: two fixed steps, each
// taking the force the update before it added (10000 N on 1200 kg for 0.02 s = 1/6 m/s).
struct PushBackCase {
    float accelerator;
    float speed;
    // The sign is along +z: negative slows a car that is moving forwards, positive speeds it up.
    float steps;  // signed multiples of the per-step change
};

void PrintTo(const PushBackCase& c, std::ostream* os) {
    *os << "accelerator " << c.accelerator << " at " << c.speed;
}

class PushBackTest : public CarControllerTest,
                     public ::testing::WithParamInterface<PushBackCase> {};

TEST_P(PushBackTest, OpposingForceAboveTopBand) {
    const PushBackCase& c = GetParam();
    Input::Accelerator = c.accelerator;
    // The speed is set once and left alone for three frames, so that the effect of the force can
    // build up. FrameAt would overwrite it.
    car.body->SetVelocity({0, 0, c.speed});
    Frames(3);
    // 10000 / 1200 * 0.02 is about 0.1667 m/s. At 30 m/s, throttle therefore ends near 29.667 and
    // reverse near 30.333.
    const float perStep = 10000.0f / 1200.0f * 0.02f;
    EXPECT_NEAR(car.body->velocity().z, c.speed + c.steps * perStep, 1e-3f);
}

// The pairs at 23.9 and 30 show that the force needs speed, and the last row shows that it also
// needs throttle: coasting at 30 changes nothing.
INSTANTIATE_TEST_SUITE_P(Speeds, PushBackTest,
                         ::testing::Values(PushBackCase{1.0f, 30.0f, -2.0f},
                                           PushBackCase{-1.0f, 30.0f, 2.0f},
                                           PushBackCase{1.0f, 23.9f, 0.0f},
                                           PushBackCase{-1.0f, 23.9f, 0.0f},
                                           PushBackCase{0.0f, 30.0f, 0.0f}),
                         testsupport::ReadableParamName());

// Torques on the wheels after one frame, per throttle and brake.
struct TorqueCase {
    // Serves as both the failure message and the source of the test name, so each row needs its
    // own text.
    const char* name;
    float accelerator;
    bool brake;
    float frontBrake;  // multiples of BrakeTorque
    float rearBrake;
    float frontMotor;  // multiples of AccelerationTorque
};

// Prints the label instead of GoogleTest's default dump of the struct's bytes, which would contain
// a pointer value.
void PrintTo(const TorqueCase& c, std::ostream* os) {
    *os << c.name;
}

class TorqueTest : public CarControllerTest, public ::testing::WithParamInterface<TorqueCase> {};

TEST_P(TorqueTest, BrakeAndMotorTorques) {
    const TorqueCase& c = GetParam();
    Input::Accelerator = c.accelerator;
    Input::Brake = c.brake;
    FrameAt({0, 0, 8});
    // Read from the controller instead of repeated as numbers, so the table holds when the
    // fixture's tuning changes.
    const float brake = car.controller->BrakeTorque;
    const float motor = car.controller->AccelerationTorque;
    for (Wheel w : {FL, FR}) {
        EXPECT_FLOAT_EQ(car.wheel[w]->brakeTorque(), c.frontBrake * brake) << c.name;
        EXPECT_FLOAT_EQ(car.wheel[w]->motorTorque(), c.frontMotor * motor) << c.name;
    }
    for (Wheel w : {RL, RR}) {
        EXPECT_FLOAT_EQ(car.wheel[w]->brakeTorque(), c.rearBrake * brake) << c.name;
        EXPECT_FLOAT_EQ(car.wheel[w]->motorTorque(), 0.0f) << c.name << ": rear wheels not driven";
    }
}

// Two independent rules meet here. Zero throttle puts 1000 times BrakeTorque on the front wheels
// whether or not the brake is held. The brake puts 100000 times on the rear wheels and leaves the
// front motor torque as it was.
INSTANTIATE_TEST_SUITE_P(
    Inputs, TorqueTest,
    ::testing::Values(TorqueCase{"coasting", 0.0f, false, 1000.0f, 0.0f, 0.0f},
                      TorqueCase{"coasting braked", 0.0f, true, 1000.0f, 100000.0f, 0.0f},
                      TorqueCase{"throttle", 1.0f, false, 0.0f, 0.0f, 1.0f},
                      TorqueCase{"throttle braked", 1.0f, true, 0.0f, 100000.0f, 1.0f},
                      TorqueCase{"reverse", -1.0f, false, 0.0f, 0.0f, -1.0f},
                      TorqueCase{"reverse braked", -1.0f, true, 0.0f, 100000.0f, -1.0f}),
    [](const auto& info) {
        // GoogleTest names may not contain spaces, so "coasting braked" turns into
        // "coasting_braked".
        std::string name = info.param.name;
        for (char& ch : name) {
            ch = ch == ' ' ? '_' : ch;
        }
        return name;
    });

TEST_F(CarControllerTest, BrakeAtWalkingPaceLightsUpAndSwapsRearGripWithoutSkidding) {
    Input::Brake = true;
    // 0.4 m/s lies under the 0.5 m/s skid limit: the lights and the rear grip react to the brake
    // alone, while the squeal and trails also need speed.
    FrameAt({0, 0, 0.4f});
    EXPECT_FALSE(car.driftSound->activeSelf());
    EXPECT_FALSE(car.driftTrail[0]->activeSelf());
    EXPECT_FALSE(car.driftTrail[1]->activeSelf());
    EXPECT_TRUE(car.brakeLight[0]->activeSelf());
    EXPECT_TRUE(car.brakeLight[1]->activeSelf());
    for (Wheel w : {RL, RR}) {
        // The peak value tells the two curves apart, 0.5 when drifting and 1.0 normally. The
        // asymptote value is 0.75 in both.
        EXPECT_FLOAT_EQ(car.wheel[w]->sidewaysFriction.extremumValue, 0.5f);
        EXPECT_FLOAT_EQ(car.wheel[w]->sidewaysFriction.asymptoteValue, 0.75f);
    }

    FrameAt({0, 0, 6});
    EXPECT_TRUE(car.driftSound->activeSelf()) << "braking above 0.5 m/s squeals";
    EXPECT_TRUE(car.driftTrail[0]->activeSelf());
    EXPECT_TRUE(car.driftTrail[1]->activeSelf());

    Input::Brake = false;
    FrameAt({0, 0, 6});
    EXPECT_FALSE(car.driftSound->activeSelf());
    EXPECT_FALSE(car.brakeLight[0]->activeSelf());
    for (Wheel w : {RL, RR}) {
        // Back at 1.0, so releasing the brake restores the normal curve within the same frame.
        EXPECT_FLOAT_EQ(car.wheel[w]->sidewaysFriction.extremumValue, 1.0f);
        EXPECT_FLOAT_EQ(car.wheel[w]->sidewaysFriction.extremumSlip, 0.2f);
    }
}

TEST_F(CarControllerTest, EngineSoundFollowsThrottleAndReverseOnlyWhenBackingAway) {
    Input::Accelerator = 1.0f;
    FrameAt({0, 0, 5});
    EXPECT_TRUE(car.runningSound->activeSelf());
    EXPECT_FALSE(car.idleSound->activeSelf());
    EXPECT_FLOAT_EQ(car.runningSource->volume, 1.0f);

    Input::Accelerator = 0.0f;
    FrameAt({0, 0, 5});
    EXPECT_FALSE(car.runningSound->activeSelf());
    EXPECT_TRUE(car.idleSound->activeSelf());
    // Coasting both switches the running sound off and resets its source, volume to 0 and pitch to
    // 1, so the next throttle starts from a known sound.
    EXPECT_FLOAT_EQ(car.runningSource->volume, 0.0f);
    EXPECT_FLOAT_EQ(car.runningSource->pitch, 1.0f);

    // Reverse while moving away from the origin (travel angle 0): the sounds keep their state.
    Input::Accelerator = -1.0f;
    FrameAt({0, 0, 5});
    // Still off because the coasting frames left it off. The order of the steps matters: straight
    // after throttle the sound would have been on, and keeping its state would mean the opposite
    // result.
    EXPECT_FALSE(car.runningSound->activeSelf());
    // Moving towards the origin: travel angle 180, the running sound comes on.
    FrameAt({0, 0, -5});
    EXPECT_TRUE(car.runningSound->activeSelf());
    EXPECT_FALSE(car.idleSound->activeSelf());
}

TEST_F(CarControllerTest, SteersFrontWheelsOnly) {
    // The zero at the end follows two full turns, so it shows that the wheels return to centre and
    // do not keep the last angle.
    for (float steer : {1.0f, -1.0f, 0.0f}) {
        Input::HorizontalInput = steer;
        FrameAt({0, 0, 5});
        EXPECT_FLOAT_EQ(car.wheel[FL]->steerAngle(), 30.0f * steer);
        EXPECT_FLOAT_EQ(car.wheel[FR]->steerAngle(), 30.0f * steer);
        EXPECT_FLOAT_EQ(car.wheel[RL]->steerAngle(), 0.0f);
    }
}

TEST_F(CarControllerTest, VisibleWheelsTakeTheColliderPose) {
    // Steering turns the front colliders, so the rotation check compares something other than the
    // starting pose.
    Input::HorizontalInput = 1.0f;
    Frames(3);
    for (int w = 0; w < 4; ++w) {
        Vector3 position;
        Quaternion rotation;
        car.wheel[w]->GetWorldPose(position, rotation);
        EXPECT_EQ(car.wheelMesh[w]->position(), position) << "wheel " << w;
        EXPECT_EQ(car.wheelMesh[w]->rotation(), rotation) << "wheel " << w;
    }
}

TEST_F(CarControllerTest, StartSetsCentreOfMassAndFrictionCurves) {
    // Set before the first frame, because the start step fills in the curve then. It writes the
    // four slip and value numbers but has to leave the stiffness alone.
    car.controller->DriftingFrictionCurve.stiffness = 0.7f;
    Frames(1);
    EXPECT_EQ(car.body->centerOfMass(), Vector3(0, -0.3f, 0.1f));
    const WheelFrictionCurve& drift = car.controller->DriftingFrictionCurve;
    EXPECT_FLOAT_EQ(drift.extremumSlip, 0.2f);
    EXPECT_FLOAT_EQ(drift.extremumValue, 0.5f);
    EXPECT_FLOAT_EQ(drift.asymptoteSlip, 0.5f);
    EXPECT_FLOAT_EQ(drift.asymptoteValue, 0.75f);
    EXPECT_FLOAT_EQ(drift.stiffness, 0.7f) << "stiffness keeps the configured value";
    const WheelFrictionCurve& normal = car.controller->DefaultFrictionCurve;
    EXPECT_FLOAT_EQ(normal.extremumSlip, 0.2f);
    EXPECT_FLOAT_EQ(normal.asymptoteSlip, 0.5f);
    EXPECT_FLOAT_EQ(normal.asymptoteValue, 0.75f);
    EXPECT_FLOAT_EQ(normal.stiffness, 1.0f);
}

TEST_F(CarControllerTest, OptionalPartsMayBeMissing) {
    LogCapture log;
    car.controller->COM.Reset();
    car.controller->RearLeftDriftRenderer.Reset();
    car.controller->RearRightDriftRenderer.Reset();
    car.controller->LeftBreakLight.Reset();
    car.controller->RightBreakRight.Reset();
    // Brake, throttle, steering and a speed above the skid limit together drive the frame through
    // the steps that use the cleared references.
    Input::Brake = true;
    Input::Accelerator = 1.0f;
    Input::HorizontalInput = -1.0f;
    FrameAt({0, 0, 8});
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_TRUE(car.driftSound->activeSelf());
    // The steering angle shows that the frame went on past the missing parts and was not cut
    // short.
    EXPECT_FLOAT_EQ(car.wheel[FL]->steerAngle(), -30.0f);
}

TEST_F(CarControllerTest, MissingRequiredReferenceEndsTheFrameAndTheNextStartsOver) {
    LogCapture log;
    // Unlike the trails and lights, the drift sound is required. Its absence raises an error and
    // stops the update before throttle and steering, so both still read 0.
    car.controller->AudioDriftSound.Reset();
    Input::HorizontalInput = 1.0f;
    Input::Accelerator = 1.0f;
    FrameAt({0, 0, 8});
    EXPECT_GE(log.Count(LogLevel::Error), 1);
    EXPECT_FLOAT_EQ(car.wheel[FL]->motorTorque(), 0.0f) << "stopped before the throttle step";
    EXPECT_FLOAT_EQ(car.wheel[FL]->steerAngle(), 0.0f);

    // Restoring the reference is enough. The next frame runs in full and reaches 1500 torque and
    // 30 degrees, with no lasting effect from the failed one.
    car.controller->AudioDriftSound = car.driftSound;
    FrameAt({0, 0, 8});
    EXPECT_FLOAT_EQ(car.wheel[FL]->motorTorque(), 1500.0f);
    EXPECT_FLOAT_EQ(car.wheel[FL]->steerAngle(), 30.0f);
}

TEST_F(CarControllerTest, NonFiniteTuningLeavesTheWheelsAsTheyWere) {
    Input::Accelerator = 1.0f;
    // A valid frame first leaves 1500 on the wheel. Without it, a kept value could not be told
    // from one that was reset to 0.
    FrameAt({0, 0, 8});
    car.controller->AccelerationTorque = std::numeric_limits<float>::quiet_NaN();
    car.controller->SteeringAngle = std::numeric_limits<float>::infinity();
    Input::HorizontalInput = 1.0f;
    FrameAt({0, 0, 8});
    EXPECT_FLOAT_EQ(car.wheel[FL]->motorTorque(), 1500.0f);
    EXPECT_FLOAT_EQ(car.wheel[FL]->steerAngle(), 0.0f);
}

// Adds nothing to the fixture; it gives the parking tests a suite name of their own.
class AutomaticBrakesTest : public CarControllerTest {};

TEST_F(AutomaticBrakesTest, ParkedCarIsBrakedAndSilent) {
    // A driven frame comes first so that the front wheels carry motor torque for the brakes to
    // clear.
    Input::Accelerator = 1.0f;
    FrameAt({0, 0, 8});
    // The two components write the same torques, so one is switched off as the other comes on, as
    // when a car is left parked.
    car.controller->SetEnabled(false);
    car.brakes->SetEnabled(true);
    // All three sounds are forced on, so finding them off afterwards proves that the brakes
    // silenced them.
    car.runningSound->SetActive(true);
    car.idleSound->SetActive(true);
    car.driftSound->SetActive(true);
    Frames(1);
    for (int w = 0; w < 4; ++w) {
        EXPECT_FLOAT_EQ(car.wheel[w]->motorTorque(), 0.0f);
        // BrakeForce times 100000, here 0.05 * 100000 = 5000, on all four wheels alike.
        EXPECT_FLOAT_EQ(car.wheel[w]->brakeTorque(), 0.05f * 100000.0f);
    }
    EXPECT_FALSE(car.runningSound->activeSelf());
    EXPECT_FALSE(car.idleSound->activeSelf());
    EXPECT_FALSE(car.driftSound->activeSelf());
}

}  // namespace
}  // namespace vehicles_test
