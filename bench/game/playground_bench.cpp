// Frame cost of the playground scene run headless: the player walking with the control panel,
// on-foot controller, camera and the parked vehicles; and the gun rig firing bullets into a wall.
#include <benchmark/benchmark.h>

#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/core/core.h"
#include "platform/core/mesh.h"
#include "platform/core/scene_file.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render_system.h"
#include "platform/ui/ui_system.h"
#include "player/input_system.h"
#include "player/input_system_manager.h"
#include "player/register_player_components.h"
#include "tests/game/playground_setup.h"
#include "vehicles/register_vehicle_components.h"

namespace {

using namespace engine;
using Input = Dravik::InputSystem::InputSystem;

// One playground, stepped at 1/60 s; `aimAndFire` holds the fire button (eight shots a second).
void RunPlayground(benchmark::State& state, bool aimAndFire) {
    TimeState::Get().Reset();
    Random::Seed(7);
    Log::SetStderrEnabled(false);
    Input::ResetToInitialValues();
    Dravik::INPUTSystemManger::InputSystemManager::Instance.Reset();
    RegisterPlaygroundTypes();
    Scene scene;
    engine::InputDevices& input = scene.AddSystem<engine::InputDevices>();
    scene.AddSystem<PhysicsWorld>();
    scene.AddSystem<AnimationSystem>();
    scene.AddSystem<AudioMixer>();
    scene.AddSystem<UiSystem>();
    if (!SceneFile::LoadFile(scene, "scenes/playground.json")) {
        state.SkipWithError("the playground did not load");
        return;
    }
    scene.Run(30, 1.0f / 60.0f);
    input.PressKey(KeyCode::W);
    if (aimAndFire) {
        Input::Holster = false;
        Input::GunHold = true;
        Dravik::INPUTSystemManger::InputSystemManager::Instance->Shoot();
    }
    for (auto _ : state) {
        scene.Step(1.0f / 60.0f);
    }
    state.counters["objects"] = static_cast<double>(scene.objects().size());
    Log::SetStderrEnabled(true);
}

void BM_PlaygroundWalking(benchmark::State& state) {
    RunPlayground(state, false);
}
void BM_PlaygroundFiring(benchmark::State& state) {
    RunPlayground(state, true);
}

BENCHMARK(BM_PlaygroundWalking)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(BM_PlaygroundFiring)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace
