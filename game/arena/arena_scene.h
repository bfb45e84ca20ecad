#pragma once

namespace engine {
class Scene;
}

namespace game {

// The AI arena: the game's player (walk, punch, shoot, its health on the HUD) in a walled yard
// with low and high cover, an inner wall with a gap and a raised island no agent can reach;
// patrol guards on routes, melee fighters, a ranged fighter, civilians who flee and a
// companion who follows the player, a radio
// that distracts the agents now and then and a suspicious crate that alerts them.
bool BuildArenaScene(engine::Scene& scene);

// The sample scripts' own test scene: a keyboard-driven target among three agents, the health
// label, the invisibility toggle, the distraction click on a radio, and the keyboard shortcuts
// in two switchable sets (Tab), the active one named on screen.
bool BuildAiSamplesScene(engine::Scene& scene);

}  // namespace game
