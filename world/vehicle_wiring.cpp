#include "world/vehicle_wiring.h"

#include "player/input_system_manager.h"
#include "vehicles/camera_follow.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_door.h"
#include "vehicles/cinematic_view.h"

namespace {

// Templates cannot name the scene's shot cameras, so the vehicle's cinematic view takes the
// ones the scene's control panel switches (found in the scene, since a vehicle placed while
// the scene loads comes before the panel's start).
void WireCinematicCameras(engine::Scene& scene, engine::GameObject& vehicle) {
    auto* view = vehicle.GetComponent<::CinematicView>();
    const auto* panel = scene.FindObjectOfType<Dravik::INPUTSystemManger::InputSystemManager>(true);
    if (!view || !panel) {
        return;
    }
    view->Camera1 = panel->Camera1;
    view->Camera2 = panel->Camera2;
    view->Camera3 = panel->Camera3;
}

}  // namespace

void WireVehicleToScene(engine::Scene& scene, engine::GameObject& vehicle) {
    engine::GameObject* rig = scene.Find("CameraFollow");
    if (!rig || !rig->GetComponent<::CameraFollow>()) {
        throw engine::MissingReference("the new vehicle cannot be wired to \"CameraFollow\"");
    }
    ::CameraFollow& follow = *rig->GetComponent<::CameraFollow>();
    const auto* controller = vehicle.GetComponent<Dravik::CarController::CarController>();
    engine::GameObject* bikeButton = scene.Find("BikeDoorButton");
    const bool bike = controller && controller->Bike && bikeButton;
    for (CarDoor* door : vehicle.GetComponentsInChildren<CarDoor>(true)) {
        door->CameraFollow = follow;
        if (bike) {
            door->UI = engine::Handle<engine::GameObject>(bikeButton);
        } else {
            door->UI = follow.CarEnterButton;
        }
    }
    WireCinematicCameras(scene, vehicle);
}
