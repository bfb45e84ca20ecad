#pragma once
#include <vector>

#include "platform/core/core.h"
#include "platform/core/field_names.h"
#include "platform/render/mesh_filter.h"
#include "vehicles/vehicle_model_builder.h"

// What a vehicle's model is built as.
enum class VehicleStyle { Car, Bike };

template <>
struct engine::EnumNames<VehicleStyle> {
    static constexpr std::array<std::string_view, 2> names{"car", "bike"};
};

// Builds the vehicle's look when it is created: the body (paint, trim and cargo in one
// palette-coloured material), the lamps and the windows from `shape` and the wheel colliders
// below it, handed to the body, lamp, glass and burnt-body filters; door panels get the body's
// material. A car with a `Seat` mount gets seats where the seated driver's hips end up.
// Vehicles with the same shape and colours share their meshes and material, so each kind
// draws in a few instanced calls; a dent gives one vehicle its own copy (MeshFilter::mesh).
class VehicleModel : public engine::Component {
    SANDBOX_COMPONENT(VehicleModel, engine::Component)

  public:
    // Scene-set fields.
    VehicleStyle style = VehicleStyle::Car;
    CarShape shape;  // read for cars only
    engine::Color paint = engine::Color(0.75f, 0.08f, 0.06f);
    engine::Color cargo = engine::Color(0.88f, 0.88f, 0.86f);  // a cargo box's sides
    engine::Handle<engine::MeshFilter> Body;
    engine::Handle<engine::MeshFilter> Lamps;
    engine::Handle<engine::MeshFilter> Glass;  // optional: a bike has none
    engine::Handle<engine::MeshFilter> Burnt;  // takes the body's shape; keeps its material
    std::vector<engine::Handle<engine::MeshFilter>> Panels;
    // Optional: the seat mount the player is placed at (the vehicle's child 0). The driver's
    // seat is built under the hips of the seated pose from it, the other seats beside and
    // behind; a car without one has an empty cabin.
    engine::Handle<engine::GameObject> Seat;

    static void Describe(engine::TypeBuilder<VehicleModel>& t);

    void OnCreate() override;

    // The names of the shared lamp and glass materials, of the wheel mesh and material and of
    // the door-panel mesh, registered by RegisterVehicleModelAssets.
    static constexpr const char* kLampMaterial = "Vehicle Lamps";
    static constexpr const char* kGlassMaterial = "Vehicle Glass";
    static constexpr const char* kWheel = "Vehicle Wheel";
    static constexpr const char* kPanel = "Vehicle Door Panel";

  private:
    std::vector<WheelArch> Arches() const;
    // Root-local seated hips at the seat mount.
    DriverSeat SeatedDriver() const;
};

// Registers the wheel mesh and material, the door-panel mesh and the lamp and glass
// materials, keeping any asset of those names registered first.
void RegisterVehicleModelAssets();
