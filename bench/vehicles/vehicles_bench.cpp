/*
 * Times two costs of cars built from the template file: denting one car's meshes, and stepping a
 * scene full of driven cars. Each benchmark registers the component types, resets the clock and
 * reseeds the random generator, so that its scene starts alike whichever ran before. The scene
 * then runs a little untimed, which keeps start-up work out of the loop. Throttle input is static
 * rather than part of a scene, so the driving benchmark resets it on both sides of its run.
 */
#include <benchmark/benchmark.h>

#include "content/register_content.h"
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/core/core.h"
#include "platform/core/scene_file.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/render_system.h"
#include "player/input_system.h"
#include "vehicles/automatic_brakes.h"
#include "vehicles/car_controller.h"
#include "vehicles/damage.h"
#include "vehicles/register_vehicle_components.h"

namespace {

using namespace engine;
using Input = Dravik::InputSystem::InputSystem;

// Has to run before a template is loaded. The benchmark library may call one benchmark function
// several times, so these registrations are repeated within one process.
void RegisterEverything() {
    RegisterPhysicsComponents();
    RegisterAnimationComponents();
    RegisterAudioComponents();
    content::RegisterContent();
    RegisterRenderComponents();
    RegisterVehicleComponents();
    SceneFile::SetDataRoot(VEHICLES_DATA_DIR);
    Log::SetStderrEnabled(false);
}

// One contact's denting of the car template's body and lamps (every vertex tested).
void BM_DentCarBody(benchmark::State& state) {
    RegisterEverything();
    TimeState::Get().Reset();
    Random::Seed(3);
    Scene scene;
    scene.AddSystem<PhysicsWorld>();
    scene.AddSystem<AnimationSystem>();
    scene.AddSystem<AudioMixer>();
    GameObject& car = *Template::FromFile("templates/car.json")
                           ->Instantiate(scene, Vector3::zero(), Quaternion::identity());
    Damage& damage = *car.GetComponent<Damage>();
    damage.maxMoveDelta = 0.0f;  // the same work each time without changing the mesh
    scene.Run(1);
    for (auto _ : state) {
        damage.OnMeshForce(Vector3(0.9f, 0.2f, 1.5f), 0.5f);
        // Makes the compiler treat the dented vertices as read, so it can't drop the stores.
        benchmark::ClobberMemory();
    }
    size_t vertices = 0;
    for (const Handle<MeshFilter>& filter : damage.meshfilters) {
        vertices += filter->mesh()->vertices.size();
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_DentCarBody);

// A frame of N template cars driving on a slab with the throttle held: controllers, wheels,
// physics and effects together.
void BM_DriveCars(benchmark::State& state) {
    RegisterEverything();
    TimeState::Get().Reset();
    Random::Seed(3);
    Input::ResetToInitialValues();
    Scene scene;
    scene.AddSystem<PhysicsWorld>();
    scene.AddSystem<AnimationSystem>();
    scene.AddSystem<AudioMixer>();
    GameObject& ground = scene.CreateObject("Ground");
    // Half the slab's thickness below zero puts its top at y = 0.
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().SetSize({2000, 1, 2000});
    std::shared_ptr<Template> carTemplate = Template::FromFile("templates/car.json");
    const int cars = static_cast<int>(state.range(0));
    // Rows of ten, 6 m apart in x and 12 m in z, by integer division: car 23 stands at x = -12, z
    // = -876. Starting near the slab's -z edge, at -1000, leaves the length of it ahead.
    for (int i = 0; i < cars; ++i) {
        GameObject* car = carTemplate->Instantiate(
            scene,
            Vector3(static_cast<float>(i % 10) * 6.0f - 30.0f, 1.0f, (i / 10) * 12.0f - 900.0f),
            Quaternion::identity());
        car->GetComponent<AutomaticBrakes>()->SetEnabled(false);
        car->GetComponent<Dravik::CarController::CarController>()->SetEnabled(true);
    }
    Input::Accelerator = 1.0f;
    scene.Run(60);
    for (auto _ : state) {
        scene.Step(1.0f / 60.0f);
    }
    Input::ResetToInitialValues();
    state.counters["cars"] = cars;
}
// Ten seconds of driving, so the cars stay on the slab.
BENCHMARK(BM_DriveCars)->Arg(1)->Arg(20)->Arg(100)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
