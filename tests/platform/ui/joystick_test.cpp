/*
 * Feeds touches to a virtual joystick and checks the raw and smoothed axes it publishes through
 * VirtualInput, along with the position of its thumb. Touches are queued on the input first and
 * take effect when a frame runs, so a begin and a move may share one frame. Offsets are in canvas
 * units and are divided by the movement range of 100 to give an axis value.
 */
#include "ui_fixture.h"

namespace engine::testing {
namespace {

class JoystickTest : public UiTest {
  protected:
    JoystickTest() {
        stick.thumb = &thumbObject.transform();
        stick.movementRange = 100;
        stick.deadZone = 0.2f;
        stick.smoothSpeed = 6;
    }
    // Must stay declared before the thumb, whose initializer uses the stick's transform as its
    // parent.
    VirtualJoystick& stick = Place<VirtualJoystick>("Joystick", 300, 300, 300, 300);
    GameObject& thumbObject = scene.CreateObject("Thumb", &stick.transform());
};

TEST_F(JoystickTest, RawAxesFollowTheFingerAndSmoothedOnesCatchUp) {
    input.BeginTouch(1, {300, 300});
    Frame();
    input.MoveTouch(1, {350, 300});
    Frame();
    EXPECT_FLOAT_EQ(VirtualInput::GetAxisRaw("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), 0.1f);  // 6 per second for 1/60 s
    EXPECT_EQ(thumbObject.transform().localPosition(), Vector3(50, 0, 0));
    // At 0.1 a frame the smoothed axis needs five frames to reach 0.5, so ten are enough.
    scene.Run(10);
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(VirtualInput::GetAxis("Vertical"), 0.0f);
}

TEST_F(JoystickTest, OffsetsAreMeasuredInCanvasUnitsOnAScaledScreen) {
    input.SetScreenSize(960, 540);  // half the reference size: 2 canvas units a pixel
    const Rect base = stick.ScreenRect(960, 540);
    ASSERT_FLOAT_EQ(base.width, 150);
    input.BeginTouch(1, base.center());
    // 25 pixels down are 50 canvas units, half the movement range, hence -0.5.
    input.MoveTouch(1, base.center() + Vector2(0, -25));
    Frame();
    EXPECT_FLOAT_EQ(VirtualInput::GetAxisRaw("Vertical"), -0.5f);
    EXPECT_EQ(thumbObject.transform().localPosition(), Vector3(0, -50, 0));
}

TEST_F(JoystickTest, ThumbStopsAtTheMovementRange) {
    input.BeginTouch(1, {300, 300});
    input.MoveTouch(1, {300, 700});
    Frame();
    EXPECT_EQ(thumbObject.transform().localPosition(), Vector3(0, 100, 0));
    EXPECT_FLOAT_EQ(VirtualInput::GetAxisRaw("Vertical"), 1.0f);
}

TEST_F(JoystickTest, OffsetsInsideTheDeadZoneReadZero) {
    struct Case {
        float dx, dy, raw;
    };
    // The offset (-12, 12) is about 17 units long, inside the 20 unit zone. Exactly 20 already
    // counts and reads 0.2: values past the zone are not rescaled to start from zero.
    for (const Case c :
         {Case{19, 0, 0.0f}, Case{-12, 12, 0.0f}, Case{20, 0, 0.2f}, Case{-60, 0, -0.6f}}) {
        input.BeginTouch(1, {300, 300});
        input.MoveTouch(1, {300 + c.dx, 300 + c.dy});
        Frame();
        EXPECT_FLOAT_EQ(VirtualInput::GetAxisRaw("Horizontal"), c.raw) << c.dx << "," << c.dy;
        // The lift needs a frame of its own so that the next case starts with a free stick.
        input.EndTouch(1);
        Frame();
    }
}

TEST_F(JoystickTest, TracksOnlyTheFirstFingerAndRecentresWhenItLifts) {
    input.BeginTouch(1, {300, 300});
    input.MoveTouch(1, {250, 300});
    Frame();
    input.BeginTouch(2, {380, 300});  // a second finger on the base changes nothing
    input.MoveTouch(2, {400, 400});
    Frame();
    EXPECT_FLOAT_EQ(VirtualInput::GetAxisRaw("Horizontal"), -0.5f);
    input.EndTouch(2);
    Frame();
    EXPECT_TRUE(stick.tracking());
    input.EndTouch(1);
    Frame();
    EXPECT_FALSE(stick.tracking());
    EXPECT_EQ(VirtualInput::GetAxisRaw("Horizontal"), 0.0f);
    EXPECT_EQ(thumbObject.transform().localPosition(), Vector3::zero());
    EXPECT_LT(VirtualInput::GetAxis("Horizontal"), 0.0f);  // still easing back
}

TEST_F(JoystickTest, DisablingZeroesBothAxes) {
    input.BeginTouch(1, {300, 300});
    input.MoveTouch(1, {300, 380});
    scene.Run(30);
    // No frame runs after this, so disabling itself must clear the axes and the thumb. Before it
    // the raw axis stood at 80 / 100 = 0.8.
    stick.gameObject().SetActive(false);
    EXPECT_EQ(VirtualInput::GetAxisRaw("Vertical"), 0.0f);
    EXPECT_EQ(VirtualInput::GetAxis("Vertical"), 0.0f);
    EXPECT_EQ(thumbObject.transform().localPosition(), Vector3::zero());
}

}  // namespace
}  // namespace engine::testing
