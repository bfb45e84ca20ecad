#pragma once
#include <vector>

#include "platform/math/math.h"

namespace engine {
class Scene;
}

namespace game {

// Gives the game's player rig (the object "Player" with its "Charcter" and "RagDoll", and the
// HUD "Canvas") its health with the respawn `safePoints`, the punch's blow, the health bar at
// the top left and the hit flash under the controls.
void AddPlayerCombat(engine::Scene& scene, const std::vector<engine::Vector3>& safePoints);

}  // namespace game
