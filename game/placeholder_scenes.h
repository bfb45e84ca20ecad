#pragma once

namespace engine {
class Scene;
}

namespace game {

// A small rendering check scene (build index 2): ground, light, camera and spinning props.
bool BuildPlaceholderGameScene(engine::Scene& scene);

// Registers the scenes' own component types.
void RegisterPlaceholderComponents();

}  // namespace game
