#pragma once
#include "platform/core/core.h"
#include "platform/physics/physics.h"

namespace engine {
class AudioSource;
}

namespace Dravik::BikeController {

// A two-wheel variant of the car controller: one front wheel (steers, is driven, brakes) and
// one rear wheel (brakes, gives the slip), the same engine-sound bands, skid effects, brake
// lights and push-back above 24 m/s. It frees the body's motion constraints at the rider's
// first input, rights the bike while it is not steered and writes the throttle value to the
// engine log every frame. It never changes the wheels' friction. Runs while the scene has it
// enabled.
class BikeController : public engine::Component {
    SANDBOX_COMPONENT(BikeController, engine::Component)

  public:
    // Scene-set fields.
    engine::Handle<engine::Rigidbody> CarBody;  // the bike body, required
    engine::Handle<engine::GameObject> COM;     // optional centre-of-mass marker
    engine::Handle<engine::GameObject> AudioIdleGameObject;
    engine::Handle<engine::GameObject> AudioRunningGameObject;
    engine::Handle<engine::GameObject> AudioDriftSound;            // required
    engine::Handle<engine::GameObject> RearLeftDriftRenderer;      // optional
    engine::Handle<engine::GameObject> RearRightDriftRenderer;     // optional
    engine::Handle<engine::GameObject> LeftBreakLight;             // optional
    engine::Handle<engine::GameObject> RightBreakRight;            // optional
    engine::Handle<engine::WheelCollider> FrontLeftWheelCollider;  // the front wheel
    engine::Handle<engine::WheelCollider> RearLeftWheelCollider;   // the rear wheel
    engine::Handle<engine::Transform> FrontLeftWheel;
    engine::Handle<engine::Transform> RearLeftWheel;
    engine::Handle<engine::AudioSource> RunningAudioSource;
    float AccelerationTorque = 1e30f;   // newton metres on the front wheel
    float BrakeTorque = 3e30f;          // base: x1000 coasting, x100000 on the rear braking
    float SteeringAngle = 30.0f;        // degrees
    float OpposingVelocity = 10000.0f;  // newtons against the motion above 24 m/s
    float FirstGearPitch = 0.25f;       // pitch approach rates per second, bands 1 to 4
    float SecondGearPitch = 0.5f;
    float ThirdGearPitch = 1.0f;
    float FourthGearPitch = 1.25f;
    float MaxGearShiftingSpeed = 2.0f;  // the pitch every band approaches

    // Per second: how fast the unsteered bike turns back upright (times the frame time).
    static constexpr float kRightingRate = 10.0f;

    static void Describe(engine::TypeBuilder<BikeController>& t);

    // Copies the collider's world pose onto the visible wheel.
    void UpdateSingleWheel(engine::WheelCollider& wheelcollider,
                           engine::Transform& wheelTraansform);

    void OnStart() override;
    void OnUpdate() override;

    // Run-time state: the rear wheel's ground contact of this frame (zeroed when airborne).
    engine::WheelHit hit;

  private:
    float Speed() const;
    void ReleaseOnInput();
    void ShowSkidEffects();
    void Throttle();
    void Coast();
    void Reverse(float travelAngle);
    void ApplyBrake();
    void Steer();
    void ShowRunningEngine();
};

}  // namespace Dravik::BikeController
