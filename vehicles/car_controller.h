#pragma once
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "player/vehicle_rig.h"

namespace engine {
class AudioSource;
class Animator;
}  // namespace engine

class CarDoor;

namespace Dravik::CarController {

// Drives one vehicle on four wheel colliders from the static input record: throttle, reverse
// and brake become motor and brake torques, the front wheels steer, the rear wheels slide on a
// slippery friction curve while braking, the engine sound climbs through four speed bands and
// the vehicle is pushed back above 24 m/s. With `Bike` set it also spins the bike's wheel
// meshes, leans its body and handlebar into turns and sets the rider's lean bools. Runs once
// per rendered frame while enabled; the control panel enables it on entry, the damage
// component disables it for good on explosion.
class CarController : public Dravik::VehicleController {
    SANDBOX_COMPONENT(CarController, Dravik::VehicleController)

  public:
    // Scene-set fields.
    bool Bike = false;
    engine::Handle<engine::Rigidbody> CarBody;  // required
    engine::Handle<engine::GameObject> COM;     // optional centre-of-mass marker
    engine::Handle<engine::GameObject> AudioIdleGameObject;
    engine::Handle<engine::GameObject> AudioRunningGameObject;
    engine::Handle<engine::GameObject> AudioDriftSound;         // required
    engine::Handle<engine::GameObject> RearLeftDriftRenderer;   // optional
    engine::Handle<engine::GameObject> RearRightDriftRenderer;  // optional
    engine::Handle<engine::GameObject> LeftBreakLight;          // optional
    engine::Handle<engine::GameObject> RightBreakRight;         // optional
    engine::Handle<engine::GameObject> BikeBody;                // bike only
    engine::Handle<engine::GameObject> BikeWheel1;              // bike only
    engine::Handle<engine::GameObject> BikeWheel2;              // bike only
    engine::Handle<engine::GameObject> Steering;                // bike only: the handlebar
    engine::Handle<engine::Animator> BikeAnimator;              // bike only: the rider
    engine::Handle<CarDoor> carDoor;  // read by the vehicle spawner, not here
    engine::Handle<engine::WheelCollider> FrontLeftWheelCollider;
    engine::Handle<engine::WheelCollider> FrontRightWheelCollider;
    engine::Handle<engine::WheelCollider> RearLeftWheelCollider;
    engine::Handle<engine::WheelCollider> RearRightWheelCollider;
    engine::WheelFrictionCurve DriftingFrictionCurve;  // rear sideways grip while braking
    engine::WheelFrictionCurve DefaultFrictionCurve;   // rear sideways grip otherwise
    engine::Handle<engine::Transform> FrontLeftWheel;
    engine::Handle<engine::Transform> FrontRightWheel;
    engine::Handle<engine::Transform> RearLeftWheel;
    engine::Handle<engine::Transform> RearRightWheel;
    engine::Handle<engine::AudioSource> RunningAudioSource;
    float AccelerationTorque = 1e30f;   // newton metres on each front wheel
    float BrakeTorque = 3e30f;          // base: x1000 coasting, x100000 on the rear when braking
    float SteeringAngle = 30.0f;        // degrees at full lock
    float OpposingVelocity = 10000.0f;  // newtons against the motion above 24 m/s
    float FirstGearPitch = 0.25f;       // pitch approach rates per second, bands 1 to 4
    float SecondGearPitch = 0.5f;
    float ThirdGearPitch = 1.0f;
    float FourthGearPitch = 1.25f;
    float MaxGearShiftingSpeed = 2.0f;  // the pitch every band approaches

    static void Describe(engine::TypeBuilder<CarController>& t);

    // Copies the collider's world pose onto the visible wheel.
    void UpdateSingleWheel(engine::WheelCollider& wheelcollider,
                           engine::Transform& wheelTraansform);

    void OnStart() override;
    void OnUpdate() override;

    // Run-time state: the rear-left wheel's ground contact of this frame (zeroed when airborne).
    engine::WheelHit hit;

  private:
    float Speed() const;
    void ShowSkidEffects();
    void Throttle();
    void SpinBikeWheels();
    void Coast();
    void Reverse(float travelAngle);
    void ApplyBrake();
    void Steer();
    void LeanBike(float bodyLean, float handlebarYaw, bool right, bool normal, bool left);
    void UpdateVisibleWheels();
    void SetFrontMotorTorque(float torque);
    void SetAllBrakeTorque(float torque);
    void SetRearBrakeTorque(float torque);
    void SetFrontSteerAngle(float degrees);
    void ShowRunningEngine();
};

}  // namespace Dravik::CarController
