#pragma once
#include "platform/core/core.h"
#include "platform/physics/physics.h"

// The parking brake of the stand-alone bike: while enabled it takes the motor off both wheels
// and brakes them with BrakeForce x 100000 newton metres. It leaves the sounds alone.
class AutomaticBikeBrakes : public engine::Component {
    SANDBOX_COMPONENT(AutomaticBikeBrakes, engine::Component)

  public:
    // Scene-set fields.
    engine::Handle<engine::WheelCollider> FRWheelCollider;  // front
    engine::Handle<engine::WheelCollider> BRWheelCollider;  // rear
    float BrakeForce = 0.0f;  // base parking brake torque, multiplied by 100000

    static void Describe(engine::TypeBuilder<AutomaticBikeBrakes>& t);

    void OnUpdate() override;
};
