/*
 * Sets a rigidbody's speed by hand and checks that the pitch of a sound on a child object climbs
 * with it, stops at 1.8 and falls back to 1.0 at rest.
 */
#include "vehicles/engine_revs.h"
#include "tests/vehicles/vehicle_fixture.h"

namespace vehicles_test {
namespace {

TEST_F(VehicleTest, TheIdleEnginePitchRisesWithSpeedUpToItsTop) {
    GameObject& car = Object("Car");
    Rigidbody& body = car.AddComponent<Rigidbody>();
    body.SetUseGravity(false);
    car.AddComponent<BoxCollider>().SetSize({1.8f, 1.0f, 4.0f});
    GameObject& idle = Object("IdleSound", &car.transform());
    AudioSource& source = idle.AddComponent<AudioSource>();
    idle.AddComponent<EngineRevs>();
    // Starting from 0 means the first pass, at rest, only asks for a positive pitch; each later
    // pass must beat the one before.
    float last = 0.0f;
    for (float speed : {0.0f, 5.0f, 12.0f, 24.0f}) {
        body.SetVelocity({0, 0, speed});
        Frames(1);
        EXPECT_GT(source.pitch, last) << speed;
        last = source.pitch;
    }
    body.SetVelocity({0, 0, 60});
    Frames(1);
    EXPECT_FLOAT_EQ(source.pitch, 1.8f) << "no higher than the top";
    body.SetVelocity({0, 0, 0});
    Frames(1);
    EXPECT_FLOAT_EQ(source.pitch, 1.0f);
}

}  // namespace
}  // namespace vehicles_test
