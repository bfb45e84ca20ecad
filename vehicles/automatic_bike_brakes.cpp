/*
 * Holds the bike by writing zero motor torque and one shared brake torque to both wheels on every
 * update, which replaces whatever was last set on them.
 */
#include "vehicles/automatic_bike_brakes.h"

#include "platform/core/field_codecs.h"

void AutomaticBikeBrakes::Describe(engine::TypeBuilder<AutomaticBikeBrakes>& t) {
    t.Field("FRWheelCollider", &AutomaticBikeBrakes::FRWheelCollider)
        .Field("BRWheelCollider", &AutomaticBikeBrakes::BRWheelCollider)
        .Field("BrakeForce", &AutomaticBikeBrakes::BrakeForce);
}

void AutomaticBikeBrakes::OnUpdate() {
    FRWheelCollider->SetMotorTorque(0.0f);
    BRWheelCollider->SetMotorTorque(0.0f);
    // A BrakeForce of 0.02 gives 2000, and the default of 0 gives no braking.
    const float torque = BrakeForce * 100000.0f;
    BRWheelCollider->SetBrakeTorque(torque);
    FRWheelCollider->SetBrakeTorque(torque);
}
