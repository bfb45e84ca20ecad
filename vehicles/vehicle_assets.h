#pragma once
#include <memory>

#include "platform/core/mesh.h"
#include "platform/math/math.h"

// Registers what the vehicle templates name but no scene defines, keeping any asset a scene
// registered first: the materials ("Vehicle Paint Red", "Vehicle Burnt", "Vehicle Tyre",
// "Vehicle Brake Light", "Vehicle Skid", "Vehicle Smoke", "Vehicle Fire", ...) and the body
// meshes "Vehicle Car Body" (1.8 x 0.8 x 4.2 m) and "Vehicle Van Body" (2.0 x 1.3 x 4.8 m),
// modelled at full size so dents land where the impacts are.
void RegisterVehicleAssets();

// A box of `size` metres centred on the origin whose faces are grids of `cellsPerMetre`
// squares per metre (at least one cell per edge), so it can be dented smoothly.
std::shared_ptr<engine::Mesh> SubdividedBox(const engine::Vector3& size, float cellsPerMetre);
