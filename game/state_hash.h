#pragma once
#include <cstdint>
#include <string>

namespace engine {
class Scene;
}

namespace game {

// A 64-bit FNV-1a hash of a scene's state: the frame count and game time, then, for every
// live object in creation order, its name, tag, layer, activity and world pose, and each of
// its components' type, enabled flag and serialised fields. Two runs of one seed and input
// end with the same hash; any difference in a pose or a reflected field changes it.
uint64_t HashSceneState(const engine::Scene& scene);

// Sixteen lower-case hexadecimal digits.
std::string FormatHash(uint64_t hash);

}  // namespace game
