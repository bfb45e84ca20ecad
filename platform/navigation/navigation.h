#pragma once
// Everything gameplay code needs from the navigation module.
#include "platform/navigation/nav_mesh.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/nav_mesh_bake_volume.h"
#include "platform/navigation/nav_mesh_debug.h"
#include "platform/navigation/nav_mesh_geometry.h"
#include "platform/navigation/nav_mesh_modifier.h"
#include "platform/navigation/nav_mesh_types.h"
#include "platform/navigation/nav_mesh_world.h"

namespace engine {

// Registers the module's component types with the scene-file registry.
void RegisterNavigationComponents();

}  // namespace engine
