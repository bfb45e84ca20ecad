#pragma once
#include <memory>
#include <string>

#include "platform/animation/animator_controller.h"

// Animator controllers of the game's vehicles.
namespace content::VehicleAnimation {

// A door-hinge controller for a vehicle's animator: states "Closed" (the default), "Door
// Open" and "Exiting Car"; the last two swing the door at `doorPath` (under the vehicle)
// open about its local y by `openDegrees` and close it again within 1.2 s. Each call makes a
// new controller; RegisterAnimationAssets registers one with the defaults as "Car Door".
std::shared_ptr<engine::AnimatorController> CarDoorController(
    const std::string& doorPath = "RightDoor", float openDegrees = -70.0f);

// The bike rider's controller (humanoid bones): bools "Right", "Normal" and "Left" lean the
// seated rider into "Lean Right", "Ride" and "Lean Left". Registered as "Bike Rider".
std::shared_ptr<engine::AnimatorController> BikeRiderController();

}  // namespace content::VehicleAnimation
