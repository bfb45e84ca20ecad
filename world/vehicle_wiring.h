#pragma once
#include "platform/core/core.h"

// Connects a vehicle made from a template to the scene it is placed in, as the scene's own
// vehicles are connected in its file: its door triggers show the scene's enter button (the
// "BikeDoorButton" for a bike) and hand the vehicle to the "CameraFollow" rig, and its
// cinematic view uses the control panel's shot cameras. Throws MissingReference when the
// scene has no "CameraFollow" rig.
void WireVehicleToScene(engine::Scene& scene, engine::GameObject& vehicle);
