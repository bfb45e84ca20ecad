#include "game/placeholder_scenes.h"

#include <string>

#include "platform/core/core.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text_label.h"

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
        transform().Rotate(engine::Vector3::up(), degreesPerSecond * engine::Time::deltaTime(),
                           engine::Space::World);
    }
};

// The menu's button handler: loads the game scene.
class MenuActions : public engine::Component {
    SANDBOX_COMPONENT(MenuActions, engine::Component)

  public:
    static void Describe(engine::TypeBuilder<MenuActions>& type) {
        type.Operation("Play", &MenuActions::Play);
    }
    void Play() { scene().LoadScene(1); }
};

engine::GameObject& AddCamera(engine::Scene& scene, const engine::Vector3& position,
                              const engine::Vector3& target) {
    engine::GameObject& camera = scene.CreateObject("Main Camera");
    camera.SetTag("MainCamera");
    camera.AddComponent<engine::Camera>();
    camera.transform().SetPosition(position);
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

bool BuildMenuScene(engine::Scene& scene) {
    AddCamera(scene, {0, 1.5f, -4}, {0, 0.5f, 0});
    AddSun(scene);
    AddBox(scene, "Cube", {0, 0.5f, 0}, {1, 1, 1}, engine::Color(0.9f, 0.5f, 0.1f))
        .AddComponent<Spinner>();

    engine::GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject& title = scene.CreateObject("Title", &canvas.transform());
    engine::TextLabel& titleText = title.AddComponent<engine::TextLabel>();
    titleText.text = "Sandbox";
    titleText.fontSize = 96.0f;
    titleText.anchorMin = titleText.anchorMax = {0.5f, 0.85f};
    titleText.sizeDelta = {800, 140};

    engine::GameObject& play = scene.CreateObject("Play", &canvas.transform());
    MenuActions& actions = play.AddComponent<MenuActions>();
    engine::Button& button = play.AddComponent<engine::Button>();
    button.anchorMin = button.anchorMax = {0.5f, 0.2f};
    button.sizeDelta = {360, 120};
    button.color = engine::Color(0.2f, 0.5f, 0.9f);
    button.onClick.AddBinding(engine::Handle<engine::Component>(&actions), "Play");
    engine::GameObject& label = scene.CreateObject("Label", &play.transform());
    engine::TextLabel& labelText = label.AddComponent<engine::TextLabel>();
    labelText.text = "Play";
    labelText.fontSize = 64.0f;
    labelText.anchorMin = {0, 0};
    labelText.anchorMax = {1, 1};
    labelText.raycastTarget = false;
    return true;
}

bool BuildPlaceholderGameScene(engine::Scene& scene) {
    AddCamera(scene, {0, 12, -30}, {0, 0, 0});
    AddSun(scene);
    AddBox(scene, "Ground", {0, -0.5f, 0}, {200, 1, 200}, engine::Color(0.3f, 0.45f, 0.25f));
    for (int i = 0; i < 8; ++i) {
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
    engine::RegisterComponent<Spinner>();
    engine::RegisterComponent<MenuActions>();
}

}  // namespace game
