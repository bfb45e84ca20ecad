#pragma once
#include <memory>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/math/math.h"

namespace engine {

class Collider;
class Rigidbody;
namespace detail {
struct WheelState;
struct WorldState;
}  // namespace detail

// Tyre grip as a function of slip: rises smoothly from (0, 0) to the extremum, then moves
// smoothly to the asymptote and stays there. Values are multiples of the wheel's load.
struct WheelFrictionCurve {
    float extremumSlip = 1.0f;    // > 0
    float extremumValue = 1.0f;   // >= 0
    float asymptoteSlip = 2.0f;   // >= extremumSlip
    float asymptoteValue = 0.5f;  // >= 0
    float stiffness = 1.0f;       // multiplier of both values, >= 0

    static void Describe(TypeBuilder<WheelFrictionCurve>& t);
    // Grip (times the load) at a slip of either sign, >= 0.
    float Evaluate(float slip) const;
};

// The suspension: a spring towards `targetPosition` with damping.
struct SuspensionSpring {
    float spring = 35000.0f;      // newtons per metre, >= 0
    float damper = 4500.0f;       // newton seconds per metre, >= 0
    float targetPosition = 0.5f;  // rest point: 0 fully extended, 1 fully compressed

    static void Describe(TypeBuilder<SuspensionSpring>& t);
};

// The ground contact of a wheel.
struct WheelHit {
    Vector3 point;              // world metres, where the tyre touches
    Vector3 normal;             // unit ground normal
    Vector3 forwardDir;         // unit rolling direction along the ground
    Vector3 sidewaysDir;        // unit, right of the rolling direction
    float force = 0.0f;         // newtons of suspension load
    float forwardSlip = 0.0f;   // (spin speed - ground speed) / max(|ground speed|, 1 m/s)
    float sidewaysSlip = 0.0f;  // radians, slip angle of the tyre
    Collider* collider = nullptr;
};

// A wheel of the nearest rigid body above it, cast from its mount (the transform's position
// plus `center`) down the transform's -y by suspension distance plus radius each fixed step.
// Spring and damper carry the body; motor and brake torques drive the wheel's spin and the
// tyre's grip (from the friction curves and the load) pushes the body. Absurd torques are
// safe: spin is clamped and a brake stronger than the wheel can turn is a locked wheel.
class WheelCollider : public Component {
    SANDBOX_COMPONENT(WheelCollider, Component)

  public:
    // Scene-set fields.
    Vector3 center;                      // metres, mount offset in local space
    float radius = 0.5f;                 // metres, > 0
    float mass = 20.0f;                  // kilograms, > 0
    float suspensionDistance = 0.3f;     // metres of travel, >= 0
    float wheelDampingRate = 0.25f;      // newton metre seconds of spin damping, >= 0
    float forceAppPointDistance = 0.0f;  // metres above the contact where forces act, >= 0
    SuspensionSpring suspensionSpring;
    WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};

    static void Describe(TypeBuilder<WheelCollider>& t);

    WheelCollider();
    ~WheelCollider() override;

    // Inputs, kept until changed. Non-finite values are refused.
    float motorTorque() const { return motorTorque_; }
    void SetMotorTorque(float newtonMetres);  // either sign
    float brakeTorque() const { return brakeTorque_; }
    void SetBrakeTorque(float newtonMetres);  // negative taken as positive
    float steerAngle() const { return steerAngle_; }
    void SetSteerAngle(float degrees);  // positive turns right, clamped to [-90, 90]
    void SetForwardFriction(const WheelFrictionCurve& curve);
    void SetSidewaysFriction(const WheelFrictionCurve& curve);

    bool isGrounded() const;
    // The ground contact of the last fixed step; false, with an empty hit (zero slips), when
    // airborne.
    bool GetGroundHit(WheelHit& hit) const;
    // Pose of the visible wheel: mount lowered by the current suspension travel, turned by
    // the steer angle and spun about its axle.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;
    // Revolutions per minute of the wheel's spin (positive rolling forward).
    float rpm() const;
    // Kilograms of the body carried by this wheel.
    float sprungMass() const;
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend struct detail::WorldState;
    float motorTorque_ = 0.0f;
    float brakeTorque_ = 0.0f;
    float steerAngle_ = 0.0f;
    std::unique_ptr<detail::WheelState> state_;
};

}  // namespace engine
