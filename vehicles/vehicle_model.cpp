/*
 * Gives a vehicle its meshes and body material when it is created. OnCreate checks a car's
 * outline, gathers the wheels and the driver's hips in root-local space and passes them to Model,
 * which builds each distinct combination once and keeps it in a static map keyed by text. Show
 * then hands the shared results to the filters. RegisterVehicleModelAssets works apart from this,
 * filling the asset libraries with the wheel, panel, lamp and glass assets that do not depend on
 * one vehicle.
 */
#include "vehicles/vehicle_model.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "content/humanoid_animation.h"
#include "platform/core/assets.h"
#include "platform/core/field_codecs.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

using engine::AssetLibrary;
using engine::Material;
using engine::Mesh;

void CarShape::Describe(engine::TypeBuilder<CarShape>& type) {
    type.Field("length", &CarShape::length)
        .Field("width", &CarShape::width)
        .Field("floor", &CarShape::floor)
        .Field("waist", &CarShape::waist)
        .Field("roof", &CarShape::roof)
        .Field("cabinFront", &CarShape::cabinFront)
        .Field("cabinRear", &CarShape::cabinRear)
        .Field("roofFront", &CarShape::roofFront)
        .Field("roofRear", &CarShape::roofRear)
        .Field("bed", &CarShape::bed)
        .Field("cargoFront", &CarShape::cargoFront)
        .Field("cargoTop", &CarShape::cargoTop)
        .Field("scoop", &CarShape::scoop)
        .Field("spoiler", &CarShape::spoiler)
        .Field("rearSeats", &CarShape::rearSeats)
        .Field("frontWindowsOnly", &CarShape::frontWindowsOnly);
}

namespace {

// Whether the outline can be built: finite, in order (floor below waist below roof, the roof
// no longer than the cabin's base) and of a vehicle's size, so the face grids stay small.
bool Buildable(const CarShape& s) {
    constexpr float kLargest = 30.0f;  // metres
    for (float value : {s.length, s.width, s.floor, s.waist, s.roof, s.cabinFront, s.cabinRear,
                        s.roofFront, s.roofRear, s.cargoFront, s.cargoTop}) {
        // NaN needs its own test, because comparing it with kLargest is false and would let it
        // through.
        if (!std::isfinite(value) || std::fabs(value) > kLargest) {
            return false;
        }
    }
    const float front = s.length * 0.5f;
    // The origin is the middle of the length, so a 4 m car allows z from -2 to 2.
    const auto within = [front](float z) { return z >= -front && z <= front; };
    // The strict comparisons also protect divisions in the builder: the dashboard divides by roof
    // minus waist, and the side windows by the cabin's length at a given height. The value of
    // cargoTop has no place in this order, since one at or below the waist simply means no cargo
    // box.
    return s.length > 0.5f && s.width > 0.3f && s.floor < s.waist && s.waist < s.roof &&
           s.cabinRear < s.cabinFront && s.roofRear <= s.roofFront && within(s.cabinFront) &&
           within(s.cabinRear) && within(s.roofFront) && within(s.roofRear) && within(s.cargoFront);
}

}  // namespace

void VehicleModel::Describe(engine::TypeBuilder<VehicleModel>& t) {
    t.Field("style", &VehicleModel::style)
        .Field("shape", &VehicleModel::shape,
               [](const CarShape& shape) {
                   return Buildable(shape)
                              ? std::string()
                              : std::string(
                                    "the shape cannot be built (out of order or out of range)");
               })
        .Field("paint", &VehicleModel::paint)
        .Field("cargo", &VehicleModel::cargo)
        .Field("Body", &VehicleModel::Body)
        .Field("Lamps", &VehicleModel::Lamps)
        .Field("Glass", &VehicleModel::Glass)
        .Field("Burnt", &VehicleModel::Burnt)
        .Field("Panels", &VehicleModel::Panels)
        .Field("Seat", &VehicleModel::Seat);
}

namespace {

// One cache entry. Its shared pointers keep the material and meshes alive after the vehicles using
// them are gone.
struct BuiltModel {
    VehicleMeshes meshes;
    std::shared_ptr<Material> material;
};

// Everything the model is built from, as text: equal keys build equal models.
std::string ModelKey(const VehicleModel& model, const std::vector<WheelArch>& arches,
                     const DriverSeat* seat) {
    std::string key = model.style == VehicleStyle::Bike ? "bike" : "car";
    auto add = [&key](float value) {
        char text[24];
        // Four significant digits absorb rounding noise from the transforms: 1.80004 and 1.8 both
        // become " 1.8" and share one model, that of whichever vehicle came first. The leading
        // space keeps neighbouring numbers apart.
        std::snprintf(text, sizeof(text), " %.4g", static_cast<double>(value));
        key += text;
    };
    const CarShape& s = model.shape;
    for (float value : {s.length, s.width, s.floor, s.waist, s.roof, s.cabinFront, s.cabinRear,
                        s.roofFront, s.roofRear, s.cargoFront, s.cargoTop}) {
        add(value);
    }
    for (bool flag : {s.bed, s.scoop, s.spoiler, s.rearSeats, s.frontWindowsOnly}) {
        add(flag ? 1.0f : 0.0f);
    }
    for (const engine::Color& color : {model.paint, model.cargo}) {
        for (float channel : {color.r, color.g, color.b}) {
            add(channel);
        }
    }
    // Arches enter in the order they were collected, so the same wheels listed in another order
    // make a different key. Anything new that changes the built meshes or palette must be added to
    // the key too, or unlike vehicles would share a model.
    for (const WheelArch& arch : arches) {
        for (float value : {arch.mount.x, arch.mount.y, arch.mount.z, arch.radius}) {
            add(value);
        }
    }
    if (seat) {
        // Hips at (0.4, 0.5, -0.1) add " seat 0.4 0.5 -0.1"; without a seat the key ends after the
        // arches.
        key += " seat";
        for (float value : {seat->hips.x, seat->hips.y, seat->hips.z}) {
            add(value);
        }
    }
    return key;
}

// The returned reference stays valid while later vehicles add entries, because a std::map does not
// move its elements and nothing here erases them.
const BuiltModel& Model(const VehicleModel& model, const std::vector<WheelArch>& arches,
                        const DriverSeat* seat) {
    static std::map<std::string, BuiltModel> built;
    const std::string key = ModelKey(model, arches, seat);
    auto found = built.find(key);
    if (found != built.end()) {
        return found->second;
    }
    BuiltModel result;
    result.meshes =
        model.style == VehicleStyle::Bike ? BuildBike(arches) : BuildCar(model.shape, arches, seat);
    // The names come from the vehicle that caused the build; later ones with the same key share
    // assets carrying that first name.
    const std::string name = "Vehicle " + model.gameObject().name();
    result.meshes.body->name = name + " Body";
    result.meshes.lamps->name = name + " Lamps";
    result.meshes.glass->name = name + " Glass";
    result.material = Material::Create();
    result.material->name = name + " Body";
    // The colours live in this small texture, and the body mesh's texture coordinates only pick a
    // cell of it.
    result.material->SetMainTexture(BodyPalette(model.paint, model.cargo));
    return built.emplace(key, std::move(result)).first->second;
}

void Show(engine::MeshFilter& filter, const std::shared_ptr<Mesh>& mesh,
          const std::shared_ptr<Material>& material) {
    filter.sharedMesh = mesh;
    // Without a material the renderer keeps the one it has, which is how the lamps, glass and
    // burnt body keep theirs.
    if (material) {
        if (auto* renderer = filter.GetComponent<engine::MeshRenderer>()) {
            renderer->SetSharedMaterial(material);
        }
    }
}

}  // namespace

std::vector<WheelArch> VehicleModel::Arches() const {
    std::vector<WheelArch> arches;
    const engine::Transform& root = transform();
    for (engine::WheelCollider* wheel :
         gameObject().GetComponentsInChildren<engine::WheelCollider>(true)) {
        // Root-local mounts make the arches independent of where the vehicle stands, so equal
        // vehicles placed apart can still reach the same cache entry.
        const engine::Vector3 mount = root.InverseTransformPoint(wheel->transform().position());
        arches.push_back({mount, wheel->radius});
    }
    return arches;
}

// Seat must be set, as it is dereferenced without a test; OnCreate checks it first.
DriverSeat VehicleModel::SeatedDriver() const {
    // The player root takes the mount's pose, the figure's hips kSeatedHips from it.
    const engine::Transform& mount = Seat->transform();
    const engine::Vector3 hips =
        mount.position() + mount.rotation() * content::HumanoidAnimation::kSeatedHips;
    return {transform().InverseTransformPoint(hips)};
}

void VehicleModel::OnCreate() {
    // Bikes skip the check because BuildBike takes only the wheels and never reads the shape. A
    // car that fails is logged and left with whatever its filters already held.
    if (style == VehicleStyle::Car && !Buildable(shape)) {
        engine::Log::Error("VehicleModel on \"" + gameObject().name() +
                           "\": the shape cannot be built (out of order or out of range)");
        return;
    }
    DriverSeat driver;
    const bool seated = style == VehicleStyle::Car && Seat;
    if (seated) {
        driver = SeatedDriver();
    }
    // The pointer to the local driver is only read during this call; the cache stores the hips as
    // key text, not the pointer.
    const BuiltModel& model = Model(*this, Arches(), seated ? &driver : nullptr);
    Show(engine::Require(Body), model.meshes.body, model.material);
    Show(engine::Require(Lamps), model.meshes.lamps, nullptr);
    if (Glass) {
        Show(*Glass, model.meshes.glass, nullptr);
    }
    if (Burnt) {
        // This is the same mesh object the body was given, so the wreck matches the car's outline
        // without a second build.
        Show(*Burnt, model.meshes.body, nullptr);
    }
    // BuildPaintedPanel colours its box with the paint cell of the body palette, so this material
    // gives a door its own vehicle's paint.
    for (const engine::Handle<engine::MeshFilter>& panel : Panels) {
        Show(engine::Require(panel), nullptr, model.material);
    }
}

void RegisterVehicleModelAssets() {
    auto addMesh = [](const char* name, std::shared_ptr<Mesh> (*build)()) {
        // The lookup comes before the build, so a name already taken costs no mesh work.
        if (!AssetLibrary<Mesh>::Find(name)) {
            std::shared_ptr<Mesh> mesh = build();
            mesh->name = name;
            AssetLibrary<Mesh>::Add(name, mesh);
        }
    };
    // The wheel's mesh and material can share one name because meshes and materials are registered
    // separately by type.
    addMesh(VehicleModel::kWheel, &BuildWheel);
    addMesh(VehicleModel::kPanel, &BuildPaintedPanel);
    std::shared_ptr<Material> wheel =
        Material::Register(VehicleModel::kWheel, engine::Color::white());
    // A material registered earlier with its own texture keeps it. The white base colour leaves
    // the palette's colours untinted.
    if (!wheel->mainTexture()) {
        wheel->SetMainTexture(WheelPalette());
    }
    // Tinted and see-through, so a driver shows inside.
    Material::Register(VehicleModel::kGlassMaterial, engine::Color(0.1f, 0.15f, 0.22f, 0.55f),
                       engine::ShadingModel::Lit, engine::BlendMode::Transparent);
    // Unlit shading shows the lamp colours at full strength whatever the scene's lighting.
    std::shared_ptr<Material> lamps = Material::Register(
        VehicleModel::kLampMaterial, engine::Color::white(), engine::ShadingModel::Unlit);
    if (!lamps->mainTexture()) {
        lamps->SetMainTexture(LampPalette());
    }
}
