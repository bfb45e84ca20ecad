#pragma once

namespace engine {
class Scene;
}

namespace game {

// The menu (build index 0): a title, a spinning cube and a "Play" button that loads the game.
bool BuildMenuScene(engine::Scene& scene);

// A small rendering check scene (build index 2): ground, light, camera and spinning props.
bool BuildPlaceholderGameScene(engine::Scene& scene);

// Registers the scenes' own component types.
void RegisterPlaceholderComponents();

}  // namespace game
