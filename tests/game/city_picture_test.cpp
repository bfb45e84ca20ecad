// The city as the player sees it: on foot on a street, driving down one, fighting the gang
// in its alley, the cover shooters in their yard, and the controls and pause menu at two
// phone shapes. With SANDBOX_SCREENSHOTS naming a folder the pictures are saved there as PNG
// files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ai/core/tarvix_ai.h"
#include "content/humanoid_outfits.h"
#include "game/city_scene.h"
#include "game/debug/ai_debugger.h"
#include "game/game_scenes.h"
#include "platform/ads/ads.h"
#include "platform/ads/house_advert_card.h"
#include "platform/animation/humanoid.h"
#include "platform/core/core.h"
#include "platform/core/inspector.h"
#include "platform/core/scene_file.h"
#include "platform/core/template.h"
#include "platform/input/input_devices.h"
#include "platform/physics/character_controller.h"
#include "platform/render/camera.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/quality.h"
#include "platform/render/render_system.h"
#include "platform/render/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/widget.h"
#include "player/input_system_manager.h"
#include "tests/game/pause_menu_picture.h"
#include "tests/game/screen_shape.h"
#include "world/build_settings.h"
#include "world/city/city_layout.h"
#include "world/pause_menu.h"
#include "world/pedestrian.h"
#include "world/settings.h"

namespace {

using namespace engine;
using Dravik::INPUTSystemManger::InputSystemManager;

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
// The olive of the gang's trousers and the shooters' jackets, lit or in shade; grass is
// greener and the sky bluer.
bool IsOlive(const Color& c) {
    return c.g > 0.12f && c.g < 0.6f && c.r > 0.75f * c.g && c.r < 1.05f * c.g && c.b < 0.7f * c.g;
}
bool IsLight(const Color& c) {
    return c.r > 0.75f && c.g > 0.75f && c.b > 0.75f;
}
bool IsDark(const Color& c) {
    return c.r < 0.3f && c.g < 0.3f && c.b < 0.35f;
}
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.max().x && b.x < a.max().x && a.y < b.max().y && b.y < a.max().y;
}

class CityPicture : public ::testing::Test {
  protected:
    static constexpr int kWidth = 960;
    static constexpr int kHeight = 540;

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
        scene->GetSystem<InputDevices>()->SetScreenSize(width, height);
        renderer = &scene->AddSystem<RenderSystem>(width, height);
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

    void Seconds(float seconds) {
        scene->Run(static_cast<int>(seconds * 60.0f + 0.5f), kPictureFrame);
    }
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
    // The player and the camera rig standing at `at`, both facing `yaw` degrees.
    void Stand(const Vector3& at, float yaw) {
        auto* controller = At("Player").GetComponent<CharacterController>();
        controller->SetEnabled(false);
        for (const char* name : {"Player", "CameraFollow"}) {
            At(name).transform().SetPosition(at);
            At(name).transform().SetRotation(Quaternion::Euler(0, yaw, 0));
        }
        controller->SetEnabled(true);
    }
    static city::CityLayout Layout() {
        city::CitySettings settings;
        settings.seed = game::kCitySeed;
        return city::GenerateCity(settings);
    }
    Rect RectOf(const std::string& path) {
        return At(path).GetComponent<Widget>()->ScreenRect(width, height);
    }
    static Color PixelAt(const Texture& picture, const Vector2& point) {
        return picture.GetPixel(static_cast<int>(point.x), static_cast<int>(point.y));
    }
    int CountIn(const Texture& picture, const Rect& rect,
                const std::function<bool(const Color&)>& test) const {
        return Count(picture, static_cast<int>(rect.x), static_cast<int>(rect.x + rect.width),
                     static_cast<int>(rect.y), static_cast<int>(rect.y + rect.height), test);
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

    static float Luminance(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
    // Mean luminance of the 9 x 9 pixels round where a world point shows.
    float LuminanceAround(const Texture& picture, const Vector3& world) const {
        const Vector3 at = Camera::main()->WorldToScreenPoint(world, width, height);
        float sum = 0;
        for (int dy = -4; dy <= 4; ++dy) {
            for (int dx = -4; dx <= 4; ++dx) {
                sum += Luminance(
                    picture.GetPixel(static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy));
            }
        }
        return sum / 81.0f;
    }

    // Another picture size, when a derived fixture sets it before SetUp.
    int width = kWidth;
    int height = kHeight;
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
    // At the default quality the player's shadow falls on the pavement by the feet, and the
    // brick walls on the right, turned from the sun, are in shade, not black.
    ASSERT_EQ(QualitySettings::GetQualityLevel(), 1);
    Vector3 away = At("Sun").transform().forward();
    away.y = 0;
    away = away.normalized();
    const Vector3 feet = At("Player").transform().position();
    const float shadow = LuminanceAround(*picture, feet + away * 0.7f);
    const float sunlit = LuminanceAround(*picture, feet + away * 3.0f);
    EXPECT_LT(shadow, sunlit * 0.7f) << "the shadow beside the feet";
    float brickRed = 0;
    const int bricks = Count(*picture, kWidth * 17 / 20, kWidth, kHeight / 2, kHeight * 4 / 5,
                             [&](const Color& c) {
                                 const bool brick = c.r > 1.4f * c.g && c.r > 1.4f * c.b;
                                 brickRed += brick ? c.r : 0.0f;
                                 return brick;
                             });
    ASSERT_GT(bricks, 2000) << "the brick walls on the right";
    EXPECT_GT(brickRed / bricks, 0.2f) << "in shade, not black";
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

// Walking up the alley to the gang: they turn on the player and the fists fly.
TEST_F(CityPicture, FightWithTheGangInTheirAlley) {
    const city::CityLayout layout = Layout();
    ASSERT_FALSE(layout.alleys.empty());
    const city::GroundRect& alley = layout.alleys.front();
    const bool alongX = alley.width() > alley.depth();
    const Vector3 centre = alley.Center(layout.settings.kerbHeight + 0.05f);
    Stand(centre - (alongX ? Vector3(5, 0, 0) : Vector3(0, 0, 5)), alongX ? 90.0f : 0.0f);
    Seconds(1.5f);
    for (int punch = 0; punch < 3; ++punch) {
        InputSystemManager::Instance->Punch();
        Seconds(0.4f);
    }
    auto picture = Picture("city_fight");
    ASSERT_TRUE(picture);
    int fighting = 0;
    for (TarvixAI* agent : scene->FindObjectsOfType<TarvixAI>()) {
        fighting += agent->gameObject().name().rfind("Melee", 0) == 0 &&
                    agent->state == TarvixAI::State::attack;
    }
    EXPECT_GE(fighting, 1) << "the gang attacks";
    EXPECT_GT(Count(*picture, kWidth / 4, 3 * kWidth / 4, 0, 2 * kHeight / 3, IsOlive), 300)
        << "the gang's olive trousers in the middle";
}

// From the edge of the yard: the shooters in olive behind the low concrete walls.
TEST_F(CityPicture, CoverShootersInTheirYard) {
    const city::CityLayout layout = Layout();
    const city::GroundRect& yard = layout.coverYard;
    Stand(yard.Center(layout.settings.kerbHeight + 0.05f) - Vector3(0, 0, yard.depth() * 0.45f),
          0.0f);
    Seconds(1.0f);
    auto picture = Picture("city_cover_yard");
    ASSERT_TRUE(picture);
    EXPECT_GT(Count(*picture, 0, kWidth, 0, 2 * kHeight / 3, IsOlive), 300)
        << "the shooters' olive jackets";
    EXPECT_GT(Count(*picture, 0, kWidth, 0, kHeight / 2, IsPaleGrey), 20000)
        << "the yard's concrete and its walls";
}

// A bench on the pavement, drawn from its model file: its wooden slats on their iron frames.
TEST_F(CityPicture, StreetPropsFromTheirModels) {
    const city::CityLayout layout = Layout();
    const city::Prop* bench = nullptr;
    for (const city::Prop& prop : layout.props) {
        const bool nearer = bench && Vector3::Distance(prop.position, layout.playerStart) <
                                         Vector3::Distance(bench->position, layout.playerStart);
        if (prop.kind == city::PropKind::Bench && (!bench || nearer)) {
            bench = &prop;
        }
    }
    ASSERT_NE(bench, nullptr);
    // Benches stand along the kerb facing into their block; the player looks at one from the
    // buildings' side, a little to its left.
    const Quaternion facing = Quaternion::Euler(0, bench->yaw, 0);
    const Vector3 front = facing * Vector3::forward();
    const Vector3 side = facing * Vector3::right();
    Stand(bench->position + front * 3.2f + side * 1.4f + Vector3(0, 0.05f, 0),
          Quaternion::LookRotation(-front).eulerAngles().y);
    Seconds(1.0f);
    auto picture = Picture("city_props");
    ASSERT_TRUE(picture);
    const Vector3 at =
        Camera::main()->WorldToScreenPoint(bench->position + Vector3(0, 0.6f, 0), width, height);
    const Rect around(at.x - 150, at.y - 80, 300, 160);
    EXPECT_GT(
        CountIn(*picture, around,
                [](const Color& c) { return c.r > 0.2f && c.r > 1.3f * c.g && c.g > 1.3f * c.b; }),
        800)
        << "the bench's wood";
    EXPECT_GT(CountIn(*picture, around, [](const Color& c) { return IsDark(c) && c.b < 0.12f; }),
              100)
        << "its iron frame";
}

class CityHudPicture : public CityPicture, public ::testing::WithParamInterface<ScreenShape> {
  protected:
    CityHudPicture() {
        width = GetParam().width;
        height = GetParam().height;
    }
    std::string Shot(const char* what) const {
        return std::string("city_") + what + GetParam().name;
    }
};

// The round controls, joystick and minimap over the street, and the pause menu over the
// dimmed game, at each shape.
TEST_P(CityHudPicture, ControlsAndMinimapThenThePauseMenu) {
    // As after the menu: the settings object came along, so the menu shows its sliders.
    Settings& settings = scene->CreateObject("Settings").AddComponent<Settings>();
    settings.drawDistance = 0.3f;
    settings.saturation = 1.0f;
    Seconds(1.0f);
    const auto hud = Picture(Shot("hud_").c_str());
    ASSERT_TRUE(hud);
    const Rect jump = RectOf("Canvas/PlayerUI/JumpButton");
    EXPECT_TRUE(IsLight(PixelAt(*hud, jump.center() + Vector2(jump.width * 0.475f, 0))))
        << "the rim of the round button";
    EXPECT_TRUE(IsDark(PixelAt(*hud, jump.center() + Vector2(jump.width * 0.35f, 0))))
        << "its dark translucent face";
    const Rect stick = RectOf("Canvas/PlayerUI/Joystick");
    EXPECT_TRUE(IsLight(PixelAt(*hud, stick.center()))) << "the joystick's thumb";
    const Rect map = RectOf("Canvas/Minimap");
    EXPECT_TRUE(IsLight(PixelAt(*hud, map.center()))) << "the player on the minimap";
    EXPECT_GT(CountIn(*hud, map, IsDark), static_cast<int>(map.width * map.height * 0.3f))
        << "the minimap's dark blocks";
    EXPECT_FALSE(Overlap(jump, stick) || Overlap(jump, map) || Overlap(stick, map));

    At("PauseCanvas").GetComponent<PauseMenu>()->Pause();
    Seconds(0.2f);
    const auto paused = Picture(Shot("pause_menu_").c_str());
    ASSERT_TRUE(paused);
    const std::string box = "PauseCanvas/PausePanel/Box/";
    game_test::ExpectPauseMenuDrawn(*hud, *paused, Vector2(width * 0.7f, height * 0.9f),
                                    RectOf(box + "ResumeButton"), RectOf(box + "MenuButton"));
    const Rect slider = RectOf(box + "SettingsGroup/DrawDistanceSlider");
    const Color fill =
        PixelAt(*paused, slider.min() + Vector2(slider.width * 0.1f, slider.height * 0.5f));
    EXPECT_TRUE(fill.b > 0.7f && fill.b > fill.r + 0.3f) << "the draw distance slider's fill";
    Settings::instance.Reset();
}

INSTANTIATE_TEST_SUITE_P(Shapes, CityHudPicture,
                         ::testing::Values(ScreenShape{1280, 720, "16x9"},
                                           ScreenShape{1170, 540, "19x9"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// F2 in the city: the agents' state labels appear over the street, and a click on one opens
// that agent in the inspector.
TEST_F(CityPicture, TheAiDebuggerShowsTheAgentsLabelsAndPicksOne) {
    Seconds(1.0f);
    const Color normal = game::AiDebugger::StateColor(TarvixAI::State::normal);
    auto isNormal = [&](const Color& c) {
        return std::abs(c.r - normal.r) < 0.1f && std::abs(c.g - normal.g) < 0.1f &&
               std::abs(c.b - normal.b) < 0.1f;
    };
    const int before = Count(*Picture("city_debugger_off"), 0, kWidth, 0, kHeight, isNormal);
    auto* input = scene->GetSystem<InputDevices>();
    input->PressKey(KeyCode::F2);
    Seconds(1.0f / 60.0f);
    input->ReleaseKey(KeyCode::F2);
    Seconds(0.3f);
    const auto& debugger = *scene->FindObjectOfType<game::AiDebugger>();
    ASSERT_TRUE(debugger.on);
    auto picture = Picture("city_debugger");
    EXPECT_GT(Count(*picture, 0, kWidth, 0, kHeight, isNormal), before + 200)
        << "the labels of the agents in view";

    const TextLabel* shown = nullptr;
    for (const auto& label : debugger.agentLabels()) {
        shown = !shown && label && label->isActiveAndEnabled() ? label.get() : shown;
    }
    ASSERT_NE(shown, nullptr) << "an agent in view has its label";
    input->MoveMouse(shown->ScreenRect(kWidth, kHeight).center());
    input->PressMouseButton(MouseButton::Left);
    Seconds(1.0f / 60.0f);
    input->ReleaseMouseButton(MouseButton::Left);
    GameObject* picked = TakeInspectionRequest();
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(shown->text.rfind(picked->name() + "  ", 0), 0u) << shown->text;
}

}  // namespace

namespace {

bool IsCivilianYellow(const Color& c) {  // the yellow civilian's shirt, lit or in shade
    return c.r > 0.35f && c.g > 0.75f * c.r && c.g < 0.95f * c.r && c.b < 0.45f * c.r;
}

// Pedestrians ahead on the pavement, on the mesh; one struck by a bullet falls: its shirt
// leaves the standing figure's place and lies by the ground.
TEST_F(CityPicture, PedestriansOnThePavementAndOneKnockedDown) {
    const city::CityLayout layout = Layout();
    Stand(layout.playerStart, layout.playerStartYaw);
    Seconds(1.0f);
    const Quaternion facing = Quaternion::Euler(0, layout.playerStartYaw, 0);
    auto walker = Template::FromFile("templates/pedestrian.json");
    std::vector<Pedestrian*> crowd;
    for (const Vector3& offset :
         {Vector3(1.5f, 0, 5), Vector3(1.2f, 0, 10), Vector3(-0.6f, 0, 16)}) {
        GameObject* made = walker->Instantiate(*scene, layout.playerStart + facing * offset,
                                               facing * Quaternion::Euler(0, 180, 0));
        content::DressFigure(*made, content::Outfit::CivilianYellow);
        crowd.push_back(made->GetComponent<Pedestrian>());
    }
    crowd.front()->walkSpeed = 0.0f;
    Seconds(0.5f);
    for (const Pedestrian* pedestrian : crowd) {
        EXPECT_TRUE(pedestrian->onNavigationMesh());
    }
    const Transform& struck = crowd.front()->transform();
    auto boxAround = [&](const Vector3& world, float half) {
        const Vector3 at = Camera::main()->WorldToScreenPoint(world, width, height);
        return Rect(at.x - half, at.y - half, 2 * half, 2 * half);
    };
    const Rect chest = boxAround(struck.position() + Vector3(0, 1.25f, 0), 25);
    const auto standing = Picture("city_pedestrians");
    const int shirtStanding = CountIn(*standing, chest, IsCivilianYellow);
    EXPECT_GT(shirtStanding, 60) << "the shirt of the pedestrian ahead";

    crowd.front()->TakePlayerHit(25.0f, Dravik::HitKind::Bullet, nullptr);
    Seconds(2.0f);
    ASSERT_TRUE(crowd.front()->down());
    const Transform& hips = *struck.Find(Humanoid::BonePath(Humanoid::Hips));
    EXPECT_LT(hips.position().y - struck.position().y, 0.5f) << "it lies on the ground";
    const auto fallen = Picture("city_pedestrian_down");
    EXPECT_LT(CountIn(*fallen, chest, IsCivilianYellow), shirtStanding / 3)
        << "no longer standing there";
    EXPECT_GT(CountIn(*fallen, boxAround(hips.position(), 40), IsCivilianYellow), 20)
        << "the shirt by the ground";
}

}  // namespace
