#pragma once

namespace engine {
class Scene;
}

namespace game {

// Draws the player's figures ("Player/Charcter" and its ragdoll copy "Player/RagDoll") with the
// humanoid body in the player's outfit, in place of the primitive shapes on their bones.
void DressPlayerFigures(engine::Scene& scene);

}  // namespace game
