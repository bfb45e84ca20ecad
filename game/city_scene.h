#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/math.h"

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

// The walk a scripted player takes in the city: round the pavement of the start block, where
// the guards patrol.
std::vector<engine::Vector3> CityScriptedTour();

}  // namespace game
