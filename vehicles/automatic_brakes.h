#pragma once
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "player/vehicle_rig.h"

// The parking brake of a car: while enabled (nobody drives) it takes the motor off all four
// wheels, brakes them with BrakeForce x 100000 newton metres and keeps the engine and brake
// sound objects silent. The control panel enables it on exit and disables it on entry.
class AutomaticBrakes : public Dravik::VehicleParkingBrake {
    SANDBOX_COMPONENT(AutomaticBrakes, Dravik::VehicleParkingBrake)

  public:
    // Scene-set fields.
    engine::Handle<engine::WheelCollider> FLWheelCollider;
    engine::Handle<engine::WheelCollider> FRWheelCollider;
    engine::Handle<engine::WheelCollider> BRWheelCollider;
    engine::Handle<engine::WheelCollider> BLWheelCollider;
    engine::Handle<engine::GameObject> CarSource;
    engine::Handle<engine::GameObject> IdleAudioSource;
    engine::Handle<engine::GameObject> BrakeAudioSource;
    float BrakeForce = 0.0f;  // base parking brake torque, multiplied by 100000

    static void Describe(engine::TypeBuilder<AutomaticBrakes>& t);

    void OnUpdate() override;
};
