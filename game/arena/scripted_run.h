#pragma once
#include <string>

namespace engine {
class Scene;
}

namespace game {

// A scripted run of a loaded scene: a ScriptedPlayer on the object "Player" (touring the
// arena's yard, or the city's start block in the city, where a ScriptedCityTour takes it
// through the vehicles too) and an ArenaWatch over every agent. False when the scene has no
// player.
bool AttachScriptedRun(engine::Scene& scene);
// The run's figures, one indented line each: the player's punches, shots and deaths, the city
// tour's steps and object counts, the stalls (each named), non-finite poses, frames off the
// mesh, and the state changes.
std::string DescribeScriptedRun(const engine::Scene& scene);

}  // namespace game
