#pragma once
#include <cstdint>

namespace engine {
class Scene;
}

namespace game {

// The seed of the game's city: the same streets on every device.
inline constexpr uint64_t kCitySeed = 2026;

// The game scene: the player, cameras, controls and phone of scenes/city.json in a city
// built from kCitySeed, with parked cars, vans and a bike, agents in their territories and
// pedestrians on the pavements around the player. False when the scene file is refused.
bool BuildCityScene(engine::Scene& scene);

}  // namespace game
