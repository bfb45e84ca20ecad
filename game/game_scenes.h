#pragma once
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace game {

// Adds the engine systems a game scene runs with (physics, navigation, animation, audio,
// input and, when windowed, rendering). With more than one job thread, a job system of that
// many threads and the agents' path batch that uses it; runs end the same either way.
void InstallSystems(engine::Scene& scene, bool windowed, int jobThreads = 1);

// Registers every component type and the build list (0 the menu, 1 the city, 2 the render
// check, 3 the playground test scene). Each scene
// load is reported as a progress task ("Loading <name>").
void RegisterScenes();

// Registers the game's own components (the HUD's minimap feed); RegisterScenes calls it.
void RegisterGameComponents();

// A scene of the build list.
struct SceneInfo {
    int buildIndex;
    std::string name;
};
// The build list, by index.
const std::vector<SceneInfo>& SceneCatalog();
// The scene's name, or "unknown" for an index outside the build list.
std::string SceneName(int buildIndex);

}  // namespace game
