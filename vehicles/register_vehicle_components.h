#pragma once

// Registers every vehicle component type (controllers, brakes, doors, cameras, damage) by name
// for scene files and for the control panel, which switches them by name, and the vehicle
// templates' materials.
void RegisterVehicleComponents();
