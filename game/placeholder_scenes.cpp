/*
 * Builds a small scene in code: a camera, a light, a ground slab and eight spinning boxes with
 * random places, colours and speeds. The Add helpers each create one object in the scene and set
 * up its components, and the Spinner component then turns its box on every update.
 */
#include "game/placeholder_scenes.h"

#include <string>

#include "platform/core/core.h"
#include "platform/core/field_codecs.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"

namespace game {
namespace {

// Turns its object at a steady rate about world up.
class Spinner : public engine::Component {
    SANDBOX_COMPONENT(Spinner, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<Spinner>& type) {
        type.Field("degreesPerSecond", &Spinner::degreesPerSecond);
    }
    float degreesPerSecond = 90.0f;  // degrees per second

    void OnUpdate() override {
        // Scaled by the frame's length so the speed does not depend on the frame rate: 90 degrees
        // per second over 0.02 s turns 1.8 degrees.
        transform().Rotate(engine::Vector3::up(), degreesPerSecond * engine::Time::deltaTime(),
                           engine::Space::World);
    }
};

engine::GameObject& AddCamera(engine::Scene& scene, const engine::Vector3& position,
                              const engine::Vector3& target) {
    engine::GameObject& camera = scene.CreateObject("Main Camera");
    camera.SetTag("MainCamera");
    camera.AddComponent<engine::Camera>();
    camera.transform().SetPosition(position);
    // Follows SetPosition because the direction is worked out from where the camera stands.
    camera.transform().LookAt(target);
    return camera;
}

void AddSun(engine::Scene& scene) {
    engine::GameObject& sun = scene.CreateObject("Sun");
    sun.AddComponent<engine::Light>();
    sun.transform().SetRotation(engine::Quaternion::Euler(50, -30, 0));
}

engine::GameObject& AddBox(engine::Scene& scene, std::string name, const engine::Vector3& position,
                           const engine::Vector3& size, const engine::Color& color) {
    engine::GameObject& box = scene.CreateObject(std::move(name));
    box.transform().SetPosition(position);
    box.transform().SetLocalScale(size);
    box.AddComponent<engine::MeshFilter>().sharedMesh = engine::Mesh::Cube();
    box.AddComponent<engine::MeshRenderer>().SetSharedMaterial(engine::Material::Create(color));
    return box;
}

}  // namespace

bool BuildPlaceholderGameScene(engine::Scene& scene) {
    AddCamera(scene, {0, 12, -30}, {0, 0, 0});
    AddSun(scene);
    // One high and centred at -0.5, the slab has its top at height 0, where the boxes centred at
    // 0.5 rest.
    AddBox(scene, "Ground", {0, -0.5f, 0}, {200, 1, 200}, engine::Color(0.3f, 0.45f, 0.25f));
    for (int i = 0; i < 8; ++i) {
        // Each box draws its position, then its colour, then its speed from the shared generator,
        // so an extra draw here would change the boxes after it.
        const engine::Vector3 position(engine::Random::Range(-20.0f, 20.0f), 0.5f,
                                       engine::Random::Range(-20.0f, 20.0f));
        const engine::Color color(engine::Random::Value(), engine::Random::Value(),
                                  engine::Random::Value());
        AddBox(scene, "Prop " + std::to_string(i), position, {1, 1, 1}, color)
            .AddComponent<Spinner>()
            .degreesPerSecond = engine::Random::Range(30.0f, 120.0f);
    }
    return true;
}

void RegisterPlaceholderComponents() {
    // Spinner is local to this file, so it has to be registered from here.
    engine::RegisterComponent<Spinner>();
}

}  // namespace game
