#pragma once
#include <stdexcept>
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/scene_file.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_system.h"
#include "tests/player/player_fixture.h"
#include "tests/game/playground_setup.h"

namespace player_test {

// The playground scene loaded headless with the engine services it uses, a seeded generator
// and fixed 1/60 s frames.
class PlaygroundScene : public ::testing::Test {
  protected:
    PlaygroundScene() {
        TimeState::Get().Reset();
        Random::Seed(7);
        Log::SetStderrEnabled(false);
        Input::ResetToInitialValues();
        InputSystemManager::Instance.Reset();
        RegisterPlaygroundTypes();
        scene.AddSystem<PhysicsWorld>();
        scene.AddSystem<AnimationSystem>();
        scene.AddSystem<AudioMixer>();
        scene.AddSystem<UiSystem>();
    }
    ~PlaygroundScene() override {
        InputSystemManager::Instance.Reset();
        Input::ResetToInitialValues();
        Log::SetStderrEnabled(true);
    }

    bool Load() { return SceneFile::LoadFile(scene, "scenes/playground.json"); }
    // The first live object of that name, active or not.
    GameObject& Named(const std::string& name) {
        for (const auto& object : scene.objects()) {
            if (object->name() == name && !object->destroyed()) {
                return *object;
            }
        }
        throw std::runtime_error("no " + name);
    }
    int CountNamed(const std::string& name) const {
        int count = 0;
        for (const auto& object : scene.objects()) {
            count += object->name() == name && !object->destroyed() ? 1 : 0;
        }
        return count;
    }
    Button& ButtonNamed(const std::string& name) { return *Named(name).GetComponent<Button>(); }
    void Click(const std::string& name) { ButtonNamed(name).onClick.Invoke(); }
    void Press(const std::string& name) { ButtonNamed(name).onPress.Invoke(); }
    void Release(const std::string& name) { ButtonNamed(name).onRelease.Invoke(); }
    void Seconds(float seconds) { scene.Run(static_cast<int>(seconds * 60.0f + 0.5f), kFrame); }
    // Turns the camera rig so that the camera under it looks at `point`, as the touch look
    // would.
    void LookAt(const Vector3& point) {
        Transform& rig = Named("CameraFollow").transform();
        const Transform& camera = Named("Main Camera").transform();
        for (int i = 0; i < 3; ++i) {
            rig.SetRotation(Quaternion::LookRotation(point - camera.position()));
        }
    }
    // Opens the weapon wheel and takes the gun of that entry.
    void TakeGun(const std::string& entry) {
        Click("WheelButton");
        Seconds(kFrame);
        Click(entry);
        Seconds(kFrame);
    }

    Scene scene;
    engine::InputDevices& input = scene.AddSystem<engine::InputDevices>();
};

}  // namespace player_test
