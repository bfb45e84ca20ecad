#include <SDL.h>

#include <cmath>
#include <limits>

#include "platform/core/display_metrics.h"
#include "platform/input/sdl_input_feed.h"
#include "tests/platform/ui/ui_fixture.h"

#if defined(SANDBOX_ANDROID_PATHS)
#include <jni.h>
extern "C" JNIEXPORT void JNICALL Java_org_sandbox_game_SandboxActivity_nativeSetDisplayMetrics(
    JNIEnv*, jclass, jfloat dotsPerInch, jint left, jint top, jint right, jint bottom);
#endif

namespace engine::testing {
namespace {

// The display's density and safe area as the platform hook injects them.
class DisplayTest : public UiTest {
  protected:
    ~DisplayTest() override { DisplayMetrics::Reset(); }
    static void Inject(float dotsPerInch, SafeAreaInsets insets) {
        DisplayMetrics metrics;
        metrics.dotsPerInch = dotsPerInch;
        metrics.safeArea = insets;
        DisplayMetrics::Set(metrics);
    }
    // A 200 x 100 widget in the bottom-left corner and one in the top-right, 20 units in.
    Widget& Corner(const char* name, const Vector2& corner) {
        GameObject& object = scene.CreateObject(name, &canvas.transform());
        Widget& widget = object.AddComponent<Widget>();
        widget.anchorMin = widget.anchorMax = widget.pivot = corner;
        widget.sizeDelta = Vector2(200, 100);
        const Vector2 inwards(corner.x > 0.5f ? -20.0f : 20.0f, corner.y > 0.5f ? -20.0f : 20.0f);
        object.transform().SetLocalPosition(Vector3(inwards.x, inwards.y, 0));
        return widget;
    }
};

TEST_F(DisplayTest, SafeAreaKeepsCornerWidgetsClearOfTheNotchAndBars) {
    Widget& stick = Corner("Stick", {0, 0});
    Widget& guns = Corner("Guns", {1, 1});
    // A notch of 120 px on the left and a bar of 60 px at the bottom, on the reference screen.
    Inject(0, {120, 0, 0, 60});
    const Canvas& root = *canvas.GetComponent<Canvas>();
    const float scale = root.ScaleFactor(1920, 1080);
    EXPECT_NEAR(scale, std::sqrt((1800.0f / 1920.0f) * (1020.0f / 1080.0f)), 1e-4f);
    const Rect left = stick.ScreenRect(1920, 1080);
    EXPECT_NEAR(left.x, 120 + 20 * scale, 1e-2f);
    EXPECT_NEAR(left.y, 60 + 20 * scale, 1e-2f);
    const Rect right = guns.ScreenRect(1920, 1080);
    EXPECT_NEAR(right.x + right.width, 1920 - 20 * scale, 1e-2f);
    EXPECT_NEAR(right.y + right.height, 1080 - 20 * scale, 1e-2f);
    // Touches find the widget where it is drawn.
    EXPECT_EQ(ui.HitTest(scene, left.center(), 1920, 1080), &stick);
    EXPECT_EQ(ui.HitTest(scene, Vector2(30, 30), 1920, 1080), nullptr);

    canvas.GetComponent<Canvas>()->respectSafeArea = false;  // a full-screen backdrop
    EXPECT_NEAR(stick.ScreenRect(1920, 1080).x, 20, 1e-3f);
}

TEST_F(DisplayTest, InsetsThatLeaveNoRoomAndBadValuesAreIgnored) {
    Widget& stick = Corner("Stick", {0, 0});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Inject(nan, {1000, 1000, -5, nan});
    const DisplayMetrics stored = DisplayMetrics::Current();
    EXPECT_EQ(stored.dotsPerInch, 0.0f);
    EXPECT_EQ(stored.safeArea.top, 0.0f);
    EXPECT_EQ(stored.safeArea.bottom, 0.0f);
    // Left and right together cover the 1920 px screen: the canvas keeps its width.
    EXPECT_NEAR(stick.ScreenRect(1920, 1080).x, 20, 1e-3f);
    EXPECT_NEAR(stick.ScaleFactor(1920, 1080), 1.0f, 1e-5f);
}

TEST_F(DisplayTest, DenseSmallScreensKeepControlsAFingerWide) {
    Widget& stick = Corner("Stick", {0, 0});
    const struct {
        float dotsPerInch;
        int width, height;
        float scale;
    } cases[] = {
        {0, 1280, 720, 2.0f / 3.0f},            // density unknown: by size alone
        {96, 1280, 720, 2.0f / 3.0f},           // a desktop monitor: size already suffices
        {320, 1280, 720, 0.06f * 320 / 25.4f},  // a 4.6-inch phone: the physical minimum
        {420, 2400, 1080, 1.1180f},             // a large phone: by size again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dotsPerInch);
        Inject(c.dotsPerInch, {});
        EXPECT_NEAR(stick.ScaleFactor(c.width, c.height), c.scale, 1e-3f);
        const float millimetres = stick.ScreenRect(c.width, c.height).height /
                                  (c.dotsPerInch > 0 ? c.dotsPerInch : 96.0f) * 25.4f;
        if (c.dotsPerInch > 100) {
            EXPECT_GE(millimetres, 100 * 0.06f - 1e-3f);  // 100 units, at least 6 mm
        }
    }
}

#if defined(SANDBOX_ANDROID_PATHS)
TEST_F(DisplayTest, AndroidHookStoresDensityAndInsets) {
    Java_org_sandbox_game_SandboxActivity_nativeSetDisplayMetrics(nullptr, nullptr, 440.0f, 96, 0,
                                                                  0, 48);
    const DisplayMetrics stored = DisplayMetrics::Current();
    EXPECT_EQ(stored.dotsPerInch, 440.0f);
    EXPECT_EQ(stored.safeArea.left, 96.0f);
    EXPECT_EQ(stored.safeArea.bottom, 48.0f);
    EXPECT_EQ(stored.safeArea.right, 0.0f);
}
#endif

// SDL's touch events as a phone sends them, in an 800 x 600 window: each finger keeps its
// own widget by its id, also when two touch devices number their fingers alike.
class SdlTouchTest : public UiTest {
  protected:
    SdlTouchTest() { input.SetScreenSize(800, 600); }
    void Finger(Uint32 type, SDL_TouchID device, SDL_FingerID finger, float x, float y) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.touchId = device;
        event.tfinger.fingerId = finger;
        event.tfinger.x = x;  // SDL: 0..1 of the window, y from the top
        event.tfinger.y = y;
        feed.Feed(input, &event, 800, 600);
    }
    SdlInputFeed feed;
};

TEST_F(SdlTouchTest, FingersPressTheirOwnControlsAndLiftIndependently) {
    canvas.GetComponent<Canvas>()->referenceResolution = Vector2(800, 600);
    GameObject& base = scene.CreateObject("Joystick", &canvas.transform());
    VirtualJoystick& stick = base.AddComponent<VirtualJoystick>();
    stick.anchorMin = stick.anchorMax = Vector2(0, 0);
    stick.sizeDelta = Vector2(200, 200);
    base.transform().SetLocalPosition(Vector3(150, 150, 0));
    stick.thumb = Handle<Transform>(&scene.CreateObject("Thumb", &base.transform()).transform());
    Button& jump = Place<Button>("Jump", 700, 100, 100, 100);
    Button& fire = Place<Button>("Fire", 700, 250, 100, 100);

    Finger(SDL_FINGERDOWN, 1, 0, 150.0f / 800, 450.0f / 600);  // the joystick's centre
    Finger(SDL_FINGERDOWN, 1, 1, 700.0f / 800, 500.0f / 600);  // jump
    Finger(SDL_FINGERDOWN, 2, 0, 700.0f / 800, 350.0f / 600);  // fire, from a second device
    Frame();
    EXPECT_TRUE(stick.tracking());
    EXPECT_EQ(jump.pressCount(), 1);
    EXPECT_EQ(fire.pressCount(), 1);
    EXPECT_EQ(Input::touchCount(), 3);

    // The stick's finger moves right while the others hold.
    Finger(SDL_FINGERMOTION, 1, 0, 200.0f / 800, 450.0f / 600);
    Frame();
    EXPECT_NEAR(stick.raw().x, 0.5f, 1e-3f);
    EXPECT_EQ(jump.pressCount(), 1);

    Finger(SDL_FINGERUP, 1, 1, 700.0f / 800, 500.0f / 600);
    Frame();
    EXPECT_EQ(jump.pressCount(), 0);
    EXPECT_EQ(fire.pressCount(), 1);  // device 2's finger 0 is not device 1's
    EXPECT_TRUE(stick.tracking());
    Finger(SDL_FINGERUP, 1, 0, 200.0f / 800, 450.0f / 600);
    Finger(SDL_FINGERUP, 2, 0, 700.0f / 800, 350.0f / 600);
    Frame();
    EXPECT_FALSE(stick.tracking());
    EXPECT_EQ(fire.pressCount(), 0);
}

}  // namespace
}  // namespace engine::testing
