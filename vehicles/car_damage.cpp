#include "vehicles/car_damage.h"

#include "platform/core/field_codecs.h"
#include "player/input_system_manager.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_door.h"

using Dravik::INPUTSystemManger::InputSystemManager;

void CarDamage::Describe(engine::TypeBuilder<CarDamage>& t) {
    t.Field("Health", &CarDamage::Health)
        .Field("Smoke", &CarDamage::Smoke)
        .Field("Explosion", &CarDamage::Explosion)
        .Field("Car", &CarDamage::Car)
        .Field("FakeCar", &CarDamage::FakeCar)
        .Field("LeftDoor", &CarDamage::LeftDoor)
        .Field("RightDoor", &CarDamage::RightDoor)
        .Field("FakeLeftDoor", &CarDamage::FakeLeftDoor)
        .Field("FakeRightDoor", &CarDamage::FakeRightDoor)
        .Field("CarController", &CarDamage::CarController)
        .Field("Wheels", &CarDamage::Wheels);
}

void CarDamage::OnUpdate() {
    if (Health <= 30.0f) {
        Smoke->SetActive(true);
    }
    if (Health > 0.0f) {
        return;
    }
    ReleaseFromPanel();
    Explode();
}

void CarDamage::ReleaseFromPanel() {
    if (releasedFromPanel_) {
        return;
    }
    releasedFromPanel_ = true;
    InputSystemManager* panel = InputSystemManager::Instance.get();
    if (!panel) {
        return;
    }
    if (panel->Player && panel->Player->transform().IsChildOf(transform())) {
        SendSeatedPlayerOut(*panel);
    } else if (panel->Car.get() == &gameObject()) {
        ForgetAsCurrentVehicle(*panel);
    }
}

void CarDamage::SendSeatedPlayerOut(InputSystemManager& panel) {
    // The door handlers act on the panel's current vehicle: make sure it is this one. A
    // handler that stops on a missing reference of its own must not stop the explosion.
    panel.Car = engine::Handle<engine::GameObject>(gameObject());
    const bool bike = CarController->Bike;
    InputSystemManager* target = &panel;
    scene().Guarded(panel, bike ? "BikeDoorClose" : "DoorClose", [target, bike] {
        if (bike) {
            target->BikeDoorClose();
        } else {
            target->DoorClose();
        }
    });
}

void CarDamage::ForgetAsCurrentVehicle(InputSystemManager& panel) {
    // The door trigger goes with the live doors and reports no exit, so nothing else would
    // hide the enter button that would seat the player in the wreck.
    if (auto* door = gameObject().GetComponentInChildren<CarDoor>(true)) {
        door->HideButton();
    }
    panel.Car.Reset();
}

void CarDamage::Explode() {
    Explosion->SetActive(true);
    Car->SetActive(false);
    FakeCar->SetActive(true);
    LeftDoor->SetActive(false);
    FakeLeftDoor->SetActive(true);
    FakeRightDoor->SetActive(true);
    RightDoor->SetActive(false);
    CarController->SetEnabled(false);
    Wheels->SetActive(false);
    Dravik::SwitchDoors(gameObject(), false);
    Destroy(gameObject(), kRemovalDelay);
}
