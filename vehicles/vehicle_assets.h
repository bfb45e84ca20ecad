#pragma once
#include <memory>

#include "platform/core/mesh.h"
#include "platform/math/math.h"

// Registers what the vehicle templates name but no scene defines, keeping any asset a scene
// registered first: the materials ("Vehicle Paint Red", "Vehicle Burnt", "Vehicle Tyre",
// "Vehicle Brake Light", "Vehicle Skid", "Vehicle Smoke", "Vehicle Fire", ...) and the body
// meshes "Vehicle Car Body" (1.8 m wide, 1.22 m tall, 4.2 m long) and "Vehicle Van Body"
// (2.0 x 1.35 x 4.8 m), each a lower body under an open cabin, modelled at full size so dents
// land where the impacts are.
void RegisterVehicleAssets();

// A vehicle body: a box below a cabin whose roof stands on four corner pillars, open between
// them (the windows). All sizes in metres, > 0.
struct BodyShape {
    engine::Vector3 lowerSize;  // the box below the windows
    engine::Vector3 cabinSize;  // from the top of the box to the top of the roof
    float cabinCentreZ = 0.0f;  // along the body, from its centre
    float roofThickness = 0.06f;
    float pillarWidth = 0.08f;
};

// The body centred on the origin (half its total height below, half above), its faces grids
// of `cellsPerMetre` squares per metre so it dents smoothly.
std::shared_ptr<engine::Mesh> BodyWithCabin(const BodyShape& shape, float cellsPerMetre);

// A box of `size` metres centred on the origin whose faces are grids of `cellsPerMetre`
// squares per metre (at least one cell per edge), so it can be dented smoothly.
std::shared_ptr<engine::Mesh> SubdividedBox(const engine::Vector3& size, float cellsPerMetre);
