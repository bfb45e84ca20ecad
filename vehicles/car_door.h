#pragma once
#include "platform/core/core.h"
#include "platform/physics/physics.h"
#include "player/vehicle_rig.h"

class CameraFollow;

// The trigger volume at a vehicle's door. While a collider tagged "Player" stays inside, it
// makes its vehicle (the door's parent, or the door's own object without one) the control
// panel's current vehicle, with the seat (child 0), the vehicle's animator and the right door
// (child 4), hands the vehicle to the follow camera and shows the enter button unless the
// player is aiming. Leaving the volume hides the button.
class CarDoor : public Dravik::VehicleDoor {
    SANDBOX_COMPONENT(CarDoor, Dravik::VehicleDoor)

  public:
    // Scene-set fields (both required).
    engine::Handle<engine::GameObject> UI;        // the enter button
    engine::Handle<::CameraFollow> CameraFollow;  // the scene's driving camera

    // The vehicle's children at these indices are the seat and the right door.
    static constexpr int kSeatChild = 0;
    static constexpr int kRightDoorChild = 4;

    static void Describe(engine::TypeBuilder<CarDoor>& t);

    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerEnd(engine::Collider& other) override;
    void HideButton() override;

  private:
    engine::GameObject& Vehicle() const;
};
