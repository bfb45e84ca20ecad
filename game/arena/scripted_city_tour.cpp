/*
 * Runs the tour as a state machine, one handler call a frame. OnUpdate lets go of the last taps,
 * advances the step's clock and calls the handler of the current step; a handler that is through
 * calls Finish, which records the result, picks the next step and passes it to Begin. Begin resets
 * the clock and the keys and prepares what the handler reads, so a step must be entered through
 * it. car_ carries the target vehicle from the step that finds it to those that walk to, enter and
 * drive it. Success is read off the game's own buttons and objects.
 */
#include "game/arena/scripted_city_tour.h"

#include <algorithm>
#include <cmath>

#include "game/arena/scripted_player.h"
#include "game/combat/agent_damage.h"
#include "platform/ads/house_advert_card.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/button.h"
#include "player/input_system_manager.h"
#include "vehicles/car_controller.h"
#include "world/city/traffic_driver.h"

namespace game {
namespace {

using engine::GameObject;
using engine::KeyCode;
using engine::Vector3;
using Car = Dravik::CarController::CarController;

constexpr const char* kDoorButton = "Canvas/DoorButton";
constexpr const char* kLeaveCarButton = "Canvas/CarUI/LeaveCarButton";
constexpr const char* kOnFootControls = "Canvas/PlayerUI";
constexpr const char* kPhoneButton = "PhoneCanvas/PhoneButton";
constexpr const char* kDialKey = "PhoneCanvas/DialPad/Key ";
constexpr float kClickGap = 0.1f;        // seconds between two taps on the phone
constexpr float kSeatedPause = 1.0f;     // seconds in the seat before getting out
constexpr float kTapAgain = 1.0f;        // seconds before a tap that did not take is repeated
constexpr float kDoorReach = 1.1f;       // metres beside the right door where its trigger is
constexpr float kPointReached = 0.6f;    // metres
constexpr float kRoundTheBonnet = 3.5f;  // metres ahead of the car on the way to its far side
constexpr float kStreetAhead = 60.0f;    // metres: where the drive heads
constexpr float kIntoTheLane = 2.5f;     // metres from the kerb side towards the street
constexpr float kSteerDeadZone = 0.07f;  // sine of the heading error left unsteered
constexpr float kStoppedSpeed = 0.5f;    // metres per second
constexpr float kRigHeight = 1.2f;       // metres: the rig looks this high over a point

// In the order of Step, without Done: DescribeSteps reads this array and completed_ with the same
// index, so a new step needs its name at the matching place.
constexpr const char* kStepNames[] = {
    "fight",  "dial a car", "walk to it", "get in", "get out", "walk to a parked car",
    "get in", "drive",      "brake",      "get out"};

float GroundDistance(const Vector3& a, const Vector3& b) {
    return Vector3(a.x - b.x, 0.0f, a.z - b.z).magnitude();
}

Vector3 Flat(const Vector3& v) {
    return Vector3(v.x, 0.0f, v.z);
}

}  // namespace

void ScriptedCityTour::OnStart() {
    objectsAtStart_ = objectsAtMost_ = LiveObjects();
    Begin(Step::Fight);
}

void ScriptedCityTour::OnUpdate() {
    // Comes before the handlers: after them it would lift a key tapped in this same frame.
    keys_.ReleaseTapped();
    stepTime_ += engine::Time::deltaTime();
    objectsAtMost_ = std::max(objectsAtMost_, LiveObjects());
    // Fight applies stepLimit in its own handler, after its minimum time, and Done has no end.
    if (step_ != Step::Fight && step_ != Step::Done && stepTime_ > stepLimit) {
        Finish(false);
        return;
    }
    switch (step_) {
        case Step::Fight:
            Fight();
            break;
        case Step::Dial:
            Dial();
            break;
        case Step::WalkToDialled:
        case Step::WalkToParked:
            WalkToCar();
            break;
        case Step::EnterDialled:
        case Step::EnterParked:
            WaitInCar();
            break;
        case Step::LeaveDialled:
        case Step::LeaveParked:
            WaitOnFoot();
            break;
        case Step::Drive:
            Drive();
            break;
        case Step::Brake:
            Brake();
            break;
        case Step::Done:
            break;
    }
}

void ScriptedCityTour::Begin(Step step) {
    step_ = step;
    stepTime_ = 0.0f;
    // Keys held in the last step, such as W or Space, must not carry over. This has to precede the
    // tap of E further down, which it would otherwise undo.
    keys_.ReleaseAll();
    // The scripted player walks and fights on foot before and after the vehicles.
    if (auto* script = GetComponent<ScriptedPlayer>()) {
        // The two components keep separate key records, so the scripted player lets go of its own
        // keys in OnDisable and does not press against the tour.
        script->SetEnabled(step == Step::Fight || step == Step::Done);
        // First it seeks a fight; afterwards it takes the fights that come to it.
        if (step == Step::Fight) {
            // Saved before it is overwritten, since the later steps put this value back.
            defaultChase_ = script->chaseRange;
            script->chaseRange = fightChaseRange;
        } else {
            script->chaseRange = defaultChase_;
        }
    }
    switch (step) {
        case Step::Fight:
            walkStart_ = transform().position();
            break;
        case Step::Dial:
            // Dial recognises the ordered car as the one vehicle that is not in this list.
            vehiclesBefore_.clear();
            for (Car* vehicle : scene().FindObjectsOfType<Car>()) {
                vehiclesBefore_.emplace_back(&vehicle->gameObject());
            }
            // For the code "1000" this queues six clicks: the phone button, the keys 1, 0, 0, 0
            // and then "Key Dial".
            clicks_ = {kPhoneButton};
            for (char digit : dialCode) {
                clicks_.push_back(kDialKey + std::string(1, digit));
            }
            clicks_.push_back(std::string(kDialKey) + "Dial");
            untilClick_ = 0.0f;
            break;
        case Step::WalkToParked:
            // car_ still holds the dialled car while the search runs, which is how the search can
            // pass over it. The fall-through then plans the way to the new car.
            car_ = NearestParkedCar();
            [[fallthrough]];
        case Step::WalkToDialled:
            // With no car the way is empty, and WalkToCar ends the step as failed on its first
            // call.
            way_ = car_ ? WayToDoor(*car_) : std::vector<Vector3>{};
            break;
        case Step::EnterDialled:
        case Step::EnterParked:
            seatedFor_ = 0.0f;
            // At zero the first press is not delayed; later ones wait kTapAgain.
            untilTap_ = 0.0f;
            break;
        case Step::LeaveDialled:
        case Step::LeaveParked:
            // E is also the key that gets the player in, so it is tapped only when seated.
            // WaitOnFoot then just watches for the result.
            if (InCar()) {
                keys_.Tap(KeyCode::E);
            }
            break;
        case Step::Drive: {
            const engine::Transform& body = car_->transform();
            // The kerb is on the side the player came from: head into the street, away from it.
            const float kerbSide =
                Vector3::Dot(walkStart_ - body.position(), body.right()) > 0.0f ? 1.0f : -1.0f;
            driveStart_ = body.position();
            // With the car at the origin facing +z and the player's start at (5, 0, 0), kerbSide
            // is 1 and the goal is (-2.5, 0, 60): far ahead and a little to the left. A start on
            // the left gives -1 and shifts the goal to the right.
            driveGoal_ = body.position() + Flat(body.forward()).normalized() * kStreetAhead -
                         body.right() * (kerbSide * kIntoTheLane);
            break;
        }
        default:
            break;
    }
}

void ScriptedCityTour::Finish(bool completed) {
    // Done has no handler that calls Finish, so the step after the current one is at most Done.
    completed_[static_cast<size_t>(step_)] = completed;
    Step next = static_cast<Step>(static_cast<int>(step_) + 1);
    // Without the car of a step the steps that use it are skipped.
    if (!completed &&
        (step_ == Step::Dial || step_ == Step::WalkToDialled || step_ == Step::EnterDialled)) {
        // A failed step can still leave the player seated, for example when the time runs out
        // during the pause in EnterDialled. Then the player has to get out before walking on.
        next = InCar() ? Step::LeaveDialled : Step::WalkToParked;
    } else if (!completed && (step_ == Step::WalkToParked || step_ == Step::EnterParked)) {
        // Seated in the parked car, the tour skips Drive but still brakes and gets out; on foot
        // there is nothing left to do. Other failed steps simply go on to the next one.
        next = InCar() ? Step::Brake : Step::Done;
    }
    Begin(next);
}

void ScriptedCityTour::Fight() {
    auto* script = GetComponent<ScriptedPlayer>();
    // Straight-line distance from the start at this moment, not the length of the path walked.
    const bool walked = GroundDistance(transform().position(), walkStart_) > 1.0f;
    const bool fought = script && script->punches() + script->shots() > 0 && AgentsHit();
    // With 5 and 10 seconds, the step ends between the two as soon as both conditions hold, and at
    // 10 as failed if they do not. A fightSeconds above stepLimit wins: the step then lasts that
    // long.
    if (stepTime_ >= fightSeconds && ((walked && fought) || stepTime_ >= stepLimit)) {
        Finish(walked && fought);
    }
}

// Works in phases over many frames: send the queued clicks, look for the new car, close the
// advert, put the phone away. The early returns keep a later phase from starting before the
// earlier one is through.
void ScriptedCityTour::Dial() {
    untilClick_ -= engine::Time::deltaTime();
    if (!clicks_.empty()) {
        if (untilClick_ <= 0.0f) {
            Click(clicks_.front());
            // A click leaves the queue even if Click found no active button, so the sequence
            // cannot stall on it.
            clicks_.erase(clicks_.begin());
            untilClick_ = kClickGap;
        }
        return;
    }
    if (!car_) {
        for (Car* vehicle : scene().FindObjectsOfType<Car>()) {
            // Compared by object address, so a vehicle that was there before the call does not
            // match even if it has moved.
            const bool known = std::any_of(
                vehiclesBefore_.begin(), vehiclesBefore_.end(),
                [&](const auto& before) { return before.get() == &vehicle->gameObject(); });
            if (!known) {
                car_ = &vehicle->gameObject();
            }
        }
    }
    // The advert follows the spawn: it is closed once its close button shows.
    if (auto* advert = scene().FindObjectOfType<engine::ads::HouseAdvertCard>()) {
        GameObject* close = advert->closeButton.get();
        if (close && close->activeInHierarchy()) {
            close->GetComponent<engine::Button>()->onClick.Invoke();
        }
        // While a card exists the step waits here, whether or not its close button is showing yet.
        // If the card stays, stepLimit ends the step.
        return;
    }
    // The last click of the queue set this gap, which separates it from the tap that puts the
    // phone away.
    if (untilClick_ > 0.0f) {
        return;
    }
    Click(kPhoneButton);  // the phone goes away
    Finish(car_.get() != nullptr);
}

void ScriptedCityTour::WalkToCar() {
    if (!car_) {
        Finish(false);
        return;
    }
    if (AtTheDoor()) {
        Finish(true);
        return;
    }
    WalkOn();
}

void ScriptedCityTour::WalkOn() {
    // The last point stays in the list however near the player is, so the walk keeps pressing
    // towards the door until AtTheDoor ends it.
    while (way_.size() > 1 &&
           GroundDistance(transform().position(), way_.front()) < kPointReached) {
        way_.erase(way_.begin());
    }
    if (way_.empty()) {
        return;
    }
    TurnCameraRigTowards(scene(), way_.front() + Vector3(0, kRigHeight, 0));
    keys_.Hold(KeyCode::W, true);
}

bool ScriptedCityTour::AtTheDoor() const {
    // The enter button shows for whichever door the player stands in: only this car's counts.
    return Shown(kDoorButton) && PanelCar() == car_.get();
}

void ScriptedCityTour::WaitInCar() {
    // The walk ended on reaching the trigger, not the seat, so this step first has to press the
    // enter key until the leave button shows.
    if (!InCar()) {
        PressEnter();
        return;
    }
    // Seated in the dialled car a moment, then out; the parked one is driven at once.
    seatedFor_ += engine::Time::deltaTime();
    // A parked car passes on the first seated frame; the dialled one needs kSeatedPause summed
    // over frames.
    if (step_ == Step::EnterParked || seatedFor_ >= kSeatedPause) {
        Finish(true);
    }
}

void ScriptedCityTour::PressEnter() {
    untilTap_ -= engine::Time::deltaTime();
    if (!AtTheDoor()) {
        WalkOn();  // still coming to a stop, the player may have left the door's trigger
        return;
    }
    // Standing still keeps the player inside the trigger while the tap takes effect.
    keys_.Hold(KeyCode::W, false);
    // One tap may not take, so it is repeated once a second for as long as the player is at the
    // door and not yet seated.
    if (untilTap_ <= 0.0f) {
        keys_.Tap(KeyCode::E);
        untilTap_ = kTapAgain;
    }
}

void ScriptedCityTour::WaitOnFoot() {
    // Both are asked for, so the step does not end while the leave button is still showing.
    if (OnFoot() && !InCar()) {
        Finish(true);
    }
}

void ScriptedCityTour::Drive() {
    const engine::Transform& body = car_->transform();
    const Vector3 ahead = Flat(driveGoal_ - body.position()).normalized();
    // The y of the cross product is the sine of the angle to the goal, positive when the goal is
    // to the right. Facing (0, 0, 1) with the goal 10 degrees to the right gives about 0.17 and D
    // is held; at 3 degrees it is about 0.05 and neither key is. Without the dead zone the car
    // would flick between A and D.
    const float turn = Vector3::Cross(Flat(body.forward()).normalized(), ahead).y;
    keys_.Hold(KeyCode::W, true);
    keys_.Hold(KeyCode::D, turn > kSteerDeadZone);
    keys_.Hold(KeyCode::A, turn < -kSteerDeadZone);
    metresDriven_ = GroundDistance(body.position(), driveStart_);
    if (stepTime_ >= driveSeconds) {
        // Pressing the throttle is not enough: the car must end more than 10 metres from where it
        // began.
        Finish(metresDriven_ > 10.0f);
    }
}

void ScriptedCityTour::Brake() {
    const auto* body = car_ ? car_->GetComponent<engine::Rigidbody>() : nullptr;
    keys_.Hold(KeyCode::Space, true);
    keys_.Hold(KeyCode::S, true);  // and reverse throttle against the roll
    // A car that is gone or has no rigidbody counts as stopped, since there is no speed to wait
    // for.
    if (!body || body->velocity().magnitude() < kStoppedSpeed) {
        Finish(true);
    }
}

void ScriptedCityTour::Click(const std::string& path) {
    GameObject* object = scene().Find(path);
    auto* button = object ? object->GetComponent<engine::Button>() : nullptr;
    // A missing or inactive button is passed over silently, so callers judge success by what
    // follows and not by the click.
    if (button && object->activeInHierarchy()) {
        button->onClick.Invoke();
    }
}

bool ScriptedCityTour::AgentsHit() const {
    const auto damages = scene().FindObjectsOfType<AgentDamage>();
    return std::any_of(damages.begin(), damages.end(),
                       [](const AgentDamage* damage) { return damage->hitsTaken() > 0; });
}

// InCar, OnFoot and AtTheDoor read the player's state through this, so renaming one of those
// canvas objects makes the matching test false and the step that waits on it run out of time.
bool ScriptedCityTour::Shown(const std::string& path) const {
    const GameObject* object = scene().Find(path);
    return object && object->activeInHierarchy();
}

GameObject* ScriptedCityTour::PanelCar() const {
    const auto* panel = Dravik::INPUTSystemManger::InputSystemManager::Instance.get();
    return panel ? panel->Car.get() : nullptr;
}

bool ScriptedCityTour::InCar() const {
    return Shown(kLeaveCarButton);
}

bool ScriptedCityTour::OnFoot() const {
    return Shown(kOnFootControls);
}

GameObject* ScriptedCityTour::NearestParkedCar() const {
    GameObject* nearest = nullptr;
    float best = 0.0f;
    for (Car* vehicle : scene().FindObjectsOfType<Car>()) {
        GameObject& object = vehicle->gameObject();
        // Bikes, cars with a traffic driver and the car already used are no candidates.
        if (vehicle->Bike || object.GetComponent<city::TrafficDriver>() || &object == car_.get()) {
            continue;
        }
        const float distance =
            GroundDistance(object.transform().position(), transform().position());
        // `best` means nothing until a first candidate is set, hence the test on `nearest`.
        if (!nearest || distance < best) {
            nearest = &object;
            best = distance;
        }
    }
    return nearest;
}

std::vector<Vector3> ScriptedCityTour::WayToDoor(const GameObject& car) const {
    const engine::Transform& body = car.transform();
    const engine::Transform* door = body.Find("RightDoor");
    const Vector3 right = Flat(body.right()).normalized();
    // Without a "RightDoor" child the point is measured from the car's own position.
    const Vector3 doorSide = Flat(door ? door->position() : body.position()) + right * kDoorReach;
    const Vector3 me = transform().position();
    std::vector<Vector3> way;
    // From the left the way goes round the bonnet.
    if (Vector3::Dot(me - body.position(), right) < 0.0f) {
        // For a car at the origin facing +z and a player at (-3, 0, 0), the way is (1.5, 0, 3.5)
        // and then (1.1, 0, 0). Going straight there would lead into the car's side.
        way.push_back(Flat(body.position() + body.forward() * kRoundTheBonnet) + right * 1.5f);
    }
    way.push_back(doorSide);
    for (Vector3& point : way) {
        // WalkOn aims the rig a fixed height above these points, so they take the player's height
        // and not the zero that Flat leaves.
        point.y = me.y;
    }
    return way;
}

size_t ScriptedCityTour::LiveObjects() const {
    return static_cast<size_t>(
        std::count_if(scene().objects().begin(), scene().objects().end(),
                      [](const auto& object) { return !object->destroyed(); }));
}

std::string ScriptedCityTour::DescribeSteps() const {
    std::string text;
    for (size_t i = 0; i < std::size(kStepNames); ++i) {
        if (!text.empty()) {
            text += ", ";
        }
        text += std::string(kStepNames[i]) + (completed_[i] ? " done" : " NOT done");
        if (static_cast<Step>(i) == Step::Drive) {
            // The fraction is cut off: 31.8 metres reads as 31.
            text += " (" + std::to_string(static_cast<int>(metresDriven_)) + " m)";
        }
    }
    return text;
}

}  // namespace game
