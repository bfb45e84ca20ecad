/*
 * Scripts key, mouse, touch and controller calls on an InputDevices system and checks what the
 * static Input queries then report. The fixture owns a scene holding that system; a test makes its
 * device calls, steps the scene with Frame() and only then reads. Button edges, mouse movement and
 * wheel turns are reported for the step that took them in and are gone after the next one, so the
 * number of Frame() calls between two checks matters. Unknown names, overlarge stick values and
 * non-finite numbers are covered as well as ordinary input.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/core.h"
#include "platform/input/input.h"

namespace engine::testing {
namespace {

class InputTest : public ::testing::Test {
  protected:
    // Time, random numbers and log output are reached through static calls, so they are put into a
    // known state here; otherwise a result could depend on which tests ran earlier.
    InputTest() {
        TimeState::Get().Reset();
        Random::Seed(1);
        Log::SetStderrEnabled(false);
    }
    ~InputTest() override { Log::SetStderrEnabled(true); }
    void Frame() { scene.Step(1.0f / 60.0f); }

    Scene scene;
    // Has to stay below scene: members are initialised in declaration order, and this reference is
    // obtained from scene.
    InputDevices& input = scene.AddSystem<InputDevices>();
};

struct NameCase {
    const char* name;
    KeyCode key;
};

TEST(KeyNames, EveryNameTheGameUsesMapsBothWays) {
    // "r" and "R" stand for the same key, as do names with capitals such as "Gamepad Left
    // Shoulder", so the lookup must ignore case.
    const NameCase cases[] = {
        {"1", KeyCode::Alpha1},
        {"0", KeyCode::Alpha0},
        {"-", KeyCode::Minus},
        {"=", KeyCode::Equals},
        {"[", KeyCode::LeftBracket},
        {"]", KeyCode::RightBracket},
        {"r", KeyCode::R},
        {"R", KeyCode::R},
        {"left shift", KeyCode::LeftShift},
        {"space", KeyCode::Space},
        {"w", KeyCode::W},
        {"a", KeyCode::A},
        {"s", KeyCode::S},
        {"d", KeyCode::D},
        {"q", KeyCode::Q},
        {"e", KeyCode::E},
        {"up", KeyCode::UpArrow},
        {"f12", KeyCode::F12},
        {"gamepad a", KeyCode::GamepadA},
        {"Gamepad Left Shoulder", KeyCode::GamepadLeftShoulder},
        {"gamepad right trigger", KeyCode::GamepadRightTrigger},
        {"gamepad dpad up", KeyCode::GamepadDpadUp},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(KeyCodeFromName(c.name), c.key);
        // Compares keys rather than text, because several spellings lead to one key while KeyName
        // gives back a single name for it.
        EXPECT_EQ(KeyCodeFromName(KeyName(c.key)), c.key);
    }
    // An unknown or empty name yields an empty optional, not some default key.
    EXPECT_FALSE(KeyCodeFromName("shift-left").has_value());
    EXPECT_FALSE(KeyCodeFromName("").has_value());
    EXPECT_FALSE(KeyCodeFromName("joystick button 4").has_value());  // by name, not number
}

TEST_F(InputTest, KeyIsDownForOneFrameHeldUntilReleasedAndUpForOneFrame) {
    input.PressKey(KeyCode::E);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown("e"));
    EXPECT_TRUE(Input::GetKey(KeyCode::E));
    Frame();
    EXPECT_FALSE(Input::GetKeyDown("e"));
    EXPECT_TRUE(Input::GetKey("e"));
    // The release is a third step: the up edge shows for one frame while GetKey is already false,
    // and the frame after that reports neither.
    input.ReleaseKey(KeyCode::E);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp("e"));
    EXPECT_FALSE(Input::GetKey("e"));
    Frame();
    EXPECT_FALSE(Input::GetKeyUp("e"));
}

TEST_F(InputTest, PressAndReleaseWithinOneFrameStillCountsBothEdges) {
    // Both calls fall before the same step. Comparing only the key state at the two frame ends
    // would see no change and lose the tap, so each edge has to be recorded by itself.
    input.PressKey(KeyCode::Space);
    input.ReleaseKey(KeyCode::Space);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown("space"));
    EXPECT_TRUE(Input::GetKeyUp("space"));
    EXPECT_FALSE(Input::GetKey("space"));
}

TEST_F(InputTest, UnknownNamesLogAnErrorAndReadIdle) {
    // Must exist before the queries below, since they are what writes the errors it captures.
    LogCapture log;
    Frame();
    EXPECT_FALSE(Input::GetKey("hyper"));
    EXPECT_EQ(Input::GetAxis("Throttle"), 0.0f);
    EXPECT_TRUE(log.Contains("unknown key name \"hyper\"", LogLevel::Error));
    EXPECT_TRUE(log.Contains("unknown axis \"Throttle\"", LogLevel::Error));
}

TEST_F(InputTest, WithoutInputDevicesEverythingIsIdle) {
    // A second scene without the system; the fixture's scene is not stepped here. Queries must
    // still answer with neutral values, and a touch that does not exist is marked by finger id -1.
    Scene bare;
    bare.Step(1.0f / 60.0f);
    EXPECT_FALSE(Input::GetKey("w"));
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(Input::GetTouch(0).fingerId, -1);
}

TEST_F(InputTest, KeyboardAxesRampAtThreePerSecondAndRawJumps) {
    input.PressKey(KeyCode::D);
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    // One frame of ramping is 3 per second times 1/60 s = 0.05, while the raw value is at its end
    // already. Full deflection takes 20 such steps, and the value then stays at 1.
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.05f);
    scene.Run(30);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f);
    // Reversing snaps through zero, then ramps the other way.
    input.ReleaseKey(KeyCode::D);
    input.PressKey(KeyCode::LeftArrow);
    Frame();
    // From 1.0 the value drops to 0 and takes one step of 0.05 to the left. Without the snap it
    // would read 0.95 here. The left arrow also shows that the axis accepts more than the letter
    // keys.
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -0.05f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
    // Opposite keys cancel.
    input.PressKey(KeyCode::W);
    input.PressKey(KeyCode::S);
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
}

TEST_F(InputTest, ControllerStickFeedsMovementAxesPastItsDeadZone) {
    // 0.1 lies inside the dead zone and reads as 0; -0.8 lies outside and comes through unchanged,
    // neither rescaled nor ramped as a key press would be.
    input.SetControllerStick(0.1f, -0.8f);
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), -0.8f);
    // Values beyond the stick's range are clamped, so 3.0 reads as 1.
    input.SetControllerStick(3.0f, 0.0f);
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
}

TEST_F(InputTest, MouseAxesAreTheFrameMovementAndTheWheel) {
    // This first move and its frame set the starting point, so that the next frame measures only
    // the 30 right and 20 down.
    input.MoveMouse({100, 100});
    Frame();
    input.MoveMouse({130, 80});
    input.ScrollMouse(2.0f);
    Frame();
    // Movement and wheel are scaled by 0.1: 30 gives 3, -20 gives -2 and a wheel turn of 2 gives
    // 0.2.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -2.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
    Frame();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);
}

TEST_F(InputTest, MouseButtonsHaveEdgesAndTheLeftOneActsAsATouch) {
    input.MoveMouse({10, 20});
    input.PressMouseButton(MouseButton::Left);
    input.PressMouseButton(MouseButton::Right);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(1));
    // Two buttons are down but there is one touch: the right button makes none.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(10, 20));
    input.MoveMouse({15, 20});
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(5, 0));
    input.ReleaseMouseButton(MouseButton::Left);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // With the switch off, the same left press no longer produces a touch, and the one that ended
    // last frame has been dropped by now.
    input.SetMouseActsAsTouch(false);
    input.PressMouseButton(MouseButton::Left);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TouchesGoThroughTheirPhasesWithPerFrameDeltas) {
    input.BeginTouch(500, {10, 10});
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    Touch touch = Input::GetTouch(0);
    EXPECT_EQ(touch.fingerId, 0);
    EXPECT_EQ(touch.phase, TouchPhase::Began);
    EXPECT_EQ(touch.deltaPosition, Vector2::zero());
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    // Two moves within a frame add up to one delta, measured from the last frame's position: (20,
    // 4) - (10, 10) = (10, -6).
    input.MoveTouch(500, {14, 7});
    input.MoveTouch(500, {20, 4});
    Frame();
    touch = Input::GetTouch(0);
    EXPECT_EQ(touch.phase, TouchPhase::Moved);
    EXPECT_EQ(touch.deltaPosition, Vector2(10, -6));
    input.EndTouch(500);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // An ended touch stays listed for exactly one frame so that its Ended phase can be read, then
    // it disappears.
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, FingersTakeTheLowestFreeIdAndPointerEventsKeepTheirOrder) {
    input.BeginTouch(7, {1, 1});
    input.BeginTouch(9, {2, 2});
    Frame();
    // Device id 7 held finger id 0. The first frame below reports its end and the second removes
    // it, which frees id 0 while device id 9 keeps id 1.
    input.EndTouch(7);
    Frame();
    Frame();
    input.BeginTouch(11, {3, 3});
    input.EndTouch(11);
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    // The list follows the order in which touches began, not their ids: the older finger 1 comes
    // first and the newcomer with the reused id 0 second.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
    const auto& events = input.pointerEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, PointerEvent::Kind::Down);
    // A tap inside one frame leaves a single touch in its Ended phase, but the event list still
    // holds Down before Up.
    EXPECT_EQ(events[1].kind, PointerEvent::Kind::Up);
    EXPECT_EQ(events[1].pointerId, 0);
}

TEST_F(InputTest, NonFiniteInputIsRefusedWithoutTouchingTheState) {
    LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    input.MoveMouse({5, 5});
    input.BeginTouch(1, {5, 5});
    input.SetVirtualAxis("Horizontal", 0.5f, 0.25f);
    Frame();
    // Six refused calls for each of three bad values give the 18 warnings expected at the end. One
    // bad component is enough to refuse a whole position, so the valid 1 beside it must not be
    // stored either.
    for (float bad : {nan, inf, -inf}) {
        input.MoveMouse({bad, 1});
        input.MoveTouch(1, {1, bad});
        input.BeginTouch(2, {bad, bad});
        input.ScrollMouse(bad);
        input.SetControllerStick(bad, 0);
        input.SetVirtualAxis("Horizontal", bad, 0);
    }
    Frame();
    EXPECT_EQ(Input::mousePosition(), Vector2(5, 5));
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(5, 5));
    EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);
    // Virtual axes are read through VirtualInput and do not feed Input. There the second argument
    // of SetVirtualAxis comes back as the raw value and the third as the smoothed one.
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(VirtualInput::GetAxisRaw("Horizontal"), 0.5f);
    EXPECT_EQ(VirtualInput::GetAxis("Horizontal"), 0.25f);
    EXPECT_GE(log.Count(LogLevel::Warning), 18);
}

}  // namespace
}  // namespace engine::testing
