/*
 * Drops a box car on four wheel colliders into a physics scene and checks how the suspension,
 * motor, brakes, steering and tyre friction behave. WheelTest builds the car; a test usually lets
 * it settle for some steps, sets torques or steering, steps again and then reads the result from
 * the body and the wheels. A step lasts 0.02 s, so 50 of them make a second. Inputs stay set until
 * changed, and bounds are loose where the motion is complex. The last test evaluates the friction
 * curve alone, with no scene.
 */
#include "physics_fixture.h"

namespace engine::testing {
namespace {

// A 1000 kg box car on four wheels: front wheels at +z.
struct Car {
    // Plain pointers to components that the scene's objects hold: they are null until MakeCar
    // fills them and must not outlive the scene.
    Rigidbody* body = nullptr;
    WheelCollider* frontLeft = nullptr;
    WheelCollider* frontRight = nullptr;
    WheelCollider* rearLeft = nullptr;
    WheelCollider* rearRight = nullptr;

    std::vector<WheelCollider*> all() const { return {frontLeft, frontRight, rearLeft, rearRight}; }
    std::vector<WheelCollider*> front() const { return {frontLeft, frontRight}; }
    std::vector<WheelCollider*> rear() const { return {rearLeft, rearRight}; }
    float speed() const { return body->velocity().magnitude(); }
    Vector3 position() const { return body->transform().position(); }
};

class WheelTest : public PhysicsTest {
  protected:
    // The position is that of the box's centre. At rest it is 0.8 m above the ground, so a start
    // at 0.85 drops the car 5 cm onto its springs and half a second is enough to settle.
    Car MakeCar(const Vector3& position, const Quaternion& rotation = Quaternion::identity()) {
        Car car;
        GameObject& root = Object("car", position);
        root.transform().SetRotation(rotation);
        root.AddComponent<BoxCollider>().SetSize({1.8f, 0.5f, 4.0f});
        auto wheel = [&](const char* name, float x, float z) {
            GameObject& object = scene.CreateObject(name, &root.transform());
            // This is the suspension's mount, not the wheel's resting place: the wheel hangs below
            // it by as much as the spring lets out.
            object.transform().SetLocalPosition({x, -0.3f, z});
            WheelCollider& collider = object.AddComponent<WheelCollider>();
            collider.radius = 0.35f;
            return &collider;
        };
        car.frontLeft = wheel("fl", -0.8f, 1.4f);
        car.frontRight = wheel("fr", 0.8f, 1.4f);
        car.rearLeft = wheel("rl", -0.8f, -1.4f);
        car.rearRight = wheel("rr", 0.8f, -1.4f);
        // The body is added after the box and the wheels, so these have to find a body that did
        // not exist when they were created.
        car.body = &root.AddComponent<Rigidbody>();
        car.body->SetMass(1000.0f);
        return car;
    }
    // The torque goes to each wheel in full, not shared out: 800 on the front pair drives the car
    // with 1600.
    static void Motor(const std::vector<WheelCollider*>& wheels, float torque) {
        for (WheelCollider* w : wheels) {
            w->SetMotorTorque(torque);
        }
    }
    static void Brake(const std::vector<WheelCollider*>& wheels, float torque) {
        for (WheelCollider* w : wheels) {
            w->SetBrakeTorque(torque);
        }
    }
    static void Steer(const std::vector<WheelCollider*>& wheels, float degrees) {
        for (WheelCollider* w : wheels) {
            w->SetSteerAngle(degrees);
        }
    }
};

TEST_F(WheelTest, CarRestsOnItsSuspensionAtTheTargetPosition) {
    Ground();
    Car car = MakeCar({0, 1.0f, 0});
    Steps(150);
    EXPECT_LT(car.speed(), 0.01f);
    float total = 0.0f;
    for (WheelCollider* w : car.all()) {
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        // A quarter of the weight is 250 * 9.81 = 2452.5 N; the tolerance is about a tenth of
        // that.
        EXPECT_NEAR(hit.force, 250.0f * 9.81f, 250.0f);
        total += hit.force;
        EXPECT_NEAR(w->sprungMass(), 250.0f, 1e-3f);
        EXPECT_TRUE(Near(hit.normal, Vector3::up()));
        Vector3 position;
        Quaternion rotation;
        w->GetWorldPose(position, rotation);
        EXPECT_NEAR(position.y, 0.35f, 0.01f);  // the tyre touches the ground
    }
    EXPECT_NEAR(total, 1000.0f * 9.81f, 200.0f);
    // Half of the 0.3 m travel is used: the mount sits 0.15 m above the wheel centre.
    EXPECT_NEAR(car.position().y, 0.35f + 0.15f + 0.3f, 0.02f);
}

TEST_F(WheelTest, MotorTorqueAcceleratesAndBrakeTorqueStops) {
    Ground();
    Car car = MakeCar({0, 0.85f, 0});
    Steps(25);
    Motor(car.front(), 800.0f);
    Steps(150);
    // Ideally 2 * 800 / 0.35 = 4571 N pushes 1000 kg to about 13.7 m/s in three seconds, so 4
    // leaves ample room for slip and wheel inertia.
    EXPECT_GT(car.body->velocity().z, 4.0f);
    EXPECT_LT(std::fabs(car.position().x), 0.1f);
    EXPECT_GT(car.frontLeft->rpm(), 50.0f);
    WheelHit hit;
    ASSERT_TRUE(car.frontLeft->GetGroundHit(hit));
    EXPECT_GT(hit.forwardSlip, 0.0f);
    EXPECT_TRUE(Near(hit.forwardDir, Vector3::forward(), 0.02f));

    Motor(car.front(), 0.0f);
    // At the tyre this is 3000 / 0.35 = 8571 N, over three times the 2452 N a wheel carries at
    // rest, so the wheels lock and grip decides the stopping distance.
    Brake(car.all(), 3000.0f);
    Steps(200);
    EXPECT_LT(car.speed(), 0.05f);
    EXPECT_NEAR(car.frontLeft->rpm(), 0.0f, 1e-3f);
}

TEST_F(WheelTest, FullThrottleRunsStraight) {
    Ground();
    Car car = MakeCar({0, 0.85f, -90});
    Steps(25);
    // Each front tyre is asked for 7429 N, three times its resting load, so any uneven grip
    // between left and right would show up as a turn.
    Motor(car.front(), 2600.0f);
    Steps(500);  // ten seconds
    EXPECT_GT(car.body->velocity().z, 20.0f);
    EXPECT_LT(std::fabs(car.position().x), 0.5f);
    const float heading = car.body->transform().eulerAngles().y;
    // Angles read from 0 to 360, so a drift of half a degree to the left gives 359.5; the smaller
    // of the two values is the real deviation.
    EXPECT_LT(std::min(heading, 360.0f - heading), 1.0f);
}

TEST_F(WheelTest, SteerAngleSignTurnsRightAndLeft) {
    Ground();
    // Both cars run in one scene through the same steps, 40 m apart so that they cannot touch.
    Car right = MakeCar({-20, 0.85f, 0});
    Car left = MakeCar({20, 0.85f, 0});
    Steps(25);
    Motor(right.front(), 600.0f);
    Motor(left.front(), 600.0f);
    Steer(right.front(), 25.0f);
    Steer(left.front(), -25.0f);
    Steps(200);
    EXPECT_GT(right.position().x, -20.0f + 1.0f);
    EXPECT_LT(left.position().x, 20.0f - 1.0f);
    // Yaw: a right turn is a positive rotation about y.
    const float rightYaw = right.body->transform().eulerAngles().y;
    const float leftYaw = left.body->transform().eulerAngles().y;
    EXPECT_GT(rightYaw, 10.0f);
    EXPECT_LT(rightYaw, 180.0f);
    // A left turn wraps below zero: 10 degrees to the left reads as 350, so this range means a
    // turn of 10 to 180 degrees.
    EXPECT_GT(leftYaw, 180.0f);
    EXPECT_LT(leftYaw, 350.0f);
    Vector3 position;
    Quaternion rotation;
    right.frontLeft->GetWorldPose(position, rotation);
    // The axle is compared because rolling turns the wheel about it and leaves it in place; just
    // the steering angle remains.
    EXPECT_NEAR(Vector3::Angle(rotation * Vector3::right(), right.body->transform().right()), 25.0f,
                0.5f);
}

TEST_F(WheelTest, SlipperyRearCurveDriftsMore) {
    Ground();
    Car grip = MakeCar({-30, 0.85f, 0});
    Car drift = MakeCar({30, 0.85f, 0});
    // The last number scales the curve, so at a slip of 0.2 it yields 0.5 * 0.5 = 0.25. Just the
    // rear gets it: the front still bites while the tail slides out.
    const WheelFrictionCurve slippery{0.2f, 0.5f, 0.5f, 0.75f, 0.5f};
    for (WheelCollider* w : drift.rear()) {
        w->SetSidewaysFriction(slippery);
    }
    Steps(25);
    for (Car* car : {&grip, &drift}) {
        // Setting the velocity directly gives both cars the same entry speed, whatever their tyres
        // could have reached.
        car->body->SetVelocity({0, 0, 15});
        Steer(car->front(), 20.0f);
    }
    // The slide peaks at an unknown moment, so the slip is sampled after each step and the largest
    // size kept, whatever its sign. Steps with the wheel off the ground are skipped.
    float gripSlip = 0.0f, driftSlip = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Steps(1);
        WheelHit hit;
        if (grip.rearLeft->GetGroundHit(hit)) {
            gripSlip = std::max(gripSlip, std::fabs(hit.sidewaysSlip));
        }
        if (drift.rearLeft->GetGroundHit(hit)) {
            driftSlip = std::max(driftSlip, std::fabs(hit.sidewaysSlip));
        }
    }
    EXPECT_GT(driftSlip, gripSlip * 1.5f);
    EXPECT_GT(drift.body->transform().eulerAngles().y, grip.body->transform().eulerAngles().y);
}

TEST_F(WheelTest, ParkedCarWithBrakesHeldStaysPutOnATenDegreeSlope) {
    BoxCollider& hill = StaticBox("hill", {0, -0.5f, 0}, {60, 1, 60});
    hill.transform().SetEulerAngles({-10, 0, 0});  // rising towards +z
    const Quaternion tilt = Quaternion::Euler(-10, 0, 0);
    // The car is lifted along the tilted up axis, so all four wheels meet the slope together.
    Car car = MakeCar(tilt * Vector3(0, 0.85f, 0), tilt);
    // The product, 3e35, still fits in a float; an overflow to infinity would be refused by the
    // setter and leave the car without brakes.
    Brake(car.all(), 3e30f * 100000.0f);  // the game's absurd brake torques
    Steps(50);
    const Vector3 parked = car.position();
    Steps(250);  // five more seconds
    EXPECT_LT((car.position() - parked).magnitude(), 0.02f);
    EXPECT_LT(car.speed(), 0.01f);
}

TEST_F(WheelTest, AbsurdTorquesStayFinite) {
    Ground();
    Car car = MakeCar({0, 0.85f, 0});
    Steps(25);
    Motor(car.front(), 1e30f);
    Steps(100);
    EXPECT_TRUE(car.position().IsFinite());
    EXPECT_TRUE(std::isfinite(car.frontLeft->rpm()));
    // The limit is a rim speed of 150 m/s turned into revolutions: 150 / 0.35 = 429 rad/s, or
    // about 4093 rpm, plus one for rounding.
    EXPECT_LT(car.frontLeft->rpm(), 150.0f / 0.35f * 60.0f / 6.2831f + 1.0f);
    EXPECT_GT(car.body->velocity().z, 3.0f);  // grip-limited, not torque-limited
    // The motor torque is still set, so the front wheels get both at once.
    Brake(car.all(), 3e30f * 1000.0f);
    Steps(250);
    EXPECT_TRUE(car.position().IsFinite());
    EXPECT_NEAR(car.frontLeft->rpm(), 0.0f, 1e-3f);  // the brake wins: a locked wheel
    EXPECT_LT(car.speed(), 0.1f);
}

TEST_F(WheelTest, KinematicCarKeepsItsWheelsOnTheGround) {
    Ground();
    Car car = MakeCar({0, 0.85f, 0});
    Steps(50);
    const Vector3 parked = car.position();
    car.body->SetKinematic(true);
    Motor(car.front(), 1000.0f);
    Steps(20);
    EXPECT_TRUE(Near(car.position(), parked));
    Vector3 position;
    Quaternion rotation;
    car.rearLeft->GetWorldPose(position, rotation);
    EXPECT_NEAR(position.y, 0.35f, 0.02f);
    // A rear wheel is read because the motor drives the front ones.
    EXPECT_FLOAT_EQ(car.rearLeft->rpm(), 0.0f);
}

TEST_F(WheelTest, AirborneWheelReportsNoGround) {
    Car car = MakeCar({0, 50, 0});
    car.frontLeft->SetMotorTorque(100.0f);
    Steps(5);
    WheelHit hit;
    // A leftover value shows that a failed query clears the hit instead of leaving it untouched.
    hit.forwardSlip = 7.0f;
    EXPECT_FALSE(car.frontLeft->isGrounded());
    EXPECT_FALSE(car.frontLeft->GetGroundHit(hit));
    EXPECT_FLOAT_EQ(hit.forwardSlip, 0.0f);
    EXPECT_FLOAT_EQ(hit.sidewaysSlip, 0.0f);
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_GT(car.frontLeft->rpm(), 0.0f);  // spins freely
    Vector3 position;
    Quaternion rotation;
    car.frontLeft->GetWorldPose(position, rotation);
    // Fully extended below its mount.
    EXPECT_TRUE(Near(position, car.frontLeft->transform().position() - Vector3(0, 0.3f, 0), 0.01f));
}

TEST_F(WheelTest, InputSettersRefuseNonFiniteValues) {
    Car car = MakeCar({0, 5, 0});
    WheelCollider& w = *car.frontLeft;
    w.SetMotorTorque(10.0f);
    // The brake's sign is dropped and the steering clamped, hence 20 and 90 below. The bad values
    // that follow must leave these in place.
    w.SetBrakeTorque(-20.0f);
    w.SetSteerAngle(120.0f);
    for (float bad : {kNaN, kInf, -kInf}) {
        w.SetMotorTorque(bad);
        w.SetBrakeTorque(bad);
        w.SetSteerAngle(bad);
    }
    EXPECT_FLOAT_EQ(w.motorTorque(), 10.0f);
    EXPECT_FLOAT_EQ(w.brakeTorque(), 20.0f);
    EXPECT_FLOAT_EQ(w.steerAngle(), 90.0f);
    // These are plain fields with no setter to refuse the value, so the simulation itself has to
    // cope with it.
    w.radius = kNaN;  // a bad scene value is replaced, not propagated
    w.suspensionSpring.spring = kInf;
    Steps(10);
    EXPECT_TRUE(car.position().IsFinite());
}

TEST(WheelFrictionCurveTest, RisesToTheExtremumThenSettlesOnTheAsymptote) {
    const WheelFrictionCurve curve{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    EXPECT_FLOAT_EQ(curve.Evaluate(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.2f), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(-0.2f), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.75f);
    EXPECT_FLOAT_EQ(curve.Evaluate(9.0f), 0.75f);
    // A straight line from 0 to the peak at 0.2 would give exactly 0.5 here, so the curve must
    // bulge above it.
    EXPECT_GT(curve.Evaluate(0.1f), 0.5f);  // steep start
    EXPECT_GT(curve.Evaluate(0.3f), 0.75f);
    EXPECT_LT(curve.Evaluate(0.3f), 1.0f);
    const WheelFrictionCurve stiff{0.2f, 1.0f, 0.5f, 0.75f, 2.0f};
    EXPECT_FLOAT_EQ(stiff.Evaluate(0.2f), 2.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(kNaN), 0.0f);
    const WheelFrictionCurve broken{kNaN, kInf, -1.0f, kNaN, kNaN};
    EXPECT_TRUE(std::isfinite(broken.Evaluate(0.3f)));
}

}  // namespace
}  // namespace engine::testing
