#pragma once
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/scene_file.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/render_system.h"
#include "platform/render/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_system.h"
#include "tests/game/playground_setup.h"
#include "tests/player/player_fixture.h"

namespace player_test {

// The playground drawn off screen at 960 x 540 (or pictureWidth x pictureHeight). With
// SANDBOX_SCREENSHOTS naming a folder, pictures are also saved there as PNG files.
class PlaygroundPictureFixture : public ::testing::Test {
  protected:
    static constexpr int kWidth = 960;
    static constexpr int kHeight = 540;

    void SetUp() override {
        std::string error;
        static std::unique_ptr<OffscreenContext> context = OffscreenContext::Create(error);
        ASSERT_NE(context, nullptr) << "no OpenGL context for the playground pictures: " << error;
        context->MakeCurrent();
        TimeState::Get().Reset();
        Random::Seed(7);
        Log::SetStderrEnabled(false);
        Input::ResetToInitialValues();
        InputSystemManager::Instance.Reset();
        RegisterPlaygroundTypes();
        scene = std::make_unique<Scene>();
        input = &scene->AddSystem<engine::InputDevices>();
        input->SetScreenSize(pictureWidth, pictureHeight);
        scene->AddSystem<PhysicsWorld>();
        scene->AddSystem<AnimationSystem>();
        scene->AddSystem<AudioMixer>();
        scene->AddSystem<UiSystem>();
        renderer = &scene->AddSystem<RenderSystem>(pictureWidth, pictureHeight);
        ASSERT_TRUE(renderer->usable());
        scene->SetRendering(true);
        ASSERT_TRUE(SceneFile::LoadFile(*scene, "scenes/playground.json"));
    }
    void TearDown() override {
        scene.reset();
        InputSystemManager::Instance.Reset();
        Input::ResetToInitialValues();
        Log::SetStderrEnabled(true);
    }

    // Steps without drawing (drawing is slow in software) but for the last frame, which a
    // following Picture reads.
    void Seconds(float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        if (frames <= 0) {
            return;
        }
        scene->SetRendering(false);
        scene->Run(frames - 1, kFrame);
        scene->SetRendering(true);
        scene->Run(1, kFrame);
    }
    GameObject& Named(const char* name) {
        for (const auto& object : scene->objects()) {
            if (object->name() == name && !object->destroyed()) {
                return *object;
            }
        }
        throw std::runtime_error(std::string("no ") + name);
    }
    void Click(const char* button) { Named(button).GetComponent<Button>()->onClick.Invoke(); }
    // Puts the player root at `position` (the controller would undo a plain move).
    void PlacePlayer(const Vector3& position) {
        GameObject& player = Named("Player");
        player.GetComponent<CharacterController>()->SetEnabled(false);
        player.transform().SetPosition(position);
        player.GetComponent<CharacterController>()->SetEnabled(true);
    }
    // The last frame drawn, saved under `name` when asked.
    std::shared_ptr<Texture> Picture(const char* name) {
        auto picture = renderer->ReadPixels();
        if (const char* folder = std::getenv("SANDBOX_SCREENSHOTS")) {
            std::filesystem::create_directories(folder);
            EXPECT_TRUE(renderer->SaveScreenshot(std::string(folder) + "/" + name + ".png"));
        }
        return picture;
    }

    // Another size for the pictures, when a derived fixture sets it before SetUp.
    int pictureWidth = kWidth;
    int pictureHeight = kHeight;
    std::unique_ptr<Scene> scene;
    engine::InputDevices* input = nullptr;
    RenderSystem* renderer = nullptr;
};

}  // namespace player_test
