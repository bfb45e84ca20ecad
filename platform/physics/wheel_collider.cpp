#include "platform/physics/wheel_collider.h"

#include "platform/core/scene_file.h"
#include "platform/physics/physics_internal.h"

namespace engine {

void WheelFrictionCurve::Describe(TypeBuilder<WheelFrictionCurve>& t) {
    t.Field("extremumSlip", &WheelFrictionCurve::extremumSlip)
        .Field("extremumValue", &WheelFrictionCurve::extremumValue)
        .Field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip)
        .Field("asymptoteValue", &WheelFrictionCurve::asymptoteValue)
        .Field("stiffness", &WheelFrictionCurve::stiffness);
}

float WheelFrictionCurve::Evaluate(float) const {
    return 0.0f;
}

void SuspensionSpring::Describe(TypeBuilder<SuspensionSpring>& t) {
    t.Field("spring", &SuspensionSpring::spring)
        .Field("damper", &SuspensionSpring::damper)
        .Field("targetPosition", &SuspensionSpring::targetPosition);
}

void WheelCollider::Describe(TypeBuilder<WheelCollider>& t) {
    t.Field("center", &WheelCollider::center)
        .Field("radius", &WheelCollider::radius)
        .Field("mass", &WheelCollider::mass)
        .Field("suspensionDistance", &WheelCollider::suspensionDistance)
        .Field("wheelDampingRate", &WheelCollider::wheelDampingRate)
        .Field("suspensionSpring", &WheelCollider::suspensionSpring)
        .Field("forwardFriction", &WheelCollider::forwardFriction)
        .Field("sidewaysFriction", &WheelCollider::sidewaysFriction);
}

WheelCollider::WheelCollider() : state_(std::make_unique<detail::WheelState>()) {}
WheelCollider::~WheelCollider() = default;
void WheelCollider::SetMotorTorque(float) {}
void WheelCollider::SetBrakeTorque(float) {}
void WheelCollider::SetSteerAngle(float) {}
void WheelCollider::SetForwardFriction(const WheelFrictionCurve&) {}
void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve&) {}
bool WheelCollider::isGrounded() const {
    return false;
}
bool WheelCollider::GetGroundHit(WheelHit&) const {
    return false;
}
void WheelCollider::GetWorldPose(Vector3&, Quaternion&) const {}
float WheelCollider::rpm() const {
    return 0;
}
float WheelCollider::sprungMass() const {
    return 0;
}
Rigidbody* WheelCollider::attachedRigidbody() const {
    return nullptr;
}
void WheelCollider::OnEnable() {}
void WheelCollider::OnDisable() {}

namespace detail {
void WorldState::AddWheel(WheelCollider&) {}
void WorldState::RemoveWheel(WheelCollider&) {}
void WorldState::StepWheels(float) {}
}  // namespace detail

}  // namespace engine
