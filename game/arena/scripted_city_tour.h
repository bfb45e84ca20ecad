#pragma once
#include <array>
#include <string>
#include <vector>

#include "game/arena/scripted_keys.h"
#include "platform/core/component.h"
#include "platform/math/math.h"

namespace game {

class ScriptedPlayer;

// The vehicle tour of a scripted city run, beside the ScriptedPlayer on the player. It lets
// the scripted player walk and fight first; then, through the keys and buttons a player uses,
// it dials a car on the phone and closes the advert, walks to that car, gets in and out,
// walks to the nearest parked car, gets in, drives down the street, brakes and gets out, and
// hands the player back to the scripted player. A step that runs past `stepLimit` seconds is
// left undone and the tour goes on with the next.
class ScriptedCityTour : public engine::Component {
    SANDBOX_COMPONENT(ScriptedCityTour, engine::Component)

  public:
    enum class Step {
        Fight,
        Dial,
        WalkToDialled,
        EnterDialled,
        LeaveDialled,
        WalkToParked,
        EnterParked,
        Drive,
        Brake,
        LeaveParked,
        Done
    };

    float fightSeconds = 5.0f;      // on foot with the scripted player first, at least
    float fightChaseRange = 40.0f;  // metres: how far it goes for an agent to fight then
    float driveSeconds = 3.0f;      // with the throttle held
    float stepLimit = 10.0f;        // seconds any other step may take
    std::string dialCode = "1000";

    void OnStart() override;
    void OnUpdate() override;

    Step step() const { return step_; }
    // Whether the step ended as it should (Fight: the player walked, and its punches or shots
    // hit an agent).
    bool Completed(Step step) const { return completed_[static_cast<size_t>(step)]; }
    float metresDriven() const { return metresDriven_; }
    // Live objects of the scene when the tour started, the most seen since, and now.
    size_t objectsAtStart() const { return objectsAtStart_; }
    size_t objectsAtMost() const { return objectsAtMost_; }
    // "fight done, dial a car done, ..., drive done (31 m), ..." in tour order.
    std::string DescribeSteps() const;

  private:
    void Begin(Step step);
    void Finish(bool completed);
    void Fight();
    void Dial();
    void WalkToCar();
    void WalkOn();
    bool AtTheDoor() const;
    void WaitInCar();
    void PressEnter();
    void WaitOnFoot();
    void Drive();
    void Brake();

    void Click(const std::string& path);
    bool AgentsHit() const;
    bool Shown(const std::string& path) const;
    engine::GameObject* PanelCar() const;  // the vehicle the control panel would enter
    bool InCar() const;
    bool OnFoot() const;
    engine::GameObject* NearestParkedCar() const;
    std::vector<engine::Vector3> WayToDoor(const engine::GameObject& car) const;
    size_t LiveObjects() const;

    ScriptedKeys keys_;
    Step step_ = Step::Fight;
    float stepTime_ = 0.0f;
    std::array<bool, static_cast<size_t>(Step::Done) + 1> completed_{};
    std::vector<std::string> clicks_;  // buttons still to click, one every few frames
    float untilClick_ = 0.0f;
    std::vector<engine::Handle<engine::GameObject>> vehiclesBefore_;
    engine::Handle<engine::GameObject> car_;  // the car of the current steps
    std::vector<engine::Vector3> way_;        // points still to walk to the car's door
    engine::Vector3 walkStart_;
    engine::Vector3 driveStart_;
    engine::Vector3 driveGoal_;
    float defaultChase_ = 0.0f;  // the scripted player's own chase range
    float seatedFor_ = 0.0f;
    float untilTap_ = 0.0f;
    float metresDriven_ = 0.0f;
    size_t objectsAtStart_ = 0;
    size_t objectsAtMost_ = 0;
};

}  // namespace game
