#pragma once
#include "platform/core/core.h"
#include "player/vehicle_rig.h"

namespace Dravik::CarController {
class CarController;
}
namespace Dravik::INPUTSystemManger {
class InputSystemManager;
}

// The health of a vehicle, on its root. At 30 or less it shows smoke (never switched off
// again); at 0 or less it explodes: live body and doors give way to burnt ones, the wheels
// vanish, the controller stops for good and the vehicle is removed 7 seconds later. A player
// seated in it is sent out through the matching door-close handler first, so the removal
// does not take the player (a child of the vehicle) with it; a player only standing at it
// loses its enter button, and the door triggers go off, so the button never shows for the
// wreck. Bullets lower `Health`.
class CarDamage : public Dravik::VehicleHealth {
    SANDBOX_COMPONENT(CarDamage, Dravik::VehicleHealth)

  public:
    // Scene-set fields (all required).
    float Health = 0.0f;  // remaining health; the scene sets the starting value
    engine::Handle<engine::GameObject> Smoke;
    engine::Handle<engine::GameObject> Explosion;
    engine::Handle<engine::GameObject> Car;      // live body
    engine::Handle<engine::GameObject> FakeCar;  // burnt body
    engine::Handle<engine::GameObject> LeftDoor;
    engine::Handle<engine::GameObject> RightDoor;
    engine::Handle<engine::GameObject> FakeLeftDoor;
    engine::Handle<engine::GameObject> FakeRightDoor;
    engine::Handle<Dravik::CarController::CarController> CarController;
    engine::Handle<engine::GameObject> Wheels;  // parent of the visible wheels

    // Seconds between the explosion and the vehicle's removal.
    static constexpr float kRemovalDelay = 7.0f;

    static void Describe(engine::TypeBuilder<CarDamage>& t);

    void OnUpdate() override;

    // A bullet's hit: Health -= amount.
    void TakeHit(float amount) override { Health -= amount; }
    float RemainingHealth() const override { return Health; }

  private:
    // Once per explosion: a seated player is sent out, and a vehicle the player only stands
    // at stops being the control panel's current vehicle, its enter button hidden.
    void ReleaseFromPanel();
    void SendSeatedPlayerOut(Dravik::INPUTSystemManger::InputSystemManager& panel);
    void ForgetAsCurrentVehicle(Dravik::INPUTSystemManger::InputSystemManager& panel);
    // Ends with the door triggers switched off, so no enter button shows for the wreck: a
    // car's go with its live doors, but a bike's is on its root, and the bike's door-close
    // handler switches it back on. Repeated each frame, like the rest of the explosion.
    void Explode();

    // Run-time state: the control panel has been let go of (once per explosion).
    bool releasedFromPanel_ = false;
};
