/*
 * Writes chosen values into a car's Health field, steps frames and checks which objects and
 * components have been switched as a result. The fixture supplies one fresh car per test, and
 * nothing is read until at least one frame has run after a change. A table of cases pins the two
 * thresholds, while the single tests cover a jump across both, the timed removal, recovery and a
 * missing reference.
 */
#include "tests/support/readable_param_name.h"
#include "tests/vehicles/vehicle_fixture.h"

namespace vehicles_test {
namespace {

class CarDamageTest : public VehicleTest {
  protected:
    CarParts car = Car({0, 5, 0});
};

struct HealthCase {
    float health;
    bool smoke;
    bool exploded;
};

void PrintTo(const HealthCase& c, std::ostream* os) {
    *os << "health " << c.health;
}

class HealthTest : public CarDamageTest, public ::testing::WithParamInterface<HealthCase> {};

TEST_P(HealthTest, SmokeAtThirtyExplosionAtZero) {
    const HealthCase& c = GetParam();
    car.damage->Health = c.health;
    Frames(1);
    EXPECT_EQ(car.smoke->activeSelf(), c.smoke) << c.health;
    EXPECT_EQ(car.explosion->activeSelf(), c.exploded) << c.health;
    EXPECT_EQ(car.controller->enabled(), !c.exploded) << c.health;
}

// 31 and 30 straddle the smoke limit, which includes 30 itself. 0.5 and 0 straddle the explosion
// limit, and -5 shows that overshooting zero counts the same as hitting it.
INSTANTIATE_TEST_SUITE_P(Health, HealthTest,
                         ::testing::Values(HealthCase{31.0f, false, false},
                                           HealthCase{30.0f, true, false},
                                           HealthCase{0.5f, true, false},
                                           HealthCase{0.0f, true, true},
                                           HealthCase{-5.0f, true, true}),
                         testsupport::ReadableParamName());

TEST_F(CarDamageTest, DropFromThirtyOneToMinusFiveSmokesAndExplodesInOneFrame) {
    car.damage->Health = 31.0f;
    // Proves that smoke was off beforehand, so the drop to -5 skips the whole range between 0 and
    // 30 where smoke would normally appear first.
    Frames(2);
    ASSERT_FALSE(car.smoke->activeSelf());
    car.damage->Health = -5.0f;
    Frames(1);
    EXPECT_TRUE(car.smoke->activeSelf());
    EXPECT_TRUE(car.explosion->activeSelf());
}

TEST_F(CarDamageTest, ExplosionSwapsInTheWreckAndRemovesTheVehicleSevenSecondsLater) {
    // The handle can still be tested once the vehicle has been destroyed, which a plain pointer
    // could not.
    Handle<GameObject> vehicle(car.root);
    car.damage->Health = 0.0f;
    Frames(1);
    EXPECT_FALSE(car.liveBody->activeSelf());
    EXPECT_TRUE(car.fakeBody->activeSelf());
    EXPECT_FALSE(car.leftDoor->activeSelf());
    EXPECT_FALSE(car.rightDoor->activeSelf());
    EXPECT_TRUE(car.fakeLeftDoor->activeSelf());
    EXPECT_TRUE(car.fakeRightDoor->activeSelf());
    EXPECT_FALSE(car.wheels->activeSelf());
    EXPECT_FALSE(car.controller->enabled());

    // The two waits end at about 6.9 s and 7.1 s after the explosion, leaving a margin on both
    // sides for frame rounding.
    Seconds(6.9f);
    EXPECT_TRUE(vehicle) << "still there just before 7 s";
    Seconds(0.2f);
    EXPECT_FALSE(vehicle) << "removed 7 s after health first reached 0";
}

TEST_F(CarDamageTest, SmokeStaysWhenHealthRisesAgain) {
    car.damage->Health = 20.0f;
    Frames(1);
    car.damage->Health = 90.0f;
    Frames(5);
    EXPECT_TRUE(car.smoke->activeSelf());
}

TEST_F(CarDamageTest, MissingReferenceEndsTheStepWhereItIs) {
    LogCapture log;
    // The wreck body comes after the explosion and the hiding of the live body, but before the
    // doors and the controller. Clearing it therefore splits the sequence: the earlier effects
    // stay and the later ones do not happen.
    car.damage->FakeCar.Reset();
    car.damage->Health = 0.0f;
    Frames(1);
    EXPECT_GE(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(car.explosion->activeSelf());
    EXPECT_FALSE(car.liveBody->activeSelf());
    EXPECT_TRUE(car.leftDoor->activeSelf()) << "steps after the missing one did not run";
    EXPECT_TRUE(car.controller->enabled());
}

}  // namespace
}  // namespace vehicles_test
