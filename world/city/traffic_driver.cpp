/*
 * Steers one car through the city by setting torques and steering on its wheels at each fixed
 * step. While driving, a step looks for obstacles, chooses a speed, aims at a point on the lane
 * and then advances the lane state; the network supplies the lanes, the pedestrian positions and
 * the next lane. The state moves one way, from Driving to Crashed on a hard hit and to Parked once
 * the car has stopped. Begin must have given it a network and a lane, or the fixed step does
 * nothing.
 */
#include "world/city/traffic_driver.h"

#include <algorithm>
#include <cmath>

#include "platform/core/field_codecs.h"
#include "platform/core/template.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "player/vehicle_rig.h"
#include "world/city/city_builder.h"
#include "world/city/city_traffic.h"

namespace city {
namespace {

using engine::Vector3;

constexpr float kLookAhead = 7.0f;         // metres of lane ahead the car steers for
constexpr float kJunctionSlowing = 14.0f;  // metres before a lane's end where turns slow it
constexpr float kAheadRadius = 0.6f;       // the sweep that looks for things in the way
constexpr float kAheadHeight = 0.9f;
constexpr float kHalfLength = 2.6f;  // from a car's centre to in front of its bumper
constexpr float kPedestrianHalfWidth = 1.6f;
constexpr float kStoppedSpeed = 0.5f;  // metres per second

Vector3 Flat(Vector3 v) {
    v.y = 0.0f;
    return v;
}

}  // namespace

void TrafficDriver::Describe(engine::TypeBuilder<TrafficDriver>& t) {
    t.Field("cruiseSpeed", &TrafficDriver::cruiseSpeed)
        .Field("turnSpeed", &TrafficDriver::turnSpeed)
        .Field("crashSpeed", &TrafficDriver::crashSpeed)
        .Field("exitDelay", &TrafficDriver::exitDelay)
        .Field("motorTorque", &TrafficDriver::motorTorque)
        .Field("brakeTorque", &TrafficDriver::brakeTorque)
        .Field("maxSteer", &TrafficDriver::maxSteer);
}

void TrafficDriver::Begin(CityTraffic& network, int lane) {
    network_ = engine::Handle<CityTraffic>(&network);
    lane_ = lane;
    // Chosen a lane ahead, because speed and steering depend on the coming turn before the car
    // reaches the junction.
    nextLane_ = network.NextLane(lane);
    turning_ = false;
}

void TrafficDriver::OnStart() {
    body_ = engine::Handle<engine::Rigidbody>(gameObject().GetComponent<engine::Rigidbody>());
    for (engine::WheelCollider* wheel :
         gameObject().GetComponentsInChildren<engine::WheelCollider>(true)) {
        // Local z is positive towards the nose, so this sorts the wheels by position; only the
        // front ones are steered later.
        const float along = transform().InverseTransformPoint(wheel->transform().position()).z;
        (along > 0.0f ? frontWheels_ : rearWheels_).emplace_back(wheel);
    }
    SetDoorAndBrakeOn(false);
}

void TrafficDriver::OnFixedUpdate() {
    if (!network_ || !body_ || lane_ < 0 || state_ == State::Parked) {
        return;
    }
    const float speed = Vector3::Dot(body_->velocity(), transform().forward());
    if (state_ == State::Crashed) {
        Drive(0.0f);
        crashedFor_ += engine::Time::fixedDeltaTime();
        // Both must hold: a car still rolling after exitDelay keeps its driver until it is below
        // kStoppedSpeed.
        if (crashedFor_ >= exitDelay && std::abs(speed) < kStoppedSpeed) {
            LeaveCar();
        }
        return;
    }
    // Clamped because the look distance squares the speed: backing at 4 m/s would otherwise look
    // as far ahead as driving at 4.
    blocked_ = SomethingAhead(std::max(speed, 0.0f));
    Drive(blocked_ ? 0.0f : WantedSpeed());
}

// The point kLookAhead metres on along the lane, or along the next lane once the car is
// through its junction turn.
Vector3 TrafficDriver::SteeringTarget() const {
    const std::vector<Lane>& lanes = network_->layout().lanes;
    const Vector3 position = Flat(transform().position());
    const Lane& lane = lanes[lane_];
    const Vector3 direction = Flat(lane.to - lane.from).normalized();
    const float length = Vector3::Distance(Flat(lane.from), Flat(lane.to));
    const float along = Vector3::Dot(position - Flat(lane.from), direction);
    // On a 50 metre lane, a car 30 metres along aims at 37; at 45 the point would pass the end, so
    // the target becomes 3.5 metres into the next lane.
    if (!turning_ && along + kLookAhead <= length) {
        return Flat(lane.from) + direction * (along + kLookAhead);
    }
    const Lane& next = lanes[nextLane_];
    const Vector3 nextDirection = Flat(next.to - next.from).normalized();
    return Flat(next.from) + nextDirection * kLookAhead * 0.5f;
}

float TrafficDriver::WantedSpeed() const {
    const std::vector<Lane>& lanes = network_->layout().lanes;
    const Lane& lane = lanes[lane_];
    const Lane& next = lanes[nextLane_];
    const Vector3 direction = Flat(lane.to - lane.from).normalized();
    // A cosine above 0.9 means the lanes differ by less than about 26 degrees, which is taken at
    // cruise speed.
    const bool straightOn = Vector3::Dot(direction, Flat(next.to - next.from).normalized()) > 0.9f;
    const float remaining = Vector3::Dot(Flat(lane.to) - Flat(transform().position()), direction);
    return !straightOn && (turning_ || remaining < kJunctionSlowing) ? turnSpeed : cruiseSpeed;
}

// Cars, the player, agents and pedestrians in the lane within stopping distance; the static
// city (kerbs, lamp posts at corners) never holds a car back.
bool TrafficDriver::SomethingAhead(float speed) const {
    // The second term is the stopping distance at a deceleration of 4 metres per second squared;
    // at 8 m/s the car looks 4 + 8 = 12 metres ahead.
    const float look = 4.0f + speed * speed / 8.0f;
    const Vector3 forward = transform().forward();
    const Vector3 origin =
        transform().position() + forward * kHalfLength + Vector3::up() * kAheadHeight;
    for (const engine::RaycastHit& hit :
         engine::Physics::SphereCastAll(origin, kAheadRadius, forward, look,
                                        engine::LayerMask::All(), engine::QueryTriggers::Ignore)) {
        const engine::Collider* collider = hit.collider;
        if (!collider || collider->attachedRigidbody() == body_.get()) {
            continue;
        }
        // A ground-layer collider is passed over only if it has no rigidbody, so a body on that
        // layer still stops the car.
        if (collider->gameObject().layer() == kGroundLayer && !collider->attachedRigidbody()) {
            continue;
        }
        return true;
    }
    for (const Vector3& walker : network_->pedestrianPositions()) {
        const Vector3 local = transform().InverseTransformPoint(walker);
        // kHalfLength is added because local z starts at the car's origin, while the sweep starts
        // in front of the bumper.
        if (local.z > 0.0f && local.z < kHalfLength + look &&
            std::abs(local.x) < kPedestrianHalfWidth) {
            return true;
        }
    }
    return false;
}

void TrafficDriver::Drive(float wantedSpeed) {
    const float speed = Vector3::Dot(body_->velocity(), transform().forward());
    float steer = 0.0f;
    if (state_ == State::Driving) {
        // The target lies at y = 0, so the car's height is added to bring it level with the car's
        // origin.
        const Vector3 local = transform().InverseTransformPoint(
            SteeringTarget() + Vector3(0, transform().position().y, 0));
        // A target 2 metres right and 7 ahead gives about 16 degrees; 57.29578 turns radians into
        // degrees.
        steer = std::clamp(std::atan2(local.x, local.z) * 57.29578f, -maxSteer, maxSteer);
        UpdateLaneProgress();
    }
    // Wanting 9 at 7.5 m/s gives half throttle (1.5 / 3); wanting 4.5 at 6.5 gives half braking (2
    // / 4). Up to 1 m/s too fast the car just coasts, which keeps it from flicking between motor
    // and brake.
    const float error = wantedSpeed - speed;
    float motor = 0.0f, brake = 0.0f;
    if (wantedSpeed <= 0.0f) {
        brake = brakeTorque;
    } else if (error > 0.0f) {
        motor = motorTorque * std::clamp(error / 3.0f, 0.0f, 1.0f);
    } else if (error < -1.0f) {
        brake = brakeTorque * std::clamp(-error / 4.0f, 0.2f, 1.0f);
    }
    for (auto& wheel : frontWheels_) {
        if (wheel) {
            wheel->SetSteerAngle(steer);
            wheel->SetMotorTorque(motor);
            wheel->SetBrakeTorque(brake);
        }
    }
    for (auto& wheel : rearWheels_) {
        if (wheel) {
            wheel->SetMotorTorque(motor);
            wheel->SetBrakeTorque(brake);
        }
    }
}

// Into the junction turn at the lane's end, and onto the next lane once past its start.
void TrafficDriver::UpdateLaneProgress() {
    const std::vector<Lane>& lanes = network_->layout().lanes;
    const Vector3 position = Flat(transform().position());
    if (!turning_) {
        const Lane& lane = lanes[lane_];
        const Vector3 direction = Flat(lane.to - lane.from).normalized();
        turning_ = Vector3::Dot(position - Flat(lane.to), direction) > -1.0f;
        return;
    }
    const Lane& next = lanes[nextLane_];
    const Vector3 nextDirection = Flat(next.to - next.from).normalized();
    if (Vector3::Dot(position - Flat(next.from), nextDirection) > 0.0f) {
        // lane_ must change first, as NextLane picks from the junction where the new lane ends.
        lane_ = nextLane_;
        nextLane_ = network_->NextLane(lane_);
        turning_ = false;
    }
}

void TrafficDriver::OnCollisionBegin(const engine::Collision& collision) {
    if (state_ != State::Driving) {
        return;
    }
    // Height is left out, so dropping onto the wheels at spawn is not taken for a crash.
    if (Flat(collision.relativeVelocity).magnitude() > crashSpeed) {
        Crash();
    }
}

void TrafficDriver::Crash() {
    state_ = State::Crashed;
    crashedFor_ = 0.0f;
    blocked_ = true;
}

// The driver steps out on the kerb side's far side (the driver's door, left) and walks off;
// the car stays as a parked one.
void TrafficDriver::LeaveCar() {
    state_ = State::Parked;
    // The last Drive call: later fixed steps return early when Parked, so the wheels are left with
    // full brake torque and no steering.
    Drive(0.0f);
    SetDoorAndBrakeOn(true);
    if (network_) {
        network_->LetDriverOut(transform().position() - transform().right() * 1.8f,
                               transform().rotation());
    }
}

void TrafficDriver::SetDoorAndBrakeOn(bool on) {
    Dravik::SwitchDoors(gameObject(), on);
    if (auto* brake = gameObject().GetComponent<Dravik::VehicleParkingBrake>()) {
        brake->SetEnabled(on);
    }
}

}  // namespace city
