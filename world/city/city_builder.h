#pragma once
#include "platform/core/core.h"
#include "platform/navigation/nav_mesh_types.h"
#include "world/city/city_layout.h"
#include "world/city/city_prop_models.h"

namespace city {

// The layer the city's solid pieces go on: the scenes' "Ground" layer, which the player's
// ground check and the wheels stand on.
inline constexpr int kGroundLayer = 8;
// The layer cover shooters look for cover on; the yard's low walls stand on it.
inline constexpr int kCoverLayer = 14;

// The navigation settings the city bakes with: the default walker on 0.3 m cells, coarse
// enough for a 400 m city to bake in a few hundred milliseconds and fine enough for its
// narrowest walks (4 m crossings, 5 m alleys).
engine::NavMeshBuildSettings CityNavigationSettings();

// Adds the city's materials to the material library ("City Asphalt", "City Wall 0", ...).
void RegisterCityMaterials();

// Builds the static city of a layout into the scene, under one root object named "City":
// ground, block slabs, crossings, buildings with their windows, street lights, props and
// ramps, each solid piece with a static box collider on kGroundLayer. Roads and the ground
// around the city are left out of the navigation bake, buildings bake as not walkable, and a
// bake volume over the city's bounds keeps the mesh inside the city: agents walk on
// pavements, crossings, the park, yards, alleys and the car park. Copies of a piece share
// one mesh and one material. The kinds of prop in `props` are drawn from their models.
engine::GameObject& BuildCity(engine::Scene& scene, const CityLayout& layout,
                              const PropModels& props = ShippedPropModels());

}  // namespace city
