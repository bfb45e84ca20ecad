/*
 * Prepares what a scene runs on and how it is built. InstallSystems adds the engine systems to a
 * scene, while RegisterScenes registers the component types and then one builder per build index.
 * The builders run later, inside a wrapper that resets navigation and reports progress under the
 * name from SceneCatalog. A new scene therefore needs an entry in both places, or its task reads
 * "Loading unknown".
 */
#include "game/game_scenes.h"

#include "ai/core/agent_path_prefetch.h"
#include "ai/register/register_ai_components.h"
#include "content/register_content.h"
#include "game/arena/arena_scene.h"
#include "game/arena/noise_maker.h"
#include "game/arena/sample_key_sets.h"
#include "game/city_scene.h"
#include "game/combat/player_figure_look.h"
#include "game/combat/register_combat_components.h"
#include "game/debug/ai_debugger.h"
#include "game/minimap_feed.h"
#include "game/placeholder_scenes.h"
#include "platform/ads/ads.h"
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/core/core.h"
#include "platform/core/job_system.h"
#include "platform/core/progress.h"
#include "platform/core/scene_file.h"
#include "platform/input/input.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_system.h"
#include "platform/ui/ui_system.h"
#include "player/register_player_components.h"
#include "vehicles/register_vehicle_components.h"
#include "world/build_settings.h"
#include "world/city/register_city_components.h"
#include "world/register_world_components.h"

namespace game {
namespace {
constexpr const char* kMenuScene = "scenes/menu.json";
constexpr const char* kPlaygroundScene = "scenes/playground.json";

// Registers a builder whose run is reported as the task "Loading <name>". Each scene starts
// from the default navigation settings, so one scene's choice does not carry to the next.
void RegisterScene(int buildIndex, engine::SceneBuilder builder) {
    // Captured by value, because the lambda outlives this call.
    engine::SceneList::Register(buildIndex, [buildIndex, builder](engine::Scene& scene) {
        // The scope needs a name: it lives until the builder returns, so the task covers the whole
        // load.
        engine::Progress::Scope task("Loading " + SceneName(buildIndex));
        // The reset comes before the builder, which can then set agent types of its own. A scene
        // without a navigation system is built all the same.
        if (auto* navigation = scene.GetSystem<engine::NavMeshWorld>()) {
            navigation->SetAgentTypes({engine::NavMeshBuildSettings{}});
        }
        return builder(scene);
    });
}

}  // namespace

void InstallSystems(engine::Scene& scene, bool windowed, int jobThreads) {
    // Input first: widgets and every component read this frame's input. The window adds
    // the renderer itself once its GL context exists.
    scene.AddSystem<engine::InputDevices>();
    scene.AddSystem<engine::UiSystem>();
    scene.AddSystem<engine::PhysicsWorld>(scene);
    scene.AddSystem<engine::NavMeshWorld>(scene);
    scene.AddSystem<engine::AnimationSystem>();
    scene.AddSystem<engine::AudioMixer>(windowed);
    scene.AddSystem<engine::ads::AdvertSystem>();
    // With one thread or fewer, neither the job system nor the path prefetch is added.
    if (jobThreads > 1) {
        scene.AddSystem<engine::JobSystem>(jobThreads);
        scene.AddSystem<TarvixAISpace::AgentPathPrefetch>();
    }
    scene.SetRendering(windowed);
}

// Component types go first and builders last, so the types are known by the time a builder loads a
// scene file that names them.
void RegisterScenes() {
    engine::RegisterInputComponents();
    engine::RegisterUiComponents();
    engine::RegisterPhysicsComponents();
    engine::RegisterNavigationComponents();
    engine::RegisterAnimationComponents();
    engine::RegisterAudioComponents();
    engine::RegisterRenderComponents();
    content::RegisterContent();
    RegisterPlayerComponents();
    RegisterVehicleComponents();
    RegisterAiComponents();
    RegisterWorldComponents();
    city::RegisterCityComponents();
    InstallHouseAdverts();
    RegisterPlaceholderComponents();
    RegisterCombatComponents();
    engine::RegisterComponent<NoiseMaker>();
    engine::RegisterComponent<SampleKeySets>();
    RegisterGameComponents();
    engine::RegisterComponent<AiDebugger>();
    engine::RegisterComponent<AiDebugDraw>();
    RegisterScene(
        0, [](engine::Scene& scene) { return engine::SceneFile::LoadFile(scene, kMenuScene); });
    RegisterScene(1, BuildCityScene);
    RegisterScene(2, BuildPlaceholderGameScene);
    RegisterScene(3, [](engine::Scene& scene) {
        // The figures are dressed after loading, since the file brings the objects in. A failed
        // load skips that step and reports false to the caller.
        if (!engine::SceneFile::LoadFile(scene, kPlaygroundScene)) {
            return false;
        }
        DressPlayerFigures(scene);
        return true;
    });
    RegisterScene(4, BuildArenaScene);
    RegisterScene(5, BuildAiSamplesScene);
}

void RegisterGameComponents() {
    engine::RegisterComponent<MinimapFeed>();
}

const std::vector<SceneInfo>& SceneCatalog() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<SceneInfo> catalog = {{0, "menu"},         {1, "city"},
                                                   {2, "render check"}, {3, "playground"},
                                                   {4, "arena"},        {5, "ai_samples"}};
    return catalog;
}

std::string SceneName(int buildIndex) {
    // The search goes by buildIndex and not by position, so the catalog may have gaps: 4 gives
    // "arena", and 9 gives "unknown".
    for (const SceneInfo& info : SceneCatalog()) {
        if (info.buildIndex == buildIndex) {
            return info.name;
        }
    }
    return "unknown";
}

}  // namespace game
