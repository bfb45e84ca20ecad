/*
 * Draws the playground's controls off screen and samples single pixels to see that each one looks
 * as it should. The sample points are worked out from the widgets' own screen rectangles, so they
 * follow the layout at both picture sizes. A test brings the scene into a state with clicks, a
 * touch or direct calls, lets it run for a while, takes a picture and then checks colours in it.
 */
#include <string>

#include "platform/ui/dial.h"
#include "platform/ui/virtual_joystick.h"
#include "tests/game/pause_menu_picture.h"
#include "tests/game/playground_picture.h"
#include "world/pause_menu.h"
#include "world/settings.h"

namespace player_test {
namespace {

// One set of test parameters; `name` ends up in both the picture names and the test names.
struct Shape {
    int width, height;
    const char* name;
};

// The playground's controls, minimap and pause menu drawn off screen at two phone shapes,
// checked by the colours where each control should be.
class HudPictureTest : public PlaygroundPictureFixture,
                       public ::testing::WithParamInterface<Shape> {
  protected:
    // The constructor runs before SetUp, so the size is in place before the fixture is set up and
    // before any rectangle is asked for.
    HudPictureTest() {
        pictureWidth = GetParam().width;
        pictureHeight = GetParam().height;
    }
    Rect RectOf(const char* name) {
        return Named(name).GetComponent<Widget>()->ScreenRect(pictureWidth, pictureHeight);
    }
    static Color At(const Texture& picture, const Vector2& point) {
        return picture.GetPixel(static_cast<int>(point.x), static_cast<int>(point.y));
    }
    // The point `share` of the way from a rectangle's centre to its right edge.
    static Vector2 Right(const Rect& rect, float share) {
        // With a rectangle 100 wide, a share of 0.95 lands 47.5 right of the centre, on the rim of
        // a round control, and 0.7 lands 35 out, on its face.
        return rect.center() + Vector2(rect.width * 0.5f * share, 0);
    }
    std::string Shot(const char* what) {
        return std::string("hud_") + what + "_" + GetParam().name;
    }
    // Light and Dark leave a gap between them, so a pixel of middling brightness is neither.
    static bool Light(const Color& c) { return c.r > 0.75f && c.g > 0.75f && c.b > 0.75f; }
    static bool Dark(const Color& c) { return c.r < 0.3f && c.g < 0.3f && c.b < 0.35f; }
};

TEST_P(HudPictureTest, RoundControlsJoystickAndMinimapOnFoot) {
    Seconds(0.5f);
    const auto picture = Picture(Shot("on_foot").c_str());
    const Rect jump = RectOf("JumpButton");
    EXPECT_TRUE(Light(At(*picture, Right(jump, 0.95f)))) << "the rim of the round button";
    EXPECT_TRUE(Dark(At(*picture, Right(jump, 0.7f)))) << "its dark translucent face";
    EXPECT_TRUE(Light(At(*picture, jump.center() + Vector2(0, jump.height * 0.1f))))
        << "the white icon at its centre";
    // Round: the button's rectangle corner shows the scene, not the button.
    const Color corner = At(*picture, jump.min() + Vector2(2, 2));
    // This relies on the street behind the corner being neither very bright nor very dark; moving
    // the camera or the button can upset it.
    EXPECT_FALSE(Dark(corner) || Light(corner));
    const Rect stick = RectOf("Joystick");
    EXPECT_TRUE(Light(At(*picture, Right(stick, 0.95f)))) << "the joystick's ring";
    EXPECT_TRUE(Light(At(*picture, stick.center()))) << "its thumb";
    EXPECT_TRUE(Dark(At(*picture, Right(stick, 0.75f)))) << "between thumb and ring";
    // The minimap: the player's white marker at its centre on a dark ground, the vehicles
    // parked ahead in blue.
    const Rect map = RectOf("Minimap");
    EXPECT_TRUE(Light(At(*picture, map.center()))) << "the player marker";
    EXPECT_TRUE(Dark(At(*picture, map.min() + Vector2(map.width * 0.9f, map.height * 0.1f))))
        << "the map's ground";
    // Where the markers fall depends on the parked vehicles, so the whole map is searched, and
    // more than ten pixels are wanted so that a few stray ones do not count.
    int blue = 0;
    for (int y = static_cast<int>(map.y); y < static_cast<int>(map.y + map.height); ++y) {
        for (int x = static_cast<int>(map.x); x < static_cast<int>(map.x + map.width); ++x) {
            const Color pixel = picture->GetPixel(x, y);
            blue += pixel.b > 0.8f && pixel.r < 0.5f;
        }
    }
    EXPECT_GT(blue, 10) << "the vehicle markers";
}

TEST_P(HudPictureTest, WeaponWheelIsAWheelAndAimingShowsTheCrosshair) {
    Seconds(0.2f);
    InputSystemManager::Instance->WheelOpen();
    Seconds(0.2f);
    const auto wheel = Picture(Shot("weapon_wheel").c_str());
    const Rect ring = RectOf("Wheel");
    EXPECT_TRUE(Light(At(*wheel, Right(ring, 0.95f)))) << "the wheel's rim";
    for (const char* entry : {"PistolEntry", "RifleEntry", "NoGunEntry"}) {
        const Rect at = RectOf(entry);
        // Half the ring's width is its radius, so each entry's centre must lie inside the wheel.
        EXPECT_LT(Vector2::Distance(at.center(), ring.center()), ring.width * 0.5f) << entry;
        EXPECT_TRUE(Light(At(*wheel, Right(at, 0.95f)))) << entry << "'s rim";
    }
    // The gun is taken before aiming, so the crosshair is checked with a weapon in hand.
    Click("PistolEntry");
    InputSystemManager::Instance->Aim();
    Seconds(0.5f);
    const auto aiming = Picture(Shot("aiming").c_str());
    const Rect cross = RectOf("CrossHair");
    EXPECT_TRUE(Light(At(*aiming, cross.center()))) << "the crosshair's centre dot";
    EXPECT_TRUE(Light(At(*aiming, cross.center() + Vector2(0, cross.height * 0.45f))))
        << "its upper tick";
}

TEST_P(HudPictureTest, PressedGasGlowsAndTheSpeedDialShowsTheSpeed) {
    PlacePlayer({2.0f, 0.05f, 8.0f});
    Seconds(0.5f);
    Click("DoorButton");
    Seconds(2.0f);
    const Rect gas = RectOf("GasButton");
    // The finger stays down while the picture is taken, both to keep the button lit and to bring
    // the car up to speed. The same number, 40, lifts it at the end.
    input->BeginTouch(40, gas.center());
    Seconds(3.0f);
    const auto picture = Picture(Shot("driving").c_str());
    const Color glow = At(*picture, Right(gas, 0.7f));
    // Blue must also beat red by a margin, or a white or grey pixel would pass.
    EXPECT_TRUE(glow.b > 0.5f && glow.b > glow.r + 0.15f) << "the held button glows blue";
    const Rect brake = RectOf("BrakeButton");
    EXPECT_TRUE(Dark(At(*picture, Right(brake, 0.7f)))) << "a button not held stays dark";
    // The needle points from the dial's centre at the speed the figure shows.
    const Dial& dial = *Named("SpeedDial").GetComponent<Dial>();
    // A dial still at rest would make the needle check below say little, so the car must be moving
    // first.
    EXPECT_GT(dial.value, 5.0f);
    const Rect face = RectOf("SpeedDial");
    // The angle is in degrees and is turned into radians. At 90 degrees the point sampled is
    // straight above the centre, a quarter of the face's height away, which is about halfway to
    // the edge.
    const float radians = dial.NeedleAngle() * 0.01745329f;
    const Vector2 needle =
        face.center() + Vector2(std::cos(radians), std::sin(radians)) * (face.height * 0.25f);
    const Color tip = At(*picture, needle);
    EXPECT_TRUE(tip.r > 0.8f && tip.g < 0.5f && tip.b < 0.4f) << "the orange needle";
    input->EndTouch(40);
}

TEST_P(HudPictureTest, PauseMenuDimsTheGameAndShowsItsButtons) {
    // As after the menu: the settings object came along with the values it was given.
    Settings& settings = scene->CreateObject("Settings").AddComponent<Settings>();
    settings.drawDistance = 0.3f;
    settings.saturation = 1.0f;
    Seconds(0.5f);
    const auto before = Picture(Shot("before_pause").c_str());
    Named("PauseCanvas").GetComponent<PauseMenu>()->Pause();
    Seconds(0.2f);
    const auto paused = Picture(Shot("pause_menu").c_str());
    game_test::ExpectPauseMenuDrawn(*before, *paused,
                                    Vector2(pictureWidth * 0.75f, pictureHeight * 0.75f),
                                    RectOf("ResumeButton"), RectOf("MenuButton"));
    const Rect slider = RectOf("DrawDistanceSlider");
    // Screen y grows upwards, so this places the slider above the menu button and below the resume
    // button.
    EXPECT_TRUE(slider.center().y > RectOf("MenuButton").max().y &&
                slider.max().y < RectOf("ResumeButton").min().y)
        << "the sliders sit between the two buttons";
    EXPECT_FLOAT_EQ(Named("DrawDistanceSlider").GetComponent<Slider>()->value(), 0.3f);
    // `instance` is static and outlives the test, so it is cleared by hand to keep these settings
    // from reaching the next one.
    Settings::instance.Reset();
}

INSTANTIATE_TEST_SUITE_P(Shapes, HudPictureTest,
                         ::testing::Values(Shape{960, 540, "16x9"}, Shape{1040, 480, "19x9"}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             // Googletest allows only letters, digits and underscores in these
                             // names, and no two may be alike, so a new shape needs a name such as
                             // "16x9" and not "16:9".
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace player_test
