#pragma once

namespace engine {
class Scene;
}

namespace game {

// Adds the engine systems a game scene runs with (physics, navigation, animation, audio,
// input and, when windowed, rendering).
void InstallSystems(engine::Scene& scene, bool windowed);

// Registers every component type and the build list (0 the menu, 1 the game).
void RegisterScenes();

}  // namespace game
