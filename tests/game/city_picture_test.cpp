// The city as the player sees it: on foot on a street, and driving down one. With
// SANDBOX_SCREENSHOTS naming a folder the pictures are saved there as PNG files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "game/game_scenes.h"
#include "platform/ads/ads.h"
#include "platform/ads/house_advert_card.h"
#include "platform/core/core.h"
#include "platform/core/scene_file.h"
#include "platform/input/input_devices.h"
#include "platform/physics/character_controller.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/render_system.h"
#include "platform/render/texture.h"
#include "platform/ui/button.h"
#include "player/input_system_manager.h"
#include "world/build_settings.h"

namespace {

using namespace engine;
using Dravik::INPUTSystemManger::InputSystemManager;

constexpr int kWidth = 960;
constexpr int kHeight = 540;
constexpr float kPictureFrame = 1.0f / 60.0f;

bool IsLitWindow(const Color& c) {
    return c.r > 0.8f && c.g > 0.6f && c.b < 0.7f && c.r > c.b + 0.25f;
}
bool IsAsphalt(const Color& c) {
    return c.r > 0.08f && c.r < 0.33f && std::abs(c.r - c.g) < 0.04f && std::abs(c.r - c.b) < 0.06f;
}
bool IsPaleGrey(const Color& c) {  // pavement and road paint
    return c.r > 0.45f && std::abs(c.r - c.g) < 0.05f && std::abs(c.r - c.b) < 0.08f;
}
bool IsTaxiYellow(const Color& c) {
    return c.r > 0.5f && c.g > 0.35f && c.b < 0.2f && c.r > c.b + 0.4f;
}

class CityPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        static std::unique_ptr<OffscreenContext> context = OffscreenContext::Create(error);
        ASSERT_NE(context, nullptr) << "no OpenGL context for the city pictures: " << error;
        context->MakeCurrent();
        TimeState::Get().Reset();
        Random::Seed(7);
        Log::SetStderrEnabled(false);
        BuildSettings::Set(BuildSettings::Load());
        scene = std::make_unique<Scene>();
        game::InstallSystems(*scene, /*windowed=*/false);
        scene->GetSystem<InputDevices>()->SetScreenSize(kWidth, kHeight);
        renderer = &scene->AddSystem<RenderSystem>(kWidth, kHeight);
        ASSERT_TRUE(renderer->usable());
        scene->SetRendering(true);
        game::RegisterScenes();
        ASSERT_TRUE(scene->LoadSceneNow(1));
        // Software GL draws the city slowly: frames are drawn only for the pictures.
        scene->SetRendering(false);
    }
    void TearDown() override {
        scene.reset();
        ads::Install(nullptr);
        Log::SetStderrEnabled(true);
    }

    void Seconds(float seconds) { scene->Run(static_cast<int>(seconds * 60.0f + 0.5f), kPictureFrame); }
    GameObject& At(const std::string& path) {
        GameObject* found = scene->Find(path);
        if (!found) {
            throw std::runtime_error("no " + path);
        }
        return *found;
    }
    void Click(const std::string& path) {
        At(path).GetComponent<Button>()->onClick.Invoke();
        Seconds(0.1f);
    }
    // Draws one frame and returns it, saved under `name` when asked.
    std::shared_ptr<Texture> Picture(const char* name) {
        scene->SetRendering(true);
        scene->Run(2, kPictureFrame);  // widgets that draw their values catch up in the first
        scene->SetRendering(false);
        auto picture = renderer->ReadPixels();
        if (const char* folder = std::getenv("SANDBOX_SCREENSHOTS")) {
            std::filesystem::create_directories(folder);
            EXPECT_TRUE(renderer->SaveScreenshot(std::string(folder) + "/" + name + ".png"));
        }
        return picture;
    }
    // Pixels within [x0, x1) x [y0, y1) (row 0 at the bottom) that pass `test`.
    static int Count(const Texture& picture, int x0, int x1, int y0, int y1,
                     const std::function<bool(const Color&)>& test) {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                count += test(picture.GetPixel(x, y)) ? 1 : 0;
            }
        }
        return count;
    }

    std::unique_ptr<Scene> scene;
    RenderSystem* renderer = nullptr;
};

// Standing on the pavement: buildings with lit windows above, the road with its paint to one
// side and the pavement underfoot.
TEST_F(CityPicture, OnFootOnAStreet) {
    Seconds(2.0f);
    auto picture = Picture("city_street");
    ASSERT_TRUE(picture);
    EXPECT_GT(Count(*picture, 0, kWidth, kHeight / 2, kHeight, IsLitWindow), 300)
        << "lit windows in the upper half";
    EXPECT_GT(Count(*picture, kWidth / 2, kWidth, 0, kHeight / 2, IsAsphalt), 5000)
        << "the road in the lower right";
    EXPECT_GT(Count(*picture, 0, kWidth, 0, kHeight / 3, IsPaleGrey), 20000)
        << "the pavement underfoot";
}

// A taxi from the phone, taken and driven down the street beside the start.
TEST_F(CityPicture, DrivingDownAStreet) {
    Seconds(1.0f);
    Click("PhoneCanvas/PhoneButton");
    for (char digit : std::string("4000")) {
        Click(std::string("PhoneCanvas/DialPad/Key ") + digit);
    }
    Click("PhoneCanvas/DialPad/Key Dial");
    if (GameObject* advert = scene->Find("House Advert")) {
        advert->GetComponent<ads::HouseAdvertCard>()->Close();
    }
    Click("PhoneCanvas/PhoneButton");
    Seconds(1.5f);
    GameObject& taxi = At("Taxi");
    GameObject& player = At("Player");
    const Transform& door = *taxi.transform().Find("RightDoor");
    player.GetComponent<CharacterController>()->SetEnabled(false);
    player.transform().SetPosition(door.position() + taxi.transform().right() * 1.2f -
                                   Vector3(0, door.position().y, 0));
    player.GetComponent<CharacterController>()->SetEnabled(true);
    Seconds(0.5f);
    Click("Canvas/DoorButton");
    Seconds(2.0f);
    const Vector3 start = taxi.transform().position();
    InputSystemManager::Instance->AccelerationPress();
    Seconds(1.5f);
    auto picture = Picture("city_driving");
    InputSystemManager::Instance->AccelerationUnPressed();
    ASSERT_TRUE(picture);
    EXPECT_GT(Vector3::Distance(taxi.transform().position(), start), 5.0f) << "it drove";
    EXPECT_GT(Count(*picture, kWidth / 3, 2 * kWidth / 3, 0, kHeight / 2, IsTaxiYellow), 2000)
        << "the taxi in the lower middle";
    EXPECT_GT(Count(*picture, 0, kWidth, 0, kHeight / 2, IsAsphalt), 10000) << "on the road";
    EXPECT_GT(Count(*picture, 0, kWidth, kHeight / 2, kHeight, IsLitWindow), 100)
        << "buildings along the street";
}

}  // namespace
