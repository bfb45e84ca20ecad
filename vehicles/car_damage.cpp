#include "vehicles/car_damage.h"

#include "player/input_system_manager.h"
#include "vehicles/car_controller.h"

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
    SendSeatedPlayerOut();
    Explode();
}

void CarDamage::SendSeatedPlayerOut() {
    if (playerSentOut_) {
        return;
    }
    playerSentOut_ = true;
    InputSystemManager* panel = InputSystemManager::Instance.get();
    if (!panel || !panel->Player || !panel->Player->transform().IsChildOf(transform())) {
        return;
    }
    // The door handlers act on the panel's current vehicle: make sure it is this one. A
    // handler that stops on a missing reference of its own must not stop the explosion.
    panel->Car = engine::Handle<engine::GameObject>(gameObject());
    const bool bike = CarController->Bike;
    scene().Guarded(*panel, bike ? "BikeDoorClose" : "DoorClose", [panel, bike] {
        if (bike) {
            panel->BikeDoorClose();
        } else {
            panel->DoorClose();
        }
    });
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
    Destroy(gameObject(), kRemovalDelay);
}
