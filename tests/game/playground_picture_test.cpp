#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/audio/audio.h"
#include "platform/core/mesh.h"
#include "platform/core/scene_file.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/render_system.h"
#include "platform/render/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_system.h"
#include "tests/player/player_fixture.h"
#include "tests/game/playground_setup.h"
#include "vehicles/register_vehicle_components.h"

namespace player_test {
namespace {

// The playground drawn off screen: on foot, aiming, driving and in the cinematic view. Each
// picture must show more than one colour; with SANDBOX_SCREENSHOTS naming a folder, the
// pictures are also saved there as PNG files.
class PlaygroundPictureTest : public ::testing::Test {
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
        input->SetScreenSize(kWidth, kHeight);
        scene->AddSystem<PhysicsWorld>();
        scene->AddSystem<AnimationSystem>();
        scene->AddSystem<AudioMixer>();
        scene->AddSystem<UiSystem>();
        renderer = &scene->AddSystem<RenderSystem>(kWidth, kHeight);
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

    void Seconds(float seconds) { scene->Run(static_cast<int>(seconds * 60.0f + 0.5f), kFrame); }
    GameObject& Named(const char* name) {
        for (const auto& object : scene->objects()) {
            if (object->name() == name && !object->destroyed()) {
                return *object;
            }
        }
        throw std::runtime_error(std::string("no ") + name);
    }
    // Checks the last frame shows a picture, not one flat colour, and saves it when asked.
    void Picture(const char* name) {
        const auto picture = renderer->ReadPixels();
        ASSERT_TRUE(picture);
        const Color corner = picture->GetPixel(0, 0);
        int different = 0;
        for (int y = 0; y < kHeight; y += 9) {
            for (int x = 0; x < kWidth; x += 9) {
                const Color pixel = picture->GetPixel(x, y);
                different += std::abs(pixel.r - corner.r) + std::abs(pixel.g - corner.g) > 0.1f;
            }
        }
        EXPECT_GT(different, 200) << name;
        if (const char* folder = std::getenv("SANDBOX_SCREENSHOTS")) {
            std::filesystem::create_directories(folder);
            EXPECT_TRUE(renderer->SaveScreenshot(std::string(folder) + "/" + name + ".png"));
        }
    }

    std::unique_ptr<Scene> scene;
    engine::InputDevices* input = nullptr;
    RenderSystem* renderer = nullptr;
};

TEST_F(PlaygroundPictureTest, OnFootAimingDrivingAndCinematic) {
    Seconds(1.0f);
    Picture("playground_on_foot");
    InputSystemManager& panel = *InputSystemManager::Instance;
    Named("PistolEntry").GetComponent<Button>()->onClick.Invoke();
    panel.Aim();
    Seconds(1.0f);
    Picture("playground_aiming");
    panel.Aim();
    GameObject& player = Named("Player");
    player.GetComponent<CharacterController>()->SetEnabled(false);
    player.transform().SetPosition({2.0f, 0.05f, 8.0f});
    player.GetComponent<CharacterController>()->SetEnabled(true);
    Seconds(0.5f);
    Named("DoorButton").GetComponent<Button>()->onClick.Invoke();
    Seconds(2.0f);
    panel.AccelerationPress();
    Seconds(3.0f);
    Picture("playground_driving");
    panel.CinematicView();
    Seconds(1.0f);  // the first shot: ahead of the car, looking back
    Picture("playground_cinematic");
}

}  // namespace
}  // namespace player_test
