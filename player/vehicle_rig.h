#pragma once
#include "platform/core/component.h"

namespace Dravik {

// What the control panel switches on a vehicle and its driving cameras when the player gets
// in or out. The vehicles module derives its components from these, so the panel finds them by
// type: a renamed or removed component fails to compile or is missed by the door tests, instead
// of silently finding nothing by name. The panel expects nothing of them but that enabling runs
// them and disabling stops them.

// The vehicle's driving controller, on the vehicle root.
class VehicleController : public engine::Component {
    SANDBOX_COMPONENT(VehicleController, engine::Component)
};

// The vehicle's parking brake, on the vehicle root; holds it still while nobody drives.
class VehicleParkingBrake : public engine::Component {
    SANDBOX_COMPONENT(VehicleParkingBrake, engine::Component)
};

// The vehicle's looping cinematic shots, on the vehicle root.
class VehicleCinematicView : public engine::Component {
    SANDBOX_COMPONENT(VehicleCinematicView, engine::Component)
};

// The driving camera, on the camera rig root; follows the control panel's current vehicle.
class VehicleFollowCamera : public engine::Component {
    SANDBOX_COMPONENT(VehicleFollowCamera, engine::Component)
};

// A vehicle's door trigger, on the vehicle root or one of its children: shows its enter button
// while the player stands in it.
class VehicleDoor : public engine::Component {
    SANDBOX_COMPONENT(VehicleDoor, engine::Component)

  public:
    // Hides the enter button; a disabled trigger reports no exit that would hide it.
    virtual void HideButton() = 0;
};

// Switches every door trigger of `vehicle` (its VehicleDoor components, on it or its children,
// and the trigger colliders on their objects) on or off.
void SwitchDoors(engine::GameObject& vehicle, bool on);

// The health of a vehicle as a bullet's hit reaches it, on the vehicle root.
class VehicleHealth : public engine::Component {
    SANDBOX_COMPONENT(VehicleHealth, engine::Component)

  public:
    // Lowers the health by `amount` (a bullet's damage, >= 0).
    virtual void TakeHit(float amount) = 0;
    // Remaining health; 0 or below once the vehicle is wrecked.
    virtual float RemainingHealth() const = 0;
};

}  // namespace Dravik
