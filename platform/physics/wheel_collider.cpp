/*
 * Simulates vehicle wheels as one downward ray each per fixed step, turning the contact into
 * suspension and tyre forces on the body above. The component holds the scene fields and the
 * driver's inputs, while its WheelState holds the results, such as travel, spin and ground hit,
 * which the getters read back. WorldState lists the wheels and links each to its body. StepWheels
 * then drives the spin, casts the ray, works out load and slip, limits the grip and applies one
 * combined force.
 */
#include "platform/physics/wheel_collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/scene_file.h"
#include "platform/core/transform.h"
#include "platform/physics/physics_internal.h"

namespace engine {

// ---- Friction curve -------------------------------------------------------------------

void WheelFrictionCurve::Describe(TypeBuilder<WheelFrictionCurve>& t) {
    t.Field("extremumSlip", &WheelFrictionCurve::extremumSlip)
        .Field("extremumValue", &WheelFrictionCurve::extremumValue)
        .Field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip)
        .Field("asymptoteValue", &WheelFrictionCurve::asymptoteValue)
        .Field("stiffness", &WheelFrictionCurve::stiffness);
}

namespace {
// Replaces only NaN and infinity; negative values pass through, so callers still clamp. It has to
// run before std::max or std::clamp, which do not reliably filter out NaN.
float Finite(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}
float SmoothStep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // The slope is zero at both ends, so the curve joins the extremum and the asymptote without a
    // kink.
    return t * t * (3.0f - 2.0f * t);
}
}  // namespace

float WheelFrictionCurve::Evaluate(float slip) const {
    const float s = std::fabs(Finite(slip, 0.0f));
    const float es = std::max(Finite(extremumSlip, 1.0f), 0.0f);
    const float ev = std::max(Finite(extremumValue, 1.0f), 0.0f);
    // Never below the extremum slip, which keeps the two ranges below in order. If either range is
    // empty its branch is not entered, so neither division can be by zero.
    const float as = std::max(Finite(asymptoteSlip, 2.0f), es);
    const float av = std::max(Finite(asymptoteValue, 0.5f), 0.0f);
    const float scale = std::max(Finite(stiffness, 1.0f), 0.0f);
    float value = av;
    if (s < es) {
        // Rises with slope 2 ev / es and levels off at the extremum.
        const float t = s / es;
        // With an extremum of 1 at slip 0.4, a slip of 0.2 gives t = 0.5 and a grip of 0.75.
        value = ev * t * (2.0f - t);
    } else if (s < as) {
        // From 1 at slip 0.4 down to 0.5 at slip 0.8, a slip of 0.6 is halfway and gives 0.75.
        value = ev + (av - ev) * SmoothStep((s - es) / (as - es));
    }
    return value * scale;
}

void SuspensionSpring::Describe(TypeBuilder<SuspensionSpring>& t) {
    t.Field("spring", &SuspensionSpring::spring)
        .Field("damper", &SuspensionSpring::damper)
        .Field("targetPosition", &SuspensionSpring::targetPosition);
}

// ---- Component ------------------------------------------------------------------------

void WheelCollider::Describe(TypeBuilder<WheelCollider>& t) {
    t.Field("center", &WheelCollider::center)
        .Field("radius", &WheelCollider::radius)
        .Field("mass", &WheelCollider::mass)
        .Field("suspensionDistance", &WheelCollider::suspensionDistance)
        .Field("wheelDampingRate", &WheelCollider::wheelDampingRate)
        .Field("forceAppPointDistance", &WheelCollider::forceAppPointDistance)
        .Field("suspensionSpring", &WheelCollider::suspensionSpring)
        .Field("forwardFriction", &WheelCollider::forwardFriction)
        .Field("sidewaysFriction", &WheelCollider::sidewaysFriction);
}

WheelCollider::WheelCollider() : state_(std::make_unique<detail::WheelState>()) {}

WheelCollider::~WheelCollider() {
    // The world's list points into state_, which is freed with this object, so the entry must go
    // first.
    if (state_->world) {
        state_->world->RemoveWheel(*this);
    }
}

void WheelCollider::OnEnable() {
    if (detail::WorldState* world = detail::WorldOf(*this)) {
        world->AddWheel(*this);
    }
}

void WheelCollider::OnDisable() {
    if (state_->world) {
        state_->world->RemoveWheel(*this);
    }
    state_->grounded = false;
}

void WheelCollider::SetMotorTorque(float newtonMetres) {
    if (std::isfinite(newtonMetres)) {
        motorTorque_ = newtonMetres;
    }
}

void WheelCollider::SetBrakeTorque(float newtonMetres) {
    if (std::isfinite(newtonMetres)) {
        // DriveSpin compares the braking with the size of the spin and takes the direction from
        // the spin, so it needs a positive torque.
        brakeTorque_ = std::fabs(newtonMetres);
    }
}

void WheelCollider::SetSteerAngle(float degrees) {
    if (std::isfinite(degrees)) {
        steerAngle_ = std::clamp(degrees, -90.0f, 90.0f);
    }
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve) {
    forwardFriction = curve;
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve) {
    sidewaysFriction = curve;
}

bool WheelCollider::isGrounded() const {
    return state_->grounded;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    // Always overwrites the caller's hit, so no contact from an earlier call survives in it.
    hit = state_->grounded ? state_->hit : WheelHit();
    return state_->grounded;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    const Transform& t = transform();
    // Outside a world the wheel is shown hanging at full extension.
    const float travel = state_->world ? state_->travel : std::max(suspensionDistance, 0.0f);
    position = t.TransformPoint(center) - t.up() * travel;
    // Read from the right: the wheel first spins about its own axle, then the axle is steered,
    // then the object's rotation applies. In another order the axle would swing round with the
    // spin.
    rotation = t.rotation() * Quaternion::AngleAxis(steerAngle_, Vector3::up()) *
               Quaternion::AngleAxis(state_->spinAngle, Vector3::right());
}

float WheelCollider::rpm() const {
    // Radians per second to turns per minute: a spin of 10 gives about 95.5.
    return state_->spin * 60.0f / (2.0f * Mathf::PI);
}

float WheelCollider::sprungMass() const {
    return state_->sprungMass;
}

Rigidbody* WheelCollider::attachedRigidbody() const {
    // Starts at the wheel's own object. Unlike LinkWheels it does not ask whether the body is in
    // the world, so the two can differ.
    for (const Transform* t = &transform(); t; t = t->parent()) {
        if (Rigidbody* body = t->gameObject().GetComponent<Rigidbody>()) {
            return body;
        }
    }
    return nullptr;
}

// ---- Simulation -----------------------------------------------------------------------

namespace detail {
namespace {

// Surface speed limit of a spinning tyre: no torque spins a wheel faster than this.
constexpr float kMaxSurfaceSpeed = 150.0f;  // metres per second
// Below this ground and sliding speed the tyre holds with its peak grip.
constexpr float kStaticSpeed = 0.5f;  // metres per second

// Scene-set values made safe to compute with.
struct WheelSettings {
    float radius, mass, inertia, travel, damping, spring, damper, target;
    explicit WheelSettings(const WheelCollider& w) {
        // The lower limits on radius and mass matter because both, through the inertia, end up as
        // divisors.
        radius = std::max(Finite(w.radius, 0.5f), 0.01f);
        mass = std::max(Finite(w.mass, 20.0f), 0.01f);
        // Inertia of a solid disc: 20 kg at a radius of 0.5 m gives 2.5.
        inertia = 0.5f * mass * radius * radius;
        travel = std::max(Finite(w.suspensionDistance, 0.3f), 0.0f);
        damping = std::max(Finite(w.wheelDampingRate, 0.25f), 0.0f);
        spring = std::max(Finite(w.suspensionSpring.spring, 35000.0f), 0.0f);
        damper = std::max(Finite(w.suspensionSpring.damper, 4500.0f), 0.0f);
        target = std::clamp(Finite(w.suspensionSpring.targetPosition, 0.5f), 0.0f, 1.0f);
    }
};

// Motor, brake and damping on the spin; returns whether the brake holds the wheel still.
bool DriveSpin(WheelState& state, const WheelSettings& s, float motor, float brake, float seconds) {
    // A radius of 0.5 m allows 300 radians per second.
    const float maxSpin = kMaxSurfaceSpeed / s.radius;
    state.spin = std::clamp(state.spin + motor / s.inertia * seconds, -maxSpin, maxSpin);
    const float braking = brake / s.inertia * seconds;  // radians per second removed
    bool locked = false;
    // Stops at zero instead of letting the brake reverse the spin. With 250 Nm, inertia 2.5 and a
    // step of 0.02 s the brake removes 2 radians per second: a spin of 10 becomes 8, a spin of 1.5
    // becomes 0 and locks.
    if (braking >= std::fabs(state.spin)) {
        state.spin = 0.0f;
        // A wheel at rest with no brake also gets here, as 0 >= 0, but it must stay free to roll.
        locked = brake > 0.0f;
    } else {
        state.spin -= std::copysign(braking, state.spin);
    }
    // The cap at 1 lets strong damping stop the wheel but not turn it backwards.
    state.spin -= state.spin * std::min(1.0f, s.damping / s.inertia * seconds);
    return locked;
}

}  // namespace

void WorldState::AddWheel(WheelCollider& wheel) {
    WheelState& state = *wheel.state_;
    // A wheel already in a world is left alone, so it is not listed twice and stepped twice.
    if (state.world) {
        return;
    }
    state.owner = &wheel;
    state.world = this;
    state.travel = std::max(wheel.suspensionDistance, 0.0f);
    wheels.push_back(&state);
    ++wheelLinksVersion;
}

void WorldState::RemoveWheel(WheelCollider& wheel) {
    WheelState& state = *wheel.state_;
    if (state.world != this) {
        return;
    }
    std::erase(wheels, &state);
    state.world = nullptr;
    state.grounded = false;
    state.body = nullptr;
    // Makes LinkWheels count again, so the wheels that remain take over this one's share of the
    // body.
    ++wheelLinksVersion;
}

// Which body each wheel carries changes only with the hierarchy or the world's bodies and
// wheels, so the search up the hierarchy runs only then.
void WorldState::LinkWheels() {
    const uint64_t hierarchy = Transform::hierarchyVersion();
    // state->body is a raw pointer kept between steps, so whatever adds or removes a body must
    // raise wheelLinksVersion too.
    if (hierarchy == wheelsHierarchySeen && wheelLinksVersion == wheelLinksSeen) {
        return;
    }
    wheelsHierarchySeen = hierarchy;
    wheelLinksSeen = wheelLinksVersion;
    for (BodyState* body : bodies) {
        body->wheelCount = 0;
    }
    for (WheelState* state : wheels) {
        state->body = nullptr;
        for (const Transform* t = &state->owner->transform(); t && !state->body; t = t->parent()) {
            Rigidbody* candidate = t->gameObject().GetComponent<Rigidbody>();
            // Bodies outside this world are passed over and the search goes on upwards.
            if (candidate && StateOf(*candidate).world == this) {
                state->body = candidate;
                ++StateOf(*candidate).wheelCount;
            }
        }
    }
}

void WorldState::StepWheels(float seconds) {
    LinkWheels();
    for (WheelState* state : wheels) {
        WheelCollider& wheel = *state->owner;
        Rigidbody* rigidbody = state->body;
        const WheelSettings s(wheel);
        const float motor = wheel.motorTorque_;
        const float brake = wheel.brakeTorque_;
        // Cleared before the branches below, so those that leave early report no contact; only a
        // wheel that gets to the end sets them again.
        state->grounded = false;
        state->hit = WheelHit();
        if (!rigidbody) {
            DriveSpin(*state, s, motor, brake, seconds);
            state->travel = s.travel;
            continue;
        }
        BodyState& body = StateOf(*rigidbody);
        btRigidBody& rb = *body.body;
        const int count = body.wheelCount;
        // An equal split, wherever the wheels sit: 1200 kg on four wheels is 300 kg each. Wheels
        // in the air count as well.
        state->sprungMass = body.mass / static_cast<float>(std::max(count, 1));

        const Transform& t = wheel.transform();
        const Vector3 up = t.up();
        const Vector3 mount = t.TransformPoint(wheel.center);
        QueryFilter filter;
        // The ray meets only layers that the wheel's layer collides with. It also ignores the
        // wheel's own body, as the mount often lies inside the chassis colliders.
        filter.mask = LayerMask(matrix[wheel.gameObject().layer()]);
        filter.triggers = false;
        filter.ignoreBody = rigidbody;
        RaycastHit ground;
        // Reaches the bottom of the tyre at full extension: 0.3 m of travel plus a 0.5 m radius is
        // 0.8 m.
        const bool touching = ClosestRay(*this, mount, -up, s.travel + s.radius, filter, ground);
        if (touching && body.isKinematic) {
            // A kinematic (parked, frozen) body: the wheel rests on the ground, no forces.
            state->travel = std::clamp(ground.distance - s.radius, 0.0f, s.travel);
            state->compression = s.travel - state->travel;
            state->spin = 0.0f;
            continue;
        }
        if (!touching) {
            DriveSpin(*state, s, motor, brake, seconds);
            state->travel = s.travel;
            state->compression = 0.0f;
            state->spinAngle =
                std::fmod(state->spinAngle + state->spin * seconds * Mathf::Rad2Deg, 360.0f);
            continue;
        }
        // A hit at 0.65 m with a 0.5 m radius leaves 0.15 m of travel. Ground nearer than the
        // radius counts as fully compressed.
        state->travel = std::clamp(ground.distance - s.radius, 0.0f, s.travel);
        state->compression = s.travel - state->travel;

        const Vector3 contact = ground.point;
        // Bullet takes points on a body as offsets from its centre of mass in world axes, here and
        // in applyForce below.
        const btVector3 arm = ToBt(contact) - rb.getCenterOfMassPosition();
        const Vector3 pointVelocity = FromBt(rb.getVelocityInLocalPoint(arm));
        const float gravityAlongUp = std::max(-Vector3::Dot(gravity, up), 0.0f);

        // Suspension: carries its share of the body at the target position, plus spring and
        // damper around it; never pulls the body down.
        const float compressing = -Vector3::Dot(pointVelocity, up);
        // The force that would stop this wheel's share within one step. A stronger damper would
        // reverse the motion and make the body bounce: 300 kg moving at 0.1 m/s with a step of
        // 0.02 s allows 1500 N.
        const float damperLimit = state->sprungMass * std::fabs(compressing) / seconds;
        const float damping = std::clamp(s.damper * compressing, -damperLimit, damperLimit);
        // At the target position the spring term is zero and the load is just the weight share,
        // 2943 N for 300 kg upright under 9.81. Another 0.05 m of compression on a 35000 spring
        // adds 1750 N.
        const float load =
            std::max(0.0f, state->sprungMass * gravityAlongUp +
                               s.spring * (state->compression - s.target * s.travel) + damping);

        // The tyre's frame on the ground.
        const Vector3 normal = ground.normal;
        const Vector3 heading = Quaternion::AngleAxis(wheel.steerAngle_, up) * t.forward();
        Vector3 forward = (heading - normal * Vector3::Dot(heading, normal)).normalized();
        // The heading can point straight along the ground normal, which leaves nothing after the
        // projection.
        if (forward == Vector3::zero()) {
            forward = t.forward();
        }
        const Vector3 sideways = Vector3::Cross(normal, forward).normalized();
        const float alongForward = Vector3::Dot(pointVelocity, forward);
        const float alongSideways = Vector3::Dot(pointVelocity, sideways);

        // Runs before the slip is measured, so this step's motor and brake torque already count in
        // it.
        const bool locked = DriveSpin(*state, s, motor, brake, seconds);

        // Longitudinal grip: the force that would make the tyre roll without slipping this
        // step, limited by the curve (and by the brake while it holds the wheel).
        const float slipSpeed = state->spin * s.radius - alongForward;
        // A rim speed of 11 over ground passing at 10 m/s is a slip of 0.1. The floor of 1 m/s
        // avoids dividing by zero at rest.
        const float forwardSlip = slipSpeed / std::max(std::fabs(alongForward), 1.0f);
        const float sidewaysSlip =
            std::atan2(alongSideways, std::max(std::fabs(alongForward), 0.5f));
        // Each wheel stops its share of the slide: 1 / (denominator x wheels) is the mass the
        // body shows at the contact along a direction, rotation included.
        const float share = state->sprungMass;
        // A denominator of 1/1200 shared by four wheels gives 300 kg. Without the division by the
        // count, the wheels together would cancel the slide several times over.
        const auto pointMass = [&](const Vector3& direction) {
            const float denominator =
                static_cast<float>(rb.computeImpulseDenominator(ToBt(contact), ToBt(direction)));
            return 1.0f / (std::max(denominator, 1e-9f) * static_cast<float>(std::max(count, 1)));
        };
        // A nearly still tyre whose patch barely slides grips with the curve's peak (static
        // friction: a parked body holds on a slope); a rolling one grips by its slip.
        const bool creeping = std::fabs(alongForward) < kStaticSpeed;
        const auto grip = [load, creeping](const WheelFrictionCurve& curve, float slip,
                                           float slide) {
            const float value = curve.Evaluate(slip);
            const bool holding = creeping && std::fabs(slide) < kStaticSpeed;
            // Near standstill the slip, and with it the curve's value, is close to zero, so using
            // it alone would let a parked body creep downhill.
            return (holding ? std::max(curve.Evaluate(curve.extremumSlip), value) : value) * load;
        };
        float longLimit = grip(wheel.forwardFriction, forwardSlip, slipSpeed);
        float wanted = 0.0f;
        if (locked) {
            // A held wheel can pass on no more than its brake torque over the radius: 1000 Nm at
            // 0.5 m is 2000 N.
            longLimit = std::min(longLimit, brake / s.radius);
            wanted =
                pointMass(forward) * slipSpeed / seconds - share * Vector3::Dot(gravity, forward);
        } else {
            // The force slows the rim by r * r / inertia and speeds up the body by 1 / mass, so
            // this is the force at which the two speeds meet. With 0.1 for the rim, 300 kg and a
            // slip of 1 m/s over 0.02 s it is about 484 N.
            wanted = slipSpeed /
                     (seconds * (s.radius * s.radius / s.inertia + 1.0f / pointMass(forward)));
        }
        float longForce = std::clamp(wanted, -longLimit, longLimit);
        // Sideways grip: cancel the sideways slide this step, as far as the curve allows.
        const float latLimit = grip(wheel.sidewaysFriction, sidewaysSlip, alongSideways);
        float latForce = std::clamp(-pointMass(sideways) * alongSideways / seconds -
                                        share * Vector3::Dot(gravity, sideways),
                                    -latLimit, latLimit);
        // Both directions share one grip budget.
        const float budget = std::max(longLimit, latLimit);
        const float total = std::sqrt(longForce * longForce + latForce * latForce);
        // Scaling both parts keeps the direction of the force: 3000 and 4000 N under a budget of
        // 4000 become 2400 and 3200.
        if (total > budget && total > 0.0f) {
            longForce *= budget / total;
            latForce *= budget / total;
        }
        if (!locked) {
            // The ground's reaction on the wheel, taken after the limits so that it matches the
            // force the body gets. A locked wheel stays at zero.
            state->spin -= longForce * s.radius / s.inertia * seconds;
        }
        state->spinAngle =
            std::fmod(state->spinAngle + state->spin * seconds * Mathf::Rad2Deg, 360.0f);

        const Vector3 force = up * load + forward * longForce + sideways * latForce;
        // One NaN passed to Bullet would spread into the body's velocity and pose, so such a force
        // is dropped.
        if (force.IsFinite()) {
            const Vector3 at = contact + up * Finite(wheel.forceAppPointDistance, 0.0f);
            // Forces do not move a sleeping body. This also restarts Bullet's sleep timer at each
            // step with ground contact.
            rb.activate(true);
            rb.applyForce(ToBt(force), ToBt(at) - rb.getCenterOfMassPosition());
        }
        state->grounded = true;
        state->hit.point = contact;
        state->hit.normal = normal;
        state->hit.forwardDir = forward;
        state->hit.sidewaysDir = sideways;
        state->hit.force = load;
        state->hit.forwardSlip = forwardSlip;
        state->hit.sidewaysSlip = sidewaysSlip;
        state->hit.collider = ground.collider;
    }
}

}  // namespace detail
}  // namespace engine
