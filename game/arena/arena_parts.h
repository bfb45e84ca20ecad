#pragma once
#include <string>
#include <vector>

#include "ai/core/tarvix_ai.h"
#include "content/humanoid_outfits.h"
#include "platform/core/game_object.h"
#include "platform/math/math.h"

namespace engine {
class Scene;
}

namespace game::arena {

// Layers of the arena scenes. The agent templates see hostiles on the agents' own layer too
// (the player stands on it in the game's scenes), alert-tagged objects on kAlertLayer, and are
// blocked by what stands on kDefaultLayer.
constexpr int kDefaultLayer = 0;
constexpr int kGroundLayer = 8;
constexpr int kAgentLayer = 9;  // "Player" in the game's scenes
constexpr int kAlertLayer = 11;
constexpr int kRagdollLayer = 12;
constexpr int kCoverLayer = 14;  // what cover shooters look for; it blocks sight too

// A solid box of `size` metres centred at `center`, drawn in `color`.
engine::GameObject& AddBlock(engine::Scene& scene, const std::string& name,
                             const engine::Vector3& center, const engine::Vector3& size,
                             const engine::Color& color, int layer = kDefaultLayer);
// A box that agents bake their mesh within.
void AddNavVolume(engine::Scene& scene, const engine::Vector3& center, const engine::Vector3& size);

// An agent from `templatePath` at `position` facing `yaw` degrees, dressed in `outfit`,
// seeing hostiles on the player's layer; nullptr (logged) when the template fails.
TarvixAI* SpawnAgent(engine::Scene& scene, const std::string& templatePath, const std::string& name,
                     const engine::Vector3& position, float yaw, content::Outfit outfit);
// Sends the agent round `route` in a loop instead of random points.
void SetRoute(TarvixAI& agent, const std::vector<engine::Vector3>& route);
// Random patrol points within `radius` metres of where it stands.
void SetPatrolRadius(TarvixAI& agent, float radius);
// Lets the agent take the player's blows and shots and hurt the player with its own; a melee
// fighter's reach is set for the game's player body.
void AddFighterCombat(TarvixAI& agent);

}  // namespace game::arena
