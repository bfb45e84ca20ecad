#pragma once

namespace game {

// Registers the player's health, its HUD widgets, the punch's blow and the agents' damage
// components with the scene-file registry.
void RegisterCombatComponents();

}  // namespace game
