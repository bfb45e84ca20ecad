/*
 * Turns a player's presence in the door's trigger volume into the control panel's current vehicle.
 * Each stay call looks the vehicle up again and rewrites the panel's references and the camera
 * target, so the door that reported last wins. The end call only hides the button; the panel keeps
 * its references.
 */
#include "vehicles/car_door.h"

#include "platform/animation/animator.h"
#include "platform/core/field_codecs.h"
#include "player/input_system.h"
#include "player/input_system_manager.h"
#include "vehicles/camera_follow.h"
#include "vehicles/vehicle_children.h"

using Dravik::INPUTSystemManger::InputSystemManager;
using Input = Dravik::InputSystem::InputSystem;

void CarDoor::Describe(engine::TypeBuilder<CarDoor>& t) {
    t.Field("UI", &CarDoor::UI).Field("CameraFollow", &CarDoor::CameraFollow);
}

// The fallback serves a door component that sits on the vehicle's root itself.
engine::GameObject& CarDoor::Vehicle() const {
    engine::Transform* parent = transform().parent();
    return parent ? parent->gameObject() : gameObject();
}

void CarDoor::OnTriggerStay(engine::Collider& other) {
    if (!other.CompareTag("Player")) {
        return;
    }
    engine::GameObject& vehicle = Vehicle();
    InputSystemManager& panel = engine::Require(InputSystemManager::Instance);
    panel.Car = vehicle;
    panel.DoorChild = Dravik::VehicleChild(vehicle, kSeatChild);
    panel.DoorAnimator = vehicle.GetComponent<engine::Animator>();
    panel.RightDoor = Dravik::VehicleChild(vehicle, kRightDoorChild);
    CameraFollow->target = vehicle.transform();
    if (!Input::Aim) {
        UI->SetActive(true);
    }
}

void CarDoor::OnTriggerEnd(engine::Collider& other) {
    if (other.CompareTag("Player")) {
        HideButton();
    }
}

void CarDoor::HideButton() {
    UI->SetActive(false);
}
