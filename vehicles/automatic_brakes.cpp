/*
 * Holds a car still and quiet by rewriting the torques of its wheels and the state of its sound
 * objects on every update. Nothing is restored when it stops running, so whatever drives the car
 * next has to set its own torques and sounds.
 */
#include "vehicles/automatic_brakes.h"

#include "platform/core/field_codecs.h"

void AutomaticBrakes::Describe(engine::TypeBuilder<AutomaticBrakes>& t) {
    t.Field("FLWheelCollider", &AutomaticBrakes::FLWheelCollider)
        .Field("FRWheelCollider", &AutomaticBrakes::FRWheelCollider)
        .Field("BRWheelCollider", &AutomaticBrakes::BRWheelCollider)
        .Field("BLWheelCollider", &AutomaticBrakes::BLWheelCollider)
        .Field("CarSource", &AutomaticBrakes::CarSource)
        .Field("IdleAudioSource", &AutomaticBrakes::IdleAudioSource)
        .Field("BrakeAudioSource", &AutomaticBrakes::BrakeAudioSource)
        .Field("BrakeForce", &AutomaticBrakes::BrakeForce);
}

void AutomaticBrakes::OnUpdate() {
    FLWheelCollider->SetMotorTorque(0.0f);
    FRWheelCollider->SetMotorTorque(0.0f);
    BRWheelCollider->SetMotorTorque(0.0f);
    BLWheelCollider->SetMotorTorque(0.0f);
    const float torque = BrakeForce * 100000.0f;
    BRWheelCollider->SetBrakeTorque(torque);
    BLWheelCollider->SetBrakeTorque(torque);
    FLWheelCollider->SetBrakeTorque(torque);
    FRWheelCollider->SetBrakeTorque(torque);
    // Repeated on each update, so a sound object switched on elsewhere goes silent again at the
    // next one.
    CarSource->SetActive(false);
    IdleAudioSource->SetActive(false);
    BrakeAudioSource->SetActive(false);
}
