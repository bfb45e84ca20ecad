// The main menu as the player sees it at each phone shape: the turntable car stands in clear
// space, whole on the screen, with no button, title letter or settings panel over it, and no
// two controls cover each other. With SANDBOX_SCREENSHOTS naming a folder each shape is saved
// there as menu_<shape>.png.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widget.h"
#include "tests/game/game_scene_picture.h"
#include "tests/game/screen_shape.h"
#include "tests/world/world_fixture.h"
#include "world/gr_cam_rotate.h"

namespace world_test {
namespace {

// The car's yellow paint, lit or in shade; not the orange or blue of any button.
bool IsCarPaint(const Color& c) {
    return c.r > 0.3f && c.g > 0.6f * c.r && c.g < 0.95f * c.r && c.b < 0.4f * c.g;
}

bool RectsOverlap(const Rect& a, const Rect& b) {
    return a.x < b.max().x && b.x < a.max().x && a.y < b.max().y && b.y < a.max().y;
}

class MenuPicture : public ::testing::TestWithParam<ScreenShape> {
  protected:
    void SetUp() override {
        StartGameScenePicture(picture, width(), height());
        scene = picture.scene.get();
        renderer = picture.renderer;
        ASSERT_TRUE(scene->LoadSceneNow(0));
        scene->Run(2, kFrame);
    }
    void TearDown() override { EndGameScenePicture(picture); }
    int width() const { return GetParam().width; }
    int height() const { return GetParam().height; }
    GameObject& At(const std::string& path) {
        GameObject* found = scene->Find(path);
        if (!found) {
            throw std::runtime_error("no " + path);
        }
        return *found;
    }
    Rect RectOf(const std::string& path) {
        return At(path).GetComponent<Widget>()->ScreenRect(width(), height());
    }
    // One frame drawn with the turntable held at `degrees`, with or without the menu's canvas.
    std::shared_ptr<Texture> Draw(float degrees, bool withCanvas) {
        GameObject& turntable = At("Turntable");
        turntable.GetComponent<GRCamRotate>()->SetEnabled(false);
        turntable.transform().SetLocalRotation(Quaternion::Euler(0, degrees, 0));
        At("Canvas").GetComponent<Canvas>()->SetEnabled(withCanvas);
        scene->SetRendering(true);
        scene->Run(1, kFrame);
        scene->SetRendering(false);
        return renderer->ReadPixels();
    }

    GameScenePicture picture;
    Scene* scene = nullptr;
    RenderSystem* renderer = nullptr;
};

// Broadside, three-quarter and nose-on: the turntable shows every one of them in turn.
TEST_P(MenuPicture, TheTurntableCarIsWholeAndUncoveredAtEveryTurn) {
    for (const float degrees : {0.0f, 45.0f, 90.0f, 135.0f}) {
        SCOPED_TRACE("turntable at " + std::to_string(degrees) + " degrees");
        const auto menu = Draw(degrees, true);
        const auto carAlone = Draw(degrees, false);
        int paint = 0, covered = 0, onTheEdge = 0;
        for (int y = 0; y < height(); ++y) {
            for (int x = 0; x < width(); ++x) {
                if (!IsCarPaint(carAlone->GetPixel(x, y))) {
                    continue;
                }
                ++paint;
                covered += IsCarPaint(menu->GetPixel(x, y)) ? 0 : 1;
                onTheEdge += x < 2 || y < 2 || x >= width() - 2 || y >= height() - 2;
            }
        }
        EXPECT_GT(paint, width() * height() / 200) << "the car is in view and not a speck";
        EXPECT_EQ(covered, 0) << "car pixels under a control, the title or the settings panel";
        EXPECT_EQ(onTheEdge, 0) << "the car runs off the screen";
    }
    if (const char* folder = std::getenv("SANDBOX_SCREENSHOTS")) {
        std::filesystem::create_directories(folder);
        Draw(30.0f, true);
        EXPECT_TRUE(
            renderer->SaveScreenshot(std::string(folder) + "/menu_" + GetParam().name + ".png"));
    }
}

TEST_P(MenuPicture, ControlsStayOnScreenAndApart) {
    const std::vector<std::string> controls = {
        "Canvas/Title", "Canvas/Play",      "Canvas/StudioPage",
        "Canvas/Arena", "Canvas/AiSamples", "Canvas/SettingsPanel",
    };
    const Rect screen(0, 0, static_cast<float>(width()), static_cast<float>(height()));
    for (size_t i = 0; i < controls.size(); ++i) {
        const Rect a = RectOf(controls[i]);
        EXPECT_TRUE(screen.Contains(a.min()) && screen.Contains(a.max()))
            << controls[i] << " leaves the screen";
        for (size_t j = i + 1; j < controls.size(); ++j) {
            EXPECT_FALSE(RectsOverlap(a, RectOf(controls[j])))
                << controls[i] << " covers " << controls[j];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, MenuPicture,
                         ::testing::Values(ScreenShape{1280, 720, "16x9"},
                                           ScreenShape{1170, 540, "19x9"},
                                           ScreenShape{1024, 768, "4x3"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace world_test
