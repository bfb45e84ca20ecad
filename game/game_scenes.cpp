#include "game/game_scenes.h"

#include "ai/core/register_ai_components.h"
#include "platform/animation/animation.h"
#include "platform/audio/audio.h"
#include "platform/core/core.h"
#include "platform/core/scene_file.h"
#include "platform/input/input.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/ui_system.h"

namespace game {
namespace {

// Turns its object at a steady rate: the placeholder scene's only behaviour.
class Spinner : public engine::Component {
    SANDBOX_COMPONENT(Spinner, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<Spinner>& type) {
        type.Field("degreesPerSecond", &Spinner::degreesPerSecond);
    }
    float degreesPerSecond = 90.0f;  // degrees per second about world up

    void OnUpdate() override {
        transform().Rotate(engine::Vector3::up(), degreesPerSecond * engine::Time::deltaTime(),
                           engine::Space::World);
    }
};

bool BuildPlaceholder(engine::Scene& scene) {
    engine::GameObject& ground = scene.CreateObject("Ground");
    ground.transform().SetLocalScale({200, 1, 200});
    for (int i = 0; i < 8; ++i) {
        engine::GameObject& prop = scene.CreateObject("Prop " + std::to_string(i));
        prop.transform().SetPosition(
            {engine::Random::Range(-20.0f, 20.0f), 0.5f, engine::Random::Range(-20.0f, 20.0f)});
        prop.AddComponent<Spinner>().degreesPerSecond = engine::Random::Range(30.0f, 120.0f);
    }
    return true;
}

}  // namespace

void InstallSystems(engine::Scene& scene, bool windowed) {
    scene.SetRendering(windowed);
}

void RegisterScenes() {
    engine::SceneFile::SetDataRoot(SANDBOX_DATA_DIR);
    engine::RegisterInputComponents();
    engine::RegisterUiComponents();
    engine::RegisterPhysicsComponents();
    engine::RegisterNavigationComponents();
    engine::RegisterAnimationComponents();
    engine::RegisterAudioComponents();
    engine::AudioSynth::RegisterDemoClips();
    RegisterAiComponents();
    engine::RegisterComponent<Spinner>();
    engine::SceneList::Register(0, BuildPlaceholder);
    engine::SceneList::Register(1, BuildPlaceholder);
}

}  // namespace game
