#pragma once
#include <vector>

#include "platform/core/core.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "world/city/city_layout.h"

namespace city {

class CityTraffic;

// Drives a car along the city's lanes on its own wheel colliders (the player's car controller
// stays off): follows its lane, picks a lane on at each junction, slows for turns and stops for
// anything in front of it. A hit harder than `crashSpeed` stops it for good; `exitDelay`
// seconds later its driver gets out and walks off, and the car is left as a parked one the
// player can take. While it drives, its door trigger and parking brake are off.
class TrafficDriver : public engine::Component {
    SANDBOX_COMPONENT(TrafficDriver, engine::Component)

  public:
    enum class State { Driving, Crashed, Parked };

    float cruiseSpeed = 9.0f;     // metres per second, > 0
    float turnSpeed = 4.5f;       // metres per second near a junction, > 0
    float crashSpeed = 7.0f;      // metres per second of impact that stops the car, > 0
    float exitDelay = 2.0f;       // seconds from a crash to the driver leaving, >= 0
    float motorTorque = 1800.0f;  // newton metres per driven wheel at full throttle
    float brakeTorque = 4000.0f;  // newton metres per wheel at full braking
    float maxSteer = 30.0f;       // degrees

    // Starts on `lane` of the network (an index into its layout's lanes).
    void Begin(CityTraffic& network, int lane);

    State state() const { return state_; }
    int lane() const { return lane_; }
    // True while something stands in the way ahead and the car holds back for it.
    bool blocked() const { return blocked_; }

    void OnStart() override;
    void OnFixedUpdate() override;
    void OnCollisionBegin(const engine::Collision& collision) override;

    static void Describe(engine::TypeBuilder<TrafficDriver>& t);

  private:
    engine::Vector3 SteeringTarget() const;
    float WantedSpeed() const;
    bool SomethingAhead(float speed) const;
    void Drive(float wantedSpeed);
    void UpdateLaneProgress();
    void Crash();
    void LeaveCar();
    void SetDoorAndBrakeOn(bool on);

    engine::Handle<CityTraffic> network_;
    engine::Handle<engine::Rigidbody> body_;
    std::vector<engine::Handle<engine::WheelCollider>> frontWheels_;
    std::vector<engine::Handle<engine::WheelCollider>> rearWheels_;
    int lane_ = -1;
    int nextLane_ = -1;
    bool turning_ = false;  // between lane_'s end and nextLane_'s start
    bool blocked_ = false;
    State state_ = State::Driving;
    float crashedFor_ = 0.0f;
};

}  // namespace city
