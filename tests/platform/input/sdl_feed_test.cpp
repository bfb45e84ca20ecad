/*
 * Feeds SDL events through SdlInputFeed into an InputDevices system and checks the translated
 * result through the static Input queries. Feed() passes an event on together with the window
 * size, which the feed needs for turning SDL's top-left coordinates into ones that count from the
 * bottom. As with direct device calls, a scene step must follow before the result is read. Keys,
 * mouse, fingers, sticks, controller buttons and triggers are each followed along this path.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/core.h"
#include "platform/input/input.h"
#include "platform/input/sdl_input_feed.h"

namespace engine::testing {
namespace {

// SDL events built by hand, as the window would receive them, fed into a 800 x 600 window.
class SdlFeedTest : public ::testing::Test {
  protected:
    // Log output is a global switch: it is turned off here and back on in the destructor, so that
    // tests outside this fixture keep their messages.
    SdlFeedTest() {
        TimeState::Get().Reset();
        Log::SetStderrEnabled(false);
    }
    ~SdlFeedTest() override { Log::SetStderrEnabled(true); }
    void Feed(const SDL_Event& event) { feed.Feed(input, &event, 800, 600); }
    // Fills in just the scancode, the event type and the repeat count; a repeat other than 0 marks
    // an event the keyboard generated because the key is still held.
    void Key(Uint32 type, SDL_Scancode code, Uint8 repeat = 0) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.scancode = code;
        event.key.repeat = repeat;
        Feed(event);
    }
    void Frame() { scene.Step(1.0f / 60.0f); }

    Scene scene;
    // Bound to scene, so it must be declared after it.
    InputDevices& input = scene.AddSystem<InputDevices>();
    SdlInputFeed feed;
};

TEST_F(SdlFeedTest, KeysByScancodeWithRepeatsIgnored) {
    const struct {
        SDL_Scancode code;
        const char* name;
    } keys[] = {{SDL_SCANCODE_W, "w"},
                {SDL_SCANCODE_1, "1"},
                {SDL_SCANCODE_0, "0"},
                {SDL_SCANCODE_MINUS, "-"},
                {SDL_SCANCODE_EQUALS, "="},
                {SDL_SCANCODE_LEFTBRACKET, "["},
                {SDL_SCANCODE_RIGHTBRACKET, "]"},
                {SDL_SCANCODE_LSHIFT, "left shift"},
                {SDL_SCANCODE_SPACE, "space"},
                {SDL_SCANCODE_F1, "f1"}};
    // Each key is pressed and released before the next one, so the edge being checked can come
    // only from that key.
    for (const auto& key : keys) {
        Key(SDL_KEYDOWN, key.code);
        Frame();
        EXPECT_TRUE(Input::GetKeyDown(key.name)) << key.name;
        // The repeat arrives in the same frame as the release. Were it taken for a new press,
        // GetKeyDown could report a second down edge for one physical press.
        Key(SDL_KEYDOWN, key.code, 1);  // auto-repeat
        Key(SDL_KEYUP, key.code);
        Frame();
        EXPECT_TRUE(Input::GetKeyUp(key.name)) << key.name;
        EXPECT_FALSE(Input::GetKeyDown(key.name)) << key.name;
    }
}

TEST_F(SdlFeedTest, MouseCountsFromTheBottomAndActsAsATouch) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = 100;
    event.button.y = 50;
    Feed(event);
    Frame();
    // SDL counts y from the top, the engine from the bottom: 600 - 50 = 550. The position comes
    // from the button event itself, as no motion event was sent before it.
    EXPECT_EQ(Input::mousePosition(), Vector2(100, 550));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    ASSERT_EQ(Input::touchCount(), 1);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    Feed(wheel);
    Frame();
    // One notch towards the user is -1 in SDL and is scaled by 0.1 on the way to the axis.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), -0.1f);
    // The size handed to Feed also reaches the devices, where game code can ask for it.
    EXPECT_EQ(input.screenWidth(), 800);
}

TEST_F(SdlFeedTest, FingersAreScaledToTheWindowAndGetSmallIds) {
    SDL_Event event{};
    event.type = SDL_FINGERDOWN;
    // SDL's finger ids can be arbitrarily large, while game code is given small ids counted from
    // 0.
    event.tfinger.fingerId = 987654321;
    event.tfinger.x = 0.25f;
    event.tfinger.y = 0.25f;
    Feed(event);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    // SDL gives finger positions as fractions of the window from the top left: x is 0.25 * 800 =
    // 200 and y is (1 - 0.25) * 600 = 450.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(200, 450));
    // The event is reused, so the release carries the same finger id and is matched to the touch
    // that began above.
    event.type = SDL_FINGERUP;
    Feed(event);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(SdlFeedTest, ControllerStickAndButtons) {
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    axis.caxis.value = -32767;  // pushed up
    Feed(axis);
    SDL_Event button{};
    button.type = SDL_CONTROLLERBUTTONDOWN;
    button.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    Feed(button);
    Frame();
    // SDL's stick y grows downwards, so the sign is flipped: -32767 / 32767 = -1 becomes +1 for
    // up.
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::GamepadA));
}

// Buttons arrive by SDL's names: the buttons after Y are the menu buttons and the sticks'
// clicks, not the shoulders, which a binding by number would take them for.
TEST_F(SdlFeedTest, ControllerButtonsByNameRightStickAndTriggers) {
    const struct {
        SDL_GameControllerButton button;
        KeyCode key;
    } buttons[] = {
        {SDL_CONTROLLER_BUTTON_B, KeyCode::GamepadB},
        {SDL_CONTROLLER_BUTTON_BACK, KeyCode::GamepadBack},
        {SDL_CONTROLLER_BUTTON_START, KeyCode::GamepadStart},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, KeyCode::GamepadLeftStick},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, KeyCode::GamepadLeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, KeyCode::GamepadRightShoulder},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, KeyCode::GamepadDpadLeft},
    };
    // A frame after the press and another after the release keep the two edges apart, and no
    // earlier button is still held when the next is tested.
    for (const auto& entry : buttons) {
        SDL_Event event{};
        event.type = SDL_CONTROLLERBUTTONDOWN;
        event.cbutton.button = static_cast<Uint8>(entry.button);
        Feed(event);
        Frame();
        EXPECT_TRUE(Input::GetKeyDown(entry.key)) << KeyName(entry.key);
        event.type = SDL_CONTROLLERBUTTONUP;
        Feed(event);
        Frame();
        EXPECT_TRUE(Input::GetKeyUp(entry.key)) << KeyName(entry.key);
    }

    // Steps a frame after every event, so a value set by one call must persist through later ones:
    // the right stick's x is still 1 after the call that sends its y.
    auto axis = [this](SDL_GameControllerAxis which, Sint16 value) {
        SDL_Event event{};
        event.type = SDL_CONTROLLERAXISMOTION;
        event.caxis.axis = static_cast<Uint8>(which);
        event.caxis.value = value;
        Feed(event);
        Frame();
    };
    axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    axis(SDL_CONTROLLER_AXIS_RIGHTY, -16384);  // half up
    EXPECT_FLOAT_EQ(Input::GetAxis("Right Stick X"), 1.0f);
    // 16384 / 32767 is slightly above one half, hence the tolerance.
    EXPECT_NEAR(Input::GetAxis("Right Stick Y"), 0.5f, 1e-3f);
    // The right stick has axes of its own and must not move the character axes that the left stick
    // feeds.
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);

    // A trigger presses past half its travel and lets go below 40 %, not on every wobble.
    const struct {
        Sint16 value;
        bool held;
    } travel[] = {{10000, false}, {17000, true}, {14000, true}, {17000, true}, {12000, false}};
    // As fractions of 32767 the steps are 0.31, 0.52, 0.43, 0.52 and 0.37. 14000 is below the
    // press point but above the release point, so the key stays held; only 12000 lets go. The
    // order matters, because the answer depends on the previous state.
    for (const auto& step : travel) {
        axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, step.value);
        EXPECT_EQ(Input::GetKey(KeyCode::GamepadRightTrigger), step.held) << step.value;
    }
    // The right trigger's travel must not leak into the left trigger's key.
    EXPECT_FALSE(Input::GetKey(KeyCode::GamepadLeftTrigger));
}

}  // namespace
}  // namespace engine::testing
