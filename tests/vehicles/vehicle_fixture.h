/*
 * Builds a complete test car in code and provides a scene that runs it in fixed frames.
 * BuildTestCar makes the object tree, adds the components, wires them to each other and returns a
 * CarParts with pointers to the pieces. It takes the scene as an argument, so tests based on
 * another fixture can call it too, while VehicleTest offers it as Car. VehicleTest also resets the
 * state shared by the whole process around each test, so results do not depend on the order in
 * which tests run.
 */
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh_filter.h"
#include "player/input_system.h"
#include "vehicles/automatic_brakes.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_damage.h"
#include "vehicles/car_door.h"
#include "vehicles/cinematic_view.h"
#include "vehicles/damage.h"
#include "vehicles/register_vehicle_components.h"

namespace vehicles_test {

using namespace engine;
using Input = Dravik::InputSystem::InputSystem;
using Dravik::CarController::CarController;

// Seconds multiplies by 60 on its own, so the two must change together.
constexpr float kFrame = 1.0f / 60.0f;

// The parts of a test vehicle, laid out as the car template lays them out: child 0 the seat,
// child 4 the right door with its trigger sphere and door component, wheel colliders under
// the body, visible wheels under "Wheels", sound, skid, light and effect objects.
struct CarParts {
    // The pointers do not own anything: the scene does, and they dangle once the car is destroyed.
    // A test that outlives the car should keep a handle instead.
    GameObject* root = nullptr;
    Rigidbody* body = nullptr;
    CarController* controller = nullptr;
    AutomaticBrakes* brakes = nullptr;
    CarDamage* damage = nullptr;
    GameObject* seat = nullptr;
    GameObject* liveBody = nullptr;
    GameObject* fakeBody = nullptr;
    GameObject* leftDoor = nullptr;
    GameObject* rightDoor = nullptr;
    GameObject* fakeLeftDoor = nullptr;
    GameObject* fakeRightDoor = nullptr;
    GameObject* wheels = nullptr;
    WheelCollider* wheel[4] = {};  // front left, front right, rear left, rear right
    Transform* wheelMesh[4] = {};
    GameObject* idleSound = nullptr;
    GameObject* runningSound = nullptr;
    AudioSource* runningSource = nullptr;
    GameObject* driftSound = nullptr;
    GameObject* driftTrail[2] = {};
    GameObject* brakeLight[2] = {};
    GameObject* smoke = nullptr;
    GameObject* explosion = nullptr;
    GameObject* com = nullptr;
};

// A vehicle animator with the door states and the rider's lean bools.
inline std::shared_ptr<AnimatorController> VehicleAnimatorController() {
    auto controller = std::make_shared<AnimatorController>("vehicle");
    const int base = controller->AddLayer("Base");
    for (const char* state : {"Closed", "Door Open", "Exiting Car"}) {
        controller->AddState(base, state, nullptr);
    }
    for (const char* flag : {"Right", "Normal", "Left"}) {
        controller->AddBool(flag);
    }
    return controller;
}

// A 1200 kg car at `position` with real driving values. Without gravity and ground (the
// default) it floats with its wheels in the air, so its velocity stays as a test sets it.
inline CarParts BuildTestCar(Scene& scene, const Vector3& position, bool gravity = false) {
    // Works like VehicleTest::Object, which this free function cannot reach. The position is set
    // after parenting, so it counts from the parent.
    auto Object = [&scene](const std::string& name, Transform* parent = nullptr,
                           const Vector3& localPosition = Vector3::zero(),
                           bool active = true) -> GameObject& {
        GameObject& object = scene.CreateObject(name, parent);
        object.transform().SetLocalPosition(localPosition);
        object.SetActive(active);
        return object;
    };
    CarParts car;
    car.root = &Object("Car", nullptr, position);
    car.root->SetTag("Car");
    Transform* root = &car.root->transform();
    car.body = &car.root->AddComponent<Rigidbody>();
    car.body->SetMass(1200.0f);
    car.body->SetUseGravity(gravity);
    car.root->AddComponent<BoxCollider>().SetSize({1.8f, 0.8f, 4.2f});
    car.root->AddComponent<Animator>().controller = VehicleAnimatorController();

    // The order of creation is the child index: Seat 0, Body 1, BurntBody 2, LeftDoor 3, RightDoor
    // 4. An object added before RightDoor would shift it, and the door trigger would register the
    // wrong child.
    car.seat = &Object("Seat", root, {-0.4f, 0.1f, 0.2f});
    car.liveBody = &Object("Body", root);
    car.fakeBody = &Object("BurntBody", root, {}, false);
    car.leftDoor = &Object("LeftDoor", root, {-0.9f, 0, 0.3f});
    car.rightDoor = &Object("RightDoor", root, {0.9f, 0, 0.3f});
    SphereCollider& trigger = car.rightDoor->AddComponent<SphereCollider>();
    // Centred 0.9 m right of the root, the sphere reaches from -0.3 to 2.1 m, so it extends 1.2 m
    // beyond the body's side at 0.9 m.
    trigger.SetRadius(1.2f);
    trigger.SetTrigger(true);
    car.fakeLeftDoor = &Object("BurntLeftDoor", root, {-0.9f, 0, 0.3f}, false);
    car.fakeRightDoor = &Object("BurntRightDoor", root, {0.9f, 0, 0.3f}, false);
    car.wheels = &Object("Wheels", root);

    // Negative x is left and positive z is front. The same order indexes the colliders, the
    // visible wheels and the names, and entries 2 and 3 also place the drift trails.
    const Vector3 mounts[4] = {
        {-0.8f, -0.2f, 1.3f}, {0.8f, -0.2f, 1.3f}, {-0.8f, -0.2f, -1.3f}, {0.8f, -0.2f, -1.3f}};
    const char* names[4] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
    for (int i = 0; i < 4; ++i) {
        car.wheel[i] = &Object(std::string(names[i]) + "Collider", root, mounts[i])
                            .AddComponent<WheelCollider>();
        car.wheel[i]->radius = 0.35f;
        car.wheel[i]->suspensionDistance = 0.2f;
        // The Wheels object sits at the root's origin, so one mount position serves both the
        // collider under the root and the visible wheel under Wheels.
        car.wheelMesh[i] = &Object(names[i], &car.wheels->transform(), mounts[i]).transform();
    }
    car.idleSound = &Object("IdleSound", root);
    // At rest the idle sound is active and the running sound is not; the drift sound, trails,
    // lights, smoke and explosion start inactive too.
    car.runningSound = &Object("RunningSound", root, {}, false);
    car.runningSource = &car.runningSound->AddComponent<AudioSource>();
    car.driftSound = &Object("DriftSound", root, {}, false);
    car.driftTrail[0] = &Object("RearLeftTrail", root, mounts[2], false);
    car.driftTrail[1] = &Object("RearRightTrail", root, mounts[3], false);
    car.brakeLight[0] = &Object("LeftBrakeLight", root, {-0.7f, 0, -2.1f}, false);
    car.brakeLight[1] = &Object("RightBrakeLight", root, {0.7f, 0, -2.1f}, false);
    car.smoke = &Object("Smoke", root, {0, 0.5f, 1.8f}, false);
    car.explosion = &Object("Explosion", root, {}, false);
    car.com = &Object("COM", root, {0, -0.3f, 0.1f});

    CarController& c = car.root->AddComponent<CarController>();
    car.controller = &c;
    c.CarBody = car.body;
    c.COM = car.com;
    c.AudioIdleGameObject = car.idleSound;
    c.AudioRunningGameObject = car.runningSound;
    c.AudioDriftSound = car.driftSound;
    c.RearLeftDriftRenderer = car.driftTrail[0];
    c.RearRightDriftRenderer = car.driftTrail[1];
    c.LeftBreakLight = car.brakeLight[0];
    c.RightBreakRight = car.brakeLight[1];
    c.FrontLeftWheelCollider = car.wheel[0];
    c.FrontRightWheelCollider = car.wheel[1];
    c.RearLeftWheelCollider = car.wheel[2];
    c.RearRightWheelCollider = car.wheel[3];
    c.FrontLeftWheel = car.wheelMesh[0];
    c.FrontRightWheel = car.wheelMesh[1];
    c.RearLeftWheel = car.wheelMesh[2];
    c.RearRightWheel = car.wheelMesh[3];
    c.RunningAudioSource = car.runningSource;
    c.AccelerationTorque = 1500.0f;
    c.BrakeTorque = 30.0f;
    c.SteeringAngle = 30.0f;
    c.OpposingVelocity = 10000.0f;

    AutomaticBrakes& brakes = car.root->AddComponent<AutomaticBrakes>();
    car.brakes = &brakes;
    brakes.FLWheelCollider = car.wheel[0];
    brakes.FRWheelCollider = car.wheel[1];
    // The right wheel is assigned before the left here, so index 3 comes before index 2.
    brakes.BRWheelCollider = car.wheel[3];
    brakes.BLWheelCollider = car.wheel[2];
    // These are the same sound objects the controller holds, so both components switch one shared
    // set.
    brakes.CarSource = car.runningSound;
    brakes.IdleAudioSource = car.idleSound;
    brakes.BrakeAudioSource = car.driftSound;
    brakes.BrakeForce = 0.05f;
    // Brakes off leaves the car free to drive. A test that wants it parked turns them on and the
    // controller off.
    brakes.SetEnabled(false);

    car.root->AddComponent<CinematicView>().SetEnabled(false);

    CarDamage& damage = car.root->AddComponent<CarDamage>();
    car.damage = &damage;
    damage.Health = 100.0f;
    damage.Smoke = car.smoke;
    damage.Explosion = car.explosion;
    // Car here is the intact body, not the root: it is what an explosion hides in favour of
    // FakeCar, while the root stays until the removal.
    damage.Car = car.liveBody;
    damage.FakeCar = car.fakeBody;
    damage.LeftDoor = car.leftDoor;
    damage.RightDoor = car.rightDoor;
    damage.FakeLeftDoor = car.fakeLeftDoor;
    damage.FakeRightDoor = car.fakeRightDoor;
    damage.CarController = car.controller;
    damage.Wheels = car.wheels;
    return car;
}

// A fresh scene with physics, animation and audio, fixed 1/60 s frames and a seeded generator.
class VehicleTest : public ::testing::Test {
  protected:
    // Time, random numbers, log output and input flags are shared by the whole process, so each
    // test sets them to known values first. The fixed seed makes random results repeat.
    VehicleTest() {
        TimeState::Get().Reset();
        Random::Seed(11);
        Log::SetStderrEnabled(false);
        Input::ResetToInitialValues();
        RegisterVehicleComponents();
    }
    ~VehicleTest() override {
        // Input is reset again on the way out, so flags such as a held accelerator do not reach
        // tests that use another fixture.
        Input::ResetToInitialValues();
        Log::SetStderrEnabled(true);
    }

    GameObject& Object(const std::string& name, Transform* parent = nullptr,
                       const Vector3& localPosition = Vector3::zero(), bool active = true) {
        GameObject& object = scene.CreateObject(name, parent);
        object.transform().SetLocalPosition(localPosition);
        object.SetActive(active);
        return object;
    }

    // The ground: a square slab `side` metres wide whose top is at y = 0.
    void Ground(float side = 400.0f) {
        GameObject& ground = Object("Ground", nullptr, {0, -0.5f, 0});
        // The slab is 1 m thick and centred at y = -0.5, which puts its top at 0. The default side
        // of 400 covers -200 to 200 on both axes.
        ground.AddComponent<BoxCollider>().SetSize({side, 1, side});
    }

    CarParts Car(const Vector3& position, bool gravity = false) {
        return BuildTestCar(scene, position, gravity);
    }

    void Frames(int count) { scene.Run(count, kFrame); }
    // Adding 0.5 rounds to the nearest frame, so a product just below a whole number does not lose
    // one; 7.5 seconds is 450 frames.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    Scene scene;
    // Both references are initialised by calls on the scene, so they must stay declared after it.
    PhysicsWorld& physics = scene.AddSystem<PhysicsWorld>();
    AnimationSystem& animation = scene.AddSystem<AnimationSystem>();
};

}  // namespace vehicles_test
