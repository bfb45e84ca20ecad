/*
 * Builds the animator controllers for car doors and for the bike rider out of clips keyed in code.
 * Door clips are tied to a hinge path and an angle, so each call builds a fresh controller, while
 * the rider's controller is built once, registered and shared. The door states have no transitions
 * between them; the rider's are chosen by bools.
 */
#include "content/vehicle_animation.h"

#include "platform/animation/humanoid.h"
#include "platform/core/assets.h"

namespace content::VehicleAnimation {

using namespace engine;

namespace {

std::shared_ptr<AnimationClip> DoorSwing(const char* name, const std::string& path,
                                         float openDegrees) {
    auto clip = std::make_shared<AnimationClip>(name, 1.2f, false);
    Quaternion shut = Quaternion::identity();
    Quaternion open = Quaternion::Euler(0, openDegrees, 0);
    clip->AddRotationKey(path, 0.0f, shut);
    clip->AddRotationKey(path, 0.4f, open);
    // Repeating the open pose holds the door from 0.4 to 0.8 s; without this key it would start
    // closing as soon as it had opened.
    clip->AddRotationKey(path, 0.8f, open);
    clip->AddRotationKey(path, 1.2f, shut);
    return clip;
}

// Seated on the bike, hands on the bars, leaning by `lean` degrees (positive: right).
std::shared_ptr<AnimationClip> Riding(const char* name, float lean) {
    using namespace Humanoid;
    // Every bone gets a single key at time 0, so the clip is a still pose and movement comes from
    // blending between poses.
    auto clip = std::make_shared<AnimationClip>(name, 1.0f, true);
    auto key = [&](Bone bone, Vector3 euler) {
        clip->AddRotationKey(BonePath(bone), 0.0f, Quaternion::Euler(euler));
    };
    // Negated because a positive lean means right: 15 rolls the hips by -15 degrees, and the head
    // below turns 7.5 back towards upright.
    key(Hips, {0, 0, -lean});
    key(Spine, {-20, 0, 0});
    key(Head, {10, 0, lean * 0.5f});
    key(LeftThigh, {-70, 0, -10});
    key(RightThigh, {-70, 0, 10});
    key(LeftShin, {90, 0, 0});
    key(RightShin, {90, 0, 0});
    key(LeftUpperArm, {-60, 0, -10});
    key(RightUpperArm, {-60, 0, 10});
    key(LeftForearm, {-20, 0, 0});
    key(RightForearm, {-20, 0, 0});
    // The hips are the only bone given a position; the others are placed by their rotations.
    clip->AddPositionKey(BonePath(Hips), 0.0f, {0, 0.6f, 0});
    return clip;
}

}  // namespace

std::shared_ptr<AnimatorController> CarDoorController(const std::string& doorPath,
                                                      float openDegrees) {
    auto controller = std::make_shared<AnimatorController>("Car Door");
    int layer = controller->AddLayer("Base");
    auto closed = std::make_shared<AnimationClip>("Closed", 1.0f, true);
    // Keys the shut rotation explicitly, so this state too sets the hinge.
    closed->AddRotationKey(doorPath, 0.0f, Quaternion::identity());
    controller->AddState(layer, "Closed", closed);
    controller->AddState(layer, "Door Open", DoorSwing("Door Open", doorPath, openDegrees));
    controller->AddState(layer, "Exiting Car", DoorSwing("Exiting Car", doorPath, openDegrees));
    return controller;
}

std::shared_ptr<AnimatorController> BikeRiderController() {
    // Building and registering happen on the first call only; later calls return the same object.
    static const std::shared_ptr<AnimatorController> shared = [] {
        auto controller = std::make_shared<AnimatorController>("Bike Rider");
        int layer = controller->AddLayer("Base");
        controller->AddState(layer, "Ride", Riding("Ride", 0.0f));
        controller->AddState(layer, "Lean Right", Riding("Lean Right", 15.0f));
        controller->AddState(layer, "Lean Left", Riding("Lean Left", -15.0f));
        controller->AddBool("Right");
        // Starts true so that the rider begins upright.
        controller->AddBool("Normal", true);
        controller->AddBool("Left");
        const std::pair<const char*, const char*> leans[] = {
            {"Right", "Lean Right"}, {"Normal", "Ride"}, {"Left", "Lean Left"}};
        // The bools are independent and nothing here clears one when another is set, so the caller
        // has to keep just one of them true.
        for (const auto& [parameter, state] : leans) {
            controller->AddTransition(layer, "", state, 0.25f)
                .conditions.push_back({parameter, ConditionMode::If, 0.0f});
        }
        AssetLibrary<AnimatorController>::Add("Bike Rider", controller);
        return controller;
    }();
    return shared;
}

}  // namespace content::VehicleAnimation
