/*
 * Makes the vehicle component types known to the engine in one call, then has the vehicle meshes
 * and materials registered. A component added to the vehicles needs a line here before a scene
 * file can name it.
 */
#include "vehicles/register_vehicle_components.h"

#include "vehicles/animation_control.h"
#include "vehicles/automatic_bike_brakes.h"
#include "vehicles/automatic_brakes.h"
#include "vehicles/bike_controller.h"
#include "vehicles/camera_follow.h"
#include "vehicles/car_controller.h"
#include "vehicles/car_damage.h"
#include "vehicles/car_door.h"
#include "vehicles/cinematic_view.h"
#include "vehicles/crash_sound.h"
#include "vehicles/damage.h"
#include "vehicles/engine_revs.h"
#include "vehicles/vehicle_assets.h"
#include "vehicles/vehicle_model.h"

void RegisterVehicleComponents() {
    engine::RegisterComponent<Dravik::CarController::CarController>();
    engine::RegisterComponent<AutomaticBrakes>();
    engine::RegisterComponent<Dravik::BikeController::BikeController>();
    engine::RegisterComponent<AutomaticBikeBrakes>();
    engine::RegisterComponent<CarDoor>();
    engine::RegisterComponent<AnimationControl>();
    engine::RegisterComponent<CameraFollow>();
    engine::RegisterComponent<CinematicView>();
    engine::RegisterComponent<CarDamage>();
    engine::RegisterComponent<Damage>();
    engine::RegisterComponent<CrashSound>();
    engine::RegisterComponent<EngineRevs>();
    engine::RegisterComponent<VehicleModel>();
    // Adds body meshes and materials under fixed names; body meshes already in the library are
    // left as they are.
    RegisterVehicleAssets();
    RegisterVehicleModelAssets();
}
